#pragma once
// "Droits constatés et bourses Sconet" and, in reconstatation mode,
// "Reconstatation Sconet": the receivables of the current quarter computed
// for the selection (banking/droits_constates.h), stored as this
// workstation's run, previewed and validated after the question. The
// reconstatation prints only the individuals whose figures differ from the
// validated set, old and new side by side.
#include "banking/droits_constates.h"
#include "foundation/data/zyl_client_dataset.h"
#include "reports/framework/modele_etat_form.h"
#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class QTabWidget;
class TFrameListBox_Division;
class TZylDatasetCheckListBox;
class TZylRadioGroup;

class TFEtatRecettesRestaurationDroitsConstatesGEP : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(bool Reconstatation READ EstReconstatation WRITE SetReconstatation)
public:
  explicit TFEtatRecettesRestaurationDroitsConstatesGEP(QWidget* parent = nullptr);
  ~TFEtatRecettesRestaurationDroitsConstatesGEP() override;

  // The mode and its caption ("Reconstatation Sconet" whatever the value).
  void SetReconstatation(bool reconstatation);
  bool EstReconstatation() const { return reconstatation_; }

  QTabWidget* PageControl1 = nullptr;
  TZylDatasetCheckListBox* ListBox1 = nullptr;  // INDIVIDU.ETABLISSEMENT
  TFrameListBox_Division* FrameListBox_Division1 = nullptr;
  TZylDatasetCheckListBox* ListBox3 = nullptr;  // INDIVIDU.regime
  TZylDatasetCheckListBox* ListBox4 = nullptr;  // INDIVIDU.QUOTIENT_FAMILIAL
  QWidget* PageTranches = nullptr;
  TZylRadioGroup* RadioGroupTri = nullptr;
  QCheckBox* CheckBoxDetailAides = nullptr;  // "Afficher le détail des aides"
  QPushButton* ButtonDetailAides = nullptr;  // "?"
  QPushButton* Visualiser = nullptr;

  // State read at creation.
  bool QuotientFamilial = false;
  bool AidesTrimestre = false;
  // The validation was offered since the last Visualiser.
  bool ValidationOfferte = false;
  // The run of the form (its own balances engine).
  std::unique_ptr<DroitsConstates::TCalculDroitsConstates> Calcul;
  // The report's data: the run's rows, and in reconstatation mode the old
  // rows that changed, the new rows and the old totals; the CSV export's.
  TZylClientDataSet Resultat, AnciennesLignes, NouvellesLignes, AnciensTotaux, ExportDonnees;
  // The folder of the run's files (the per-user install folder).
  QString DossierFichiers() const;

  void FormShow() override;
  void FormDestroy() override;
  void VisualiserClick() override;
  void ExporterCSV(DataSet* dataSet = nullptr) override;
  DroitsConstates::Options OptionsSelection() const;
  void CalculerDroitsConstates();
  void ValiderDroitsConstates(bool question);
  void ButtonDetailAidesClick();
  void EnregistrerLignesExport();

private:
  void ouvrir(TZylClientDataSet& ds, const QString& sql, bool poste);
  bool reconstatation_ = false;
};

void EnregistrerFenetresDroitsConstates();
