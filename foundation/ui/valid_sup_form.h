#pragma once
// Before an irreversible deletion: the user types "OUI" to go on.
#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormValidSup : public QDialog {
  Q_OBJECT
public:
  explicit TFormValidSup(QWidget* parent = nullptr);

  // True only when "OUI" was typed and validated; an empty caption keeps "Suppression".
  static bool ConfirmerParOUI(const QString& message, const QString& caption = QString());

  QLabel* SkinLabel1 = nullptr;
  QLineEdit* EditOUI = nullptr;
  QPushButton* Valider = nullptr;
  QPushButton* Annuler = nullptr;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void valider();
};
