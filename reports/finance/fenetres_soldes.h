#pragma once
// Puts the balance reports' forms in the window-class registry:
// "TFEtatGeneralSoldes" (the menu's "Soldes" entries),
// "TFEtatGeneralPositionCompte", "TFEtatSoldeDebiteurRecap",
// "TFEtatGeneralRespectRegimeDesactive" and
// "TEtatSituationFicheForm" (the individual's file, on the individual given
// as the record id). EnregistrerFenetresEtats calls it.
void EnregistrerFenetresSoldes();
