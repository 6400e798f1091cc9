#pragma once
// "Quotient familial": the tranches of the current school year (ordinary
// ones, or the collège's with the property College), the base tariff, the
// aid designation, the OGIL options, the copy onto the next year, and the
// monthly procedure's frame in "Quotient familial par mois". The rows and
// the statements are TTranchesQuotientFamilial's and
// TQuotientFamilialProcedureMois's.
#include "aids/quotient/tranches_quotient.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"
#include <QtWidgets/QFrame>
#include <functional>
#include <memory>

class DataSetModel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The monthly procedure's frame.
class TQuotient_mois_frame : public QFrame {
  Q_OBJECT
public:
  explicit TQuotient_mois_frame(QWidget* parent = nullptr);

  QWidget* Panel_MOIS;
  QCheckBox* CheckBoxUse_Mois;
  QWidget* PanelQuotientMois;
  QLabel* Label1;
  QComboBox* ComboMoisCourant;
  QGroupBox* GroupBox1;
  QCheckBox* CheckBoxSoldeAZero;
  QCheckBox* CheckBoxSaveBase;
  QLabel* Label3;
  QPushButton* ButtonListeMontant;
  QLabel* Label6;
  QPushButton* ButtonChangeMois;
  QComboBox* ComboModeEncaisse;
  QLabel* Label2;
  QPushButton* Button1;
  TZylClientDataSet CDS_QFM_MONTANT_DU;

  void Charger();
  void Enregistrer();
  void CheckBoxUse_MoisClick();
  void ButtonChangeMoisClick();
  void ButtonListeMontantClick();
  void Button1Click();
  int MoisCourant() const;
  int ModeEncaissement() const;

  // The new month's dialog (tests answer in its place): the index chosen
  // among the items, -1 to cancel.
  static std::function<int(const QStringList& items, int preselection)>& ChoisirMois();
};

class TQuotientFamilialeForm : public TFormModale {
  Q_OBJECT
  Q_PROPERTY(bool College READ College WRITE SetCollege)
public:
  explicit TQuotientFamilialeForm(QWidget* parent = nullptr, bool college = false);
  ~TQuotientFamilialeForm() override;

  bool College() const { return college_; }
  // Before the form is shown (the menu sets the property).
  void SetCollege(bool college);

  QWidget* PanelIdent;
  QLabel* LabelIndividusNoQFInfos;
  QLabel* LabelTranche;
  QLabel* LabelDesignation;
  QLabel* Label5;
  QLabel* Label9;
  QLabel* Label8;
  QLabel* Label2;
  QTableView* DBCtrlGrid1;
  QWidget* PanelTarifBase;
  QLabel* Label1;
  QLabel* Label6;
  QLineEdit* DBEditTarifBase;
  QLabel* Label7;
  QLineEdit* DBEdit2;
  QCheckBox* CheckBoxInterneLimited;
  QPushButton* ButtonChangeTarifBaseForfaitCollege93;
  QCheckBox* CheckBoxOGIL_USE_COLLEGE;
  QWidget* PanelAidedesignation;
  QLabel* LabelQF_AIDE_DESIGNATION;
  QLineEdit* DBEdit_QF_AIDE_DESIGNATION;
  QPushButton* ButtondefautDes;
  QWidget* PanelTop;
  QLabel* Label4;
  QPushButton* ButtonCopy;
  QPushButton* valider;
  QPushButton* ButtonQuotientMoisShow;
  QGroupBox* GroupBoxQFMois;
  TQuotient_mois_frame* Quotient_mois_frame1;
  QPushButton* ButtonValderMois;

  TTranchesQuotientFamilial& Donnees() { return *donnees_; }
  void Ouvrir();
  void NavFrame1ValiderClick();
  void ButtonCopyClick();
  void ButtondefautDesClick();
  void ButtonQuotientMoisShowClick();
  void ButtonValderMoisClick();
  void ButtonChangeTarifBaseForfaitCollege93Click();
  void EnregistrerOptions();

  // Called after the form closed (the main window shows or hides its
  // collège entry); set by the program.
  static std::function<void()>& ApresFermeture();

protected:
  void FormCreate() override;
  void done(int result) override;

private:
  void afficherBase();
  void lireBase();
  void ajuster();
  bool college_ = false;
  bool ogil_ = false;
  std::unique_ptr<TTranchesQuotientFamilial> donnees_;
  DataSetModel* modele_ = nullptr;
};

// The form and the monthly report in the window-class registry.
void EnregistrerFenetresQuotientFamilialMois();
