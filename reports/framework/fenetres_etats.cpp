#include "reports/framework/fenetres_etats.h"
#include "app/window_classes.h"
#include "reports/framework/form_test_select_etat.h"
#include "reports/finance/fenetres_soldes.h"
#include "reports/attendance/etats_passages_forms.h"
#include "reports/finance/fenetres_encaissements.h"

void EnregistrerFenetresEtats() {
  // "select etat" of the main menu.
  EnregistrerDialogue<TFormTestSelectEtat>("TFormTestSelectEtat");
  EnregistrerFenetresSoldes();
  // The passage reports.
  EnregistrerFenetresEtatsPassages();
  // The receipt reports.
  EnregistrerFenetresEncaissements();
}
