#pragma once
// Puts the receipt reports' forms in the window-class registry:
// "TFEtatFinancesBordereauRemiseCheques" (the menu's "Bordereau remise de
// chèques" and, with Mode=bordereauRemise, "Bordereau de remise").
// EnregistrerFenetresEtats calls it.
void EnregistrerFenetresEncaissements();
