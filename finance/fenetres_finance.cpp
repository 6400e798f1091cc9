/*
 * Registers the finance windows one after another, through three routes: a form's own registration
 * function, the dialogue template given a class and its name, and a deletion callback.
 */
#include "finance/fenetres_finance.h"
#include "app/window_classes.h"
#include "finance/compte_form.h"
#include "finance/encaissement_form.h"
#include "finance/pre_encaissement_form.h"
#include "finance/remise_ordre_show.h"
#include "finance/search_finances_form.h"
#include "finance/modif_porte_monnaies_form.h"
#include "finance/etat_acces_compte_form.h"
#include "finance/virement_form.h"

void EnregistrerFenetresFinance() {
  EnregistrerFCompte();
  EnregistrerPreEncaissementForm();
  TFEncaissement::Enregistrer();
  EnregistrerDialogue<TFSearchFinances>("TFSearchFinances");
  // Registered as a function of an id whose result is handed back to the caller, unlike the
  // dialogues, which are registered by type.
  EnregistrerSuppressionFenetre(QStringLiteral("TRemiseOrdreShow"), [](int id) { return TRemiseOrdreShow::Afficher(id); });
  // Wallet corrections and their report.
  EnregistrerModifPorteMonnaies();
  EnregistrerDialogue<TFEtatAccesCompte>("TFEtatAccesCompte");
  TFVirement::Enregistrer();
}
