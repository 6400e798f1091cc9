#pragma once
// "Etiquettes" (TFEtatCommunsEtiquettes): label sheets of individuals, of
// their guardians, of the scholarship holders' guardians and of the portal
// logins, by the menu entry's ReportType. Texts and statements in
// etiquettes.h.
#include "platform/data/client_dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/individuals/etiquettes.h"
#include <functional>
#include <memory>

class DatasetListBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TFrameListBox_Division;
class TSelectMultipleIndividuFrame;
class TZylDateBetweenPanel;
class TZylDatasetCheckListBox;
class TZylRadioGroup;

class TFEtatCommunsEtiquettes : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(int ReportType READ ReportType WRITE SetReportType)
public:
  explicit TFEtatCommunsEtiquettes(QWidget* parent = nullptr);
  ~TFEtatCommunsEtiquettes() override;

  int ReportType() const { return type_; }
  void SetReportType(int type) { type_ = type; }

  QTabWidget* PageControl;
  TZylDatasetCheckListBox *ListBox1, *ListBox3, *ListBox4, *listbox8;
  TFrameListBox_Division* Listbox2;
  QLineEdit *EditBadgeDebut, *EditBadgeFin;
  QPushButton* ButtonBadges;
  std::unique_ptr<DatasetListBox> Individus;
  TSelectMultipleIndividuFrame* SelectMultipleIndividuFrame1;
  QCheckBox* CheckBoxDateCreate;
  TZylDateBetweenPanel* DateCreateFicheBetween;
  QWidget* TabSheetTranches;

  QSpinBox* EditFirstEtiquette;
  QCheckBox *CheckBoxPrenomPos, *CheckBoxNoBadge, *CheckBoxWithoutBadge;
  QWidget* PanelDivision;
  QCheckBox* CheckBoxDisplayDivision;
  TZylRadioGroup* RadioGroupDivision;
  QCheckBox *CheckBoxDivisionNewPage, *CheckBoxDivisionTitle;
  QWidget* PanelLigneLibre;
  QCheckBox* CheckBoxLigneLibre;
  QLineEdit* EditLigneLibre;
  QWidget* PanelURLWEB;
  QCheckBox* CheckBoxURLWEB;
  QLineEdit* EditURLWEB;
  QPushButton* ButtonCheckURLWEB;
  QGroupBox* GroupBoxbadgeNum;
  QLineEdit *badgedebut, *badgefin;
  TZylRadioGroup* RadioGroupTri;
  QPushButton *ButtonPageSetup, *Visualiser;
  ClientDataSet DataSDS;
  TZylClientDataSet IBQuery;
  // The report, once prepared and its variables set (tests look at it
  // instead of the preview).
  std::function<void(Report&)> MontrerEtat;

  QString GetSectionEtiquettes() const { return Etiquettes::Section(type_); }
  void FormShow() override;
  QString GetRequestWhere();
  Etiquettes::TOptions Options() const;
  void VisualiserClick() override;
  void ButtonBadgesClick();
  void ButtonPageSetupClick();
  void ButtonCheckURLWEBClick();
  // Leaving a badge bound: a text that is no whole number is cleared and refused.
  void CheckInteger(QLineEdit* edit);
  void CheckBoxDisplayDivisionClick();
  void CheckBoxDivisionTitleClick();
  void CheckBoxLigneLibreClick();
  void CreerModeleLogins();
  void AffecterVariablesMiseEnPage(Report& etat);
  QString GetLigneLibre() const { return Etiquettes::LigneLibre(Options()); }

protected:
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  bool triDivision() const;
  void piloterDivision(Report& etat);
  void montrer(Report& etat);
  int type_ = EtiquettesBadges;
  bool affiche_ = false;
};

void EnregistrerFenetresEtiquettes();
