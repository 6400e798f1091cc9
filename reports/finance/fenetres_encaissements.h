#pragma once
// Puts the receipt reports' forms in the window-class registry:
// "TFEtatFinancesBordereauRemiseCheques" (the menu's "Bordereau remise de
// chèques" and, with Mode=bordereauRemise, "Bordereau de remise"), and the
// receipt lists (etats_encaissements_forms.h).
// EnregistrerFenetresEtats calls it.
void EnregistrerFenetresEncaissements();
