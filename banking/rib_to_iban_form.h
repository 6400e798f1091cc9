#pragma once
// "RIB IBAN": the bank details turned from RIB into IBAN and back in bulk
// (guardians, establishments, receipts), the guardians' BIC from the BIC
// table and the table fed from the guardians, a one-off converter, and the
// default country code of the conversions.
//
//   TRIBToIBANForm f;  f.exec();                         // "RIB vers IBAN, BIC"
//   TRIBToIBANForm f;  f.SetFermetureAuto();  f.SetPageRIBVersIBAN(true);  f.exec();
//                                                        // the IBAN mode switched on
#include "banking/conversion_rib_iban.h"
#include "foundation/ui/form_modale.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class TFrameHelpBIC;
class TZylIBANEdit;
class TZylRIBEdit;
class TZyldateEdit;

class TRIBToIBANForm : public TFormModale {
  Q_OBJECT
public:
  explicit TRIBToIBANForm(QWidget* parent = nullptr);
  ~TRIBToIBANForm() override;

  // The short dialog of the presets: it closes itself after a run.
  void SetFermetureAuto();
  // Page "RIB vers IBAN"; with `executerAuShow` the guardians are converted
  // as soon as the window shows, then the establishments on the user's
  // word, then the window closes.
  void SetPageRIBVersIBAN(bool executerAuShow);
  void SetPageIBANVersRIB();
  bool ConfirmerCodePays();
  void EnregistrerCodePays(const QString& code);

  enum Cible { Responsables, Etablissements, Mouvements };
  void ButtonRIBToIBANClick(Cible cible);
  void ButtonIBANToRIBClick();
  void ButtonBICFromClick();
  void ButtonTableBICFromIBANRespClick();
  void ButtonRIB_IBANClick();
  void ButtonIBAN_RIBClick();
  void ButtonBICFromIBANClick();
  void SupprimerPointsClick();
  void ButtonBICFormClick();

  bool FermetureAuto() const { return fermetureAuto_; }
  bool ExecuterAuShow() const { return executerAuShow_; }

  TZylRIBEdit* EditRIB = nullptr;
  TZylIBANEdit* EditIBAN = nullptr;
  QLineEdit* EditBIC = nullptr;
  QPushButton* ButtonRIB_IBAN = nullptr;
  QPushButton* ButtonIBAN_RIB = nullptr;
  QPushButton* ButtonBICFromIBAN = nullptr;
  QGroupBox* RadioGroup1 = nullptr;
  QButtonGroup* radios_ = nullptr;
  QStackedWidget* Notebook1 = nullptr;
  QLineEdit* EditCodePays = nullptr;
  QPushButton* ButtonRIBToIBANResponsables = nullptr;
  QCheckBox* CheckBoxOnlyNotNull = nullptr;
  QCheckBox* CheckboxBic = nullptr;
  QPushButton* ButtonRIBtoIBANEtab = nullptr;
  QPushButton* ButtonRIBtoIBANMouvements = nullptr;
  TZyldateEdit* DateEditDate_Encaissement = nullptr;
  QPushButton* ButtonIBANToRIB = nullptr;
  QCheckBox* CheckBoxOnlyRIBNotNull = nullptr;
  QPushButton* ButtonBICFrom = nullptr;
  QCheckBox* ZylCheckBoxOnlyBICNotSet = nullptr;
  QPushButton* ButtonBICForm = nullptr;
  QPushButton* ButtonTableBICFromIBANResp = nullptr;
  QGroupBox* RadioGroupCodeBICReplace = nullptr;
  QButtonGroup* remplacement_ = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  TFrameHelpBIC* FrameHelpBIC1 = nullptr;
  QTimer* TimerClose = nullptr;

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void garderPagePreset();
  // The page "RIB vers IBAN", whose preset runs as the window shows.
  QWidget* pageRIBVersIBAN_ = nullptr;
  void afficherPage(int index);
  void apresExecution();
  QString codePays() const;
  void executerAuShow();

  TConversionRIBIBAN conversion_;
  bool fermetureAuto_ = false;
  bool executerAuShow_ = false;
  bool enExecutionAuShow_ = false;
  bool fermeture_ = false;
};
