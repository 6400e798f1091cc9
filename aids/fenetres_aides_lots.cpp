/*
 * Most windows register through their own function; TAideProduitAddForm goes through the template,
 * whose text name the compiler cannot check against the type.
 */
#include "aids/fenetres_aides_lots.h"
#include "aids/aide_form.h"
#include "aids/aide_indiv_produit_form.h"
#include "aids/aide_produit_add_form.h"
#include "aids/aides_collectives_form.h"
#include "aids/dotation_form.h"
#include "aids/paiement_bourses_form.h"
#include "app/window_classes.h"

void EnregistrerFenetresAidesLots() {
  EnregistrerAidesCollectivesForm();
  EnregistrerFDotation();
  EnregistrerFPaiementBourses();
  EnregistrerFAide();
  TFAideIndivProduit::Enregistrer();
  EnregistrerDialogue<TAideProduitAddForm>("TAideProduitAddForm");
}
