#pragma once
// The disposable badges' windows: "Badges jetables" (activation of a range
// of numbers) and the report "Badges jetables" / "Badges jetables
// inutilisés" of a number range.
#include "foundation/ui/form_modale.h"
#include "reports/framework/modele_etat_form.h"
#include "terminals/passages/badges_jetables.h"
#include <memory>

class QLineEdit;
class QPushButton;
class QSpinBox;
class TZylClientDataSet;

class TFBadgeJetableGestion : public TFormModale {
  Q_OBJECT
public:
  explicit TFBadgeJetableGestion(QWidget* parent = nullptr);
  ~TFBadgeJetableGestion() override;

  QSpinBox *EditDebut, *EditFin;
  QLineEdit* EditQuantite;
  QPushButton *ButtonActiver, *ButtonDesactiver, *ButtonFermer;

  // From the largest number known plus one.
  void Initialiser();
  void Activer(bool actif);

protected:
  void showEvent(QShowEvent* event) override;

private:
  void quantite();
  std::unique_ptr<TBadgesJetables> donnees_;
  bool initialise_ = false;
};

class TFEtatBadgesJetablesGenerale : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(int ReportType READ ReportType WRITE SetReportType)
public:
  explicit TFEtatBadgesJetablesGenerale(QWidget* parent = nullptr);
  ~TFEtatBadgesJetablesGenerale() override;

  // 1: the badges never used ("Badges jetables inutilisés"); else all.
  int ReportType() const { return reportType_; }
  void SetReportType(int type);

  QLineEdit *MaskEditBegin, *MaskEditEnd;
  QPushButton* ButtonVisualiser;
  TZylClientDataSet& Data() { return *data_; }

  // The folder of the templates (the workstation's unless a test moves it).
  static QString& DossierModeles();
  // The dataset opened and the template loaded with its variables.
  Report& Preparer();
  void VisualiserClick() override;

private:
  int reportType_ = 0;
  std::unique_ptr<TZylClientDataSet> data_;
};
