#pragma once
// The error box: a small dialog with the text and up to three buttons.
#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

class TMessageFormVRKv2 : public QDialog {
  Q_OBJECT
public:
  explicit TMessageFormVRKv2(QWidget* parent = nullptr);

  // Kind 0 or 1: "OK" alone; 2: "Oui", "Non", "Annuler"; 3: "Oui", "Non".
  // Returns the ModalResult: "OK"/"Oui" 1, "Non" 7, "Annuler" 2.
  static int Afficher(const QString& caption, const QString& text, int kind);
  void Prepare(const QString& caption, const QString& text, int kind);

  QLabel* Image = nullptr;
  QLabel* TextLabel = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* NOBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

protected:
  void reject() override;

private:
  int kind_ = 0;
};
