#pragma once
// The OGIL link's windows: the servers the files go to ("Configuration
// FTP"), the regimes' OGIL codes ("OGIl régimes") and the divisions' OGIL
// statuses ("Statut des divisions"), all modal, opened by the OGIL export
// window.
#include "exchange/data_module_ftp.h"
#include "exchange/ogil_liens_dm.h"
#include "foundation/ui/form_modale.h"
#include <QtWidgets/QFrame>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class TDBEdit;
class TZylComboBox;
class TZylDatasetCheckListBox;
class TZylDBCheckBox;
class TZyldbGrid;

// "Configuration FTP": OGIL_FTP_CONFIG in a grid and in fields; a first row
// "etab1" when the table is empty. "Essai envoi" sends a chosen file as a
// meal file to every active row; "Envoi log" sends the log with the UAI
// code of the window that opened the dialog.
class TFormOGILFTPConfig : public TFormModale {
  Q_OBJECT
public:
  explicit TFormOGILFTPConfig(QWidget* parent = nullptr, const QString& uai = QString(), QObject* connexion = nullptr);
  ~TFormOGILFTPConfig() override;

  TDataModuleFTP& Donnees() { return *donnees_; }
  void EnregistrerClick();
  void EssaiEnvoiClick();
  void EnvoiLogClick();

  TZyldbGrid* DBGridConfig;
  TDBEdit* EditHost;
  TDBEdit* EditUser;
  TDBEdit* EditPass;
  TDBEdit* EditPort;
  TDBEdit* EditRemoteDirEleves;
  TDBEdit* EditRemoteDirRepas;
  TZylDBCheckBox* CheckSFTP;
  QPushButton* ButtonEnregistrer;
  QPushButton* ButtonEssaiEnvoi;
  QPushButton* ButtonEnvoiLog;
  QPushButton* ButtonFermer;

private:
  std::unique_ptr<TDataModuleFTP> donnees_;
  QString uai_;
};

// The regimes' grid and the OGIL code of the current regime.
class TFrameOGILRegime : public QFrame {
  Q_OBJECT
public:
  explicit TFrameOGILRegime(QWidget* parent = nullptr, QObject* connexion = nullptr);
  ~TFrameOGILRegime() override;

  TOgilRegimesDM& Donnees() { return *donnees_; }
  // Selects the item whose caption is the current regime's REGIME_OGIL
  // (none when no item has it), whenever the current regime changes.
  void AfficherCodeRegime();
  // Writes the code shown (null for the blank) into the current regime.
  void ComboRegimeOGILChange();

  TZyldbGrid* DBGridOgil;
  TZylComboBox* ComboRegimeOGIL;

private:
  std::unique_ptr<TOgilRegimesDM> donnees_;
  bool affichage_ = false;
};

class TFormOGILRegimes : public TFormModale {
  Q_OBJECT
public:
  explicit TFormOGILRegimes(QWidget* parent = nullptr, QObject* connexion = nullptr);
  TFrameOGILRegime* FrameOGILRegime;
  QPushButton* ButtonFermer;
};

// "Statut des divisions": a status ("Aucun" for none) applied by ">" to the
// ticked divisions of the list "designation  status".
class TFormOgilDivisionStatut2 : public TFormModale {
  Q_OBJECT
public:
  explicit TFormOgilDivisionStatut2(QWidget* parent = nullptr, QObject* connexion = nullptr);
  ~TFormOgilDivisionStatut2() override;

  TOgilDivisionStatutDM& Donnees() { return *donnees_; }
  void ChargerDivisions();
  void ButtonApplyStatutClick();

  TZylComboBox* ComboStatut;
  TZylDatasetCheckListBox* ListDivisions;
  QPushButton* ButtonApplyStatut;
  QPushButton* ButtonFermer;

private:
  std::unique_ptr<TOgilDivisionStatutDM> donnees_;
};
