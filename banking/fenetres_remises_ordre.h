#pragma once
// The remittance-order windows the menu, the individual's file and the
// movement history open by class name: "TFRemiseOrdre" (banking_ui) and
// "TFRemiseOrdreCollective" (banking_forms_ui, EnregistrerFenetresRemiseCollective).
void EnregistrerFenetresRemisesOrdre();
void EnregistrerFenetresRemiseCollective();
