#pragma once
// "Situation fiche": the account situation sheet of one individual, opened
// by the individual's file ("Imprimer la situation de la fiche") through
// the window registry with the individual's id. A plain modal form: the
// services to print and "Visualiser"; the blocks are TSituationFiche's.
#include "foundation/ui/form_modale.h"
#include "platform/data/client_dataset.h"
#include <functional>
#include <memory>

class QPushButton;
class Report;
class TZylCheckListBox;

class TEtatSituationFicheForm : public TFormModale {
  Q_OBJECT
public:
  explicit TEtatSituationFicheForm(QWidget* parent = nullptr, int individu = 0);
  ~TEtatSituationFicheForm() override;

  int Individu = 0;
  TZylCheckListBox* Services;
  QPushButton* Visualiser;
  ClientDataSet PMCDS;

  // Rebuilds "Services": "Restauration" ticked, the other services in use unticked.
  void FormShow();
  void VisualiserClick();
  // The report before its preview (tests); nothing set: the preview.
  std::function<void(Report&)> MontrerEtat;
  // The report of the last preview (it lives until the next one).
  Report* Rapport() const { return etat_.get(); }

protected:
  void showEvent(QShowEvent* event) override;

private:
  bool montre_ = false;
  std::unique_ptr<Report> etat_;
};
