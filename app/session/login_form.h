#pragma once
// The login dialog shown at start-up when logins are enforced: a login typed
// or chosen in a list, its password, and the not-logged profile when the
// installation allows it. The checks are TDMLogin's.
#include "foundation/ui/form_modale.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDMLogin;

class TLoginForm : public TFormModale {
  Q_OBJECT
public:
  explicit TLoginForm(TDMLogin& login, QWidget* parent = nullptr);
  ~TLoginForm() override;

  // The list's first entry when the not-logged profile may be chosen.
  static QString EntreeNonLogge();
  // The login text: the list's (empty on the not-logged entry) or the field's.
  QString TexteLogin() const;
  // "Valider" (also Enter in the password field).
  void Valider();
  // "Code de maintenance": shows a challenge code for the support; typed as
  // the login with the support's pass, it opens an override run.
  void MontrerCodeMaintenance();

  QLineEdit* EditLogin;
  QComboBox* ComboLogin;
  QLineEdit* EditPass;
  QLabel* labelMsgError;
  QCheckBox* CheckBoxNotLogged;
  QLabel* LabelCodeMaintenance;
  QPushButton* BtnCodeMaintenance;
  QPushButton* BtnValider;
  QPushButton* BtnAnnuler;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void notLoggedToggled(bool coche);

  TDMLogin& login_;
  bool decocheEnCours_ = false;
  bool messageParametres_ = false;  // the unreadable-settings message is shown
};

// Registers the dialog as TDMLogin's (start-up does it once).
void InstallerFenetreLogin();
