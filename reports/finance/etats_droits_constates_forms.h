#pragma once
// The receivables statement per workstation ("Droits constatés Zyl" /
// "Reconstatation Zyl", TFEtatRecettesRestaurationDroitsConstatesZyl) and
// the reconstated records ("Fiches reconstatées", TFEtatReconstatation,
// Mode "avecRemisesOrdre" for the remittance orders' days), on the report
// forms' base. Their rules are reports/finance/droits_constates_zyl.h.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "reports/finance/droits_constates_zyl.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/onglets_individus.h"
#include <memory>

class DatasetListBox;
class QPushButton;
class TSelectMultipleIndividuFrame;
class TZylRadioGroup;

class TFEtatRecettesRestaurationDroitsConstatesZyl : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(bool Reconstatation MEMBER Reconstatation)
public:
  explicit TFEtatRecettesRestaurationDroitsConstatesZyl(QWidget* parent = nullptr);
  ~TFEtatRecettesRestaurationDroitsConstatesZyl() override;
  bool Reconstatation = false;
  TOngletsIndividus Onglets;
  // "Individus": the picked individuals alone count when there are some.
  std::unique_ptr<DatasetListBox> Individus;
  TSelectMultipleIndividuFrame* SelectMultipleIndividuFrame1;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS, TotauxAnciens, TotauxNouveaux;
  // Tests: the prepared report in place of the preview, and the answer to the question.

  void FormShow() override;
  void VisualiserClick() override;
  TSelectionDroitsConstates Selection() const;
  TDroitsConstatesZyl& Calcul();

private:
  std::unique_ptr<TDroitsConstatesZyl> calcul_;
};

class TFEtatReconstatation : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(QString Mode READ Mode WRITE SetMode)
public:
  explicit TFEtatReconstatation(QWidget* parent = nullptr);
  ~TFEtatReconstatation() override;
  bool AvecRO = false;
  QString Mode() const { return AvecRO ? QStringLiteral("avecRemisesOrdre") : QString(); }
  void SetMode(const QString& mode) { AvecRO = mode == QStringLiteral("avecRemisesOrdre"); }
  TOngletsIndividus Onglets;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS;
  ClientDataSet Detail;

  void FormShow() override;
  void VisualiserClick() override;
  Reconstatation::TSelection Selection() const;
};

void EnregistrerFenetresDroitsConstatesZyl();
