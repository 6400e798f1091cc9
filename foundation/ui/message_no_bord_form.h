#pragma once
// A borderless note: a text and a small button that closes it.
#include <QtWidgets/QDialog>

class QPlainTextEdit;
class QToolButton;

class TFormMessageNoBord : public QDialog {
  Q_OBJECT
public:
  explicit TFormMessageNoBord(QWidget* parent = nullptr);
  static void AfficherTexte(const QString& text);

  QPlainTextEdit* Memo1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;

protected:
  void resizeEvent(QResizeEvent* event) override;
};
