#include "finance/print_recu_form.h"
#include "foundation/ui/report_run.h"
#include "platform/report/report.h"
#include "reports/dm.h"

TFPrintRecu::TFPrintRecu(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(QStringLiteral("FPrintRecu"));
  setWindowTitle(QStringLiteral("Impression d'un reçu"));
}

void TFPrintRecu::Imprimer() {
  if (DM()) DM()->OuvrirCoordEtabEnTete();
  Report& etat = ChargerEtat(CheminModeleRecu());
  for (const VariableEtat& v : VariablesRecu(recu)) etat.setVariable(v.Nom, v.Valeur);
  PreviewReport(this, etat);
}

void ImprimerRecu(const Trecu& recu, QWidget* parent) {
  TFPrintRecu form(parent);
  form.recu = recu;
  form.Imprimer();
}

void ImprimerRecuMouvement(const SourcesRecu& sources, QWidget* parent) {
  ImprimerRecu(PreparerRecuMouvement(sources), parent);
}
