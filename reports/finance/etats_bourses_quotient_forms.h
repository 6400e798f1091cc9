#pragma once
// The scholarship reminders ("Rappels de bourses", TFEtatBoursesRappel) and
// the collège aids by family quotient ("Aides Quotient familial ",
// TFEtatQuotientAidesCollege), on the report forms' base. Their rules are
// reports/finance/bourses_quotient_etats.h.
#include "platform/data/client_dataset.h"
#include "reports/finance/bourses_quotient_etats.h"
#include "reports/finance/onglets_individus.h"
#include "reports/framework/modele_etat_form.h"
#include <functional>

class QPushButton;
class TZylRadioGroup;

class TFEtatBoursesRappel : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatBoursesRappel(QWidget* parent = nullptr);
  ~TFEtatBoursesRappel() override;
  TOngletsIndividus Onglets;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  ClientDataSet Lignes, Totaux;
  Money TotalT1, TotalT2;
  std::function<void(Report&)> MontrerEtat;

  void FormShow() override;
  void VisualiserClick() override;
};

class TFEtatQuotientAidesCollege : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatQuotientAidesCollege(QWidget* parent = nullptr);
  ~TFEtatQuotientAidesCollege() override;
  TOngletsIndividus Onglets;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  ClientDataSet Lignes;
  Money TarifBase;
  bool DejaVisualise = false;
  std::function<void(Report&)> MontrerEtat;

  void FormShow() override;
  void VisualiserClick() override;
};

void EnregistrerFenetresBoursesQuotient();
