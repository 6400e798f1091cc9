/*
 * Shows a small message box of fixed size whose exec value is the user's answer. The constructor
 * places the buttons for the three-button case, then Prepare renames, moves or hides them
 * according to the kind. Prepare is meant for a fresh window, before exec: it does not bring back
 * a button that an earlier call has hidden. reject looks at which buttons are hidden, so the kind
 * also decides what Escape does.
 */
#include "foundation/ui/message_vrkv2_form.h"
#include "foundation/common/messages.h"
#include "foundation/ui/show_message_form.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace ModalResult;

TMessageFormVRKv2::TMessageFormVRKv2(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MessageFormVRKv2"));
  // CustomizeWindowHint drops the default window controls, leaving a title without a close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(365, 137);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(230, 232, 240));
  setPalette(p);
  setAutoFillBackground(true);

  Image = new QLabel(this);
  Image->setObjectName(QStringLiteral("Image"));
  Image->setGeometry(12, 12, 69, 63);
  TextLabel = new QLabel(this);
  TextLabel->setObjectName(QStringLiteral("TextLabel"));
  TextLabel->setTextFormat(Qt::PlainText);
  TextLabel->setWordWrap(true);
  TextLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  TextLabel->setGeometry(92, 12, 261, 80);

  auto button = [this](const char* name, const QString& text, int left, int result) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, 103, 75, 25);
    // result is captured by value, since the connection outlives this helper's call.
    connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
    return b;
  };
  OKBtn = button("OKBtn", QStringLiteral("OK"), 48, mrOk);
  NOBtn = button("NOBtn", QStringLiteral("Non"), 144, mrNo);
  CancelBtn = button("CancelBtn", QStringLiteral("Annuler"), 240, mrCancel);
}

void TMessageFormVRKv2::Prepare(const QString& caption, const QString& text, int kind) {
  kind_ = kind;
  setWindowTitle(caption);
  TextLabel->setText(TexteAffiche(text));
  switch (kind) {
    case 2:
      OKBtn->setText(QStringLiteral("Oui"));
      break;
    case 3:
      OKBtn->setText(QStringLiteral("Oui"));
      NOBtn->move(248, 103);
      CancelBtn->hide();
      break;
    default:
      NOBtn->hide();
      CancelBtn->hide();
      // Centres the lone button: 152 + 75 leaves 138 of the 365 pixels on its right. Any kind
      // other than 2 and 3 ends up here.
      OKBtn->move(152, 103);
      break;
  }
  OKBtn->setDefault(true);
}

// isHidden reports what Prepare asked for, whereas isVisible would also depend on the window being
// on screen.
void TMessageFormVRKv2::reject() {
  // Escape answers only where an answer is harmless: "Annuler" when it is
  // there, "OK" of a plain error; a Oui/Non question waits for its button.
  if (!CancelBtn->isHidden())
    done(mrCancel);
  else if (NOBtn->isHidden())
    done(mrOk);
}

int TMessageFormVRKv2::Afficher(const QString& caption, const QString& text, int kind) {
  TMessageFormVRKv2 form;
  form.Prepare(caption, text, kind);
  return form.exec();
}
