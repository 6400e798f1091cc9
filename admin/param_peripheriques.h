#pragma once
// The payment devices of this workstation:
// - TCarteBancaireConfigForm ("Terminal carte configuration"): the card
//   terminal's serial port and switch, in the per-user settings;
// - ShowLecteurChequeReglages: the cheque readers' settings page
//   (TFormLecteurChequeMagtek in settings mode), in the workstation INI.
#include "finance/carte_bancaire.h"
#include "foundation/ui/form_modale.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

class TCarteBancaireConfigForm : public TFormModale {
  Q_OBJECT
public:
  // Loads the settings from the per-user settings into its own object.
  explicit TCarteBancaireConfigForm(QWidget* parent = nullptr);
  ~TCarteBancaireConfigForm() override;

  TCarteBancaireConfig Config;
  QSpinBox* SpinPort;
  QCheckBox* CheckReponse;  // "Récupérer numéro carte ?", never shown
  QCheckBox* CheckActive;
  QPushButton* Valider;
  QPushButton* Annuler;

  // The controls into the object, the three values written ("1"/"0"), closed with OK.
  void ValiderClick();
};

// "Configuration terminal CB": the dialog, then the shared settings
// reloaded and, when the terminal is on, the payment mode "<CARTE BANCAIRE>"
// made once and the central payment-mode list read again.
void ConfigurerTerminalCarte();
// After the dialog: the shared settings reloaded, the mode made when the
// terminal is on; true when the mode was inserted.
bool AppliquerConfigurationTerminal();
