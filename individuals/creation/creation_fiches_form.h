#pragma once
// "Création fiches": the dialog that creates many individual records at
// once (the rules are TCreationFichesAuto's).
#include "foundation/ui/form_modale.h"
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TCreationFichesAuto;
class TZylDatasetComboBox;

class TCIV_creation_fiche_auto_form : public TFormModale {
  Q_OBJECT
public:
  explicit TCIV_creation_fiche_auto_form(QWidget* parent = nullptr);
  ~TCIV_creation_fiche_auto_form() override;

  TCreationFichesAuto& Creation() const { return *creation_; }
  // "Exécuter": creates the records, shows the log in the result window and closes.
  void ExecuterClick();

  QLabel* LabelTitre = nullptr;
  TZylDatasetComboBox* ComboEtablissement = nullptr;
  TZylDatasetComboBox* ComboRegime = nullptr;
  TZylDatasetComboBox* ComboDivision = nullptr;
  QLineEdit* EditNom = nullptr;
  QLineEdit* EditPrenom = nullptr;
  QSpinBox* SpinBadge = nullptr;
  QSpinBox* SpinNombre = nullptr;
  QPushButton* ButtonExecuter = nullptr;
  QPushButton* ButtonFermer = nullptr;
  QPlainTextEdit* MemoLog = nullptr;

private:
  std::unique_ptr<TCreationFichesAuto> creation_;
};

// The dialog under its class name in the window registry.
void EnregistrerCreationFichesAuto();
