/*
 * Registers four dialog forms through the shared template and builds the fifth entry by hand, for
 * a form that takes a record id.
 */
#include "reports/finance/fenetres_soldes.h"
#include "app/window_classes.h"
#include "reports/attendance/etat_situation_fiche_form.h"
#include "reports/finance/etat_general_soldes_form.h"
#include "reports/finance/etats_soldes_forms.h"

void EnregistrerFenetresSoldes() {
  // "Soldes", "Soldes débiteurs", "Soldes créditeurs" (ModeSoldes) and "Fichiers des créances" (Mode).
  EnregistrerDialogue<TFEtatGeneralSoldes>("TFEtatGeneralSoldes");
  EnregistrerDialogue<TFEtatGeneralPositionCompte>("TFEtatGeneralPositionCompte");
  EnregistrerDialogue<TFEtatSoldeDebiteurRecap>("TFEtatSoldeDebiteurRecap");
  EnregistrerDialogue<TFEtatGeneralRespectRegimeDesactive>("TFEtatGeneralRespectRegimeDesactive");
  FabriqueFenetre situation;
  situation.Genre = GenreFenetre::Dialogue;
  // The first argument is ignored and the second becomes the individual's id. The form gets no
  // parent, so whoever calls Creer must delete it.
  situation.Creer = [](int, int id) -> QWidget* { return new TEtatSituationFicheForm(nullptr, id); };
  EnregistrerClasseFenetre(QStringLiteral("TEtatSituationFicheForm"), std::move(situation));
}
