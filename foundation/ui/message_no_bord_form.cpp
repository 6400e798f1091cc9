/*
 * Shows a modal note without a title bar: a read-only text and a small button that closes it. The
 * window has no layout, so resizeEvent places both children from the current size.
 */
#include "foundation/ui/message_no_bord_form.h"
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>

TFormMessageNoBord::TFormMessageNoBord(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormMessageNoBord"));
  setWindowTitle(QStringLiteral("Message"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  QPalette p = palette();
  // Filling the window with the highlight colour makes the margin around the memo look like a
  // coloured frame.
  p.setColor(QPalette::Window, p.color(QPalette::Highlight));
  setPalette(p);
  setAutoFillBackground(true);
  resize(330, 216);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("×"));
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->resize(16, 17);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { done(1); });
}

void TFormMessageNoBord::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!Memo1) return;
  // At 330 x 216 the memo gets 302 x 197 and ends at x = 310; the 16-pixel button starts at 312,
  // in the strip left free.
  Memo1->setGeometry(8, 10, width() - 28, height() - 19);
  SpeedButton1->move(width() - 18, 2);
}

void TFormMessageNoBord::AfficherTexte(const QString& text) {
  TFormMessageNoBord form;
  form.Memo1->setPlainText(text);
  form.exec();
}
