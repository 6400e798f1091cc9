/*
 * Registers one dialog form by its class name and leaves the receipt lists to a second call.
 */
#include "reports/finance/fenetres_encaissements.h"
#include "app/window_classes.h"
#include "reports/finance/etat_bordereau_remise_form.h"
#include "reports/finance/etats_encaissements_forms.h"

void EnregistrerFenetresEncaissements() {
  EnregistrerDialogue<TFEtatFinancesBordereauRemiseCheques>("TFEtatFinancesBordereauRemiseCheques");
  EnregistrerFenetresListesEncaissements();
}
