/*
 * Gathers the registrations of four forms into a single call, each form supplying its own
 * registration function.
 */
#include "finance/fenetres_finance_lots.h"
#include "finance/bourses_collectives_form.h"
#include "finance/produit_collectif_form.h"
#include "finance/produits_maj_pm_form.h"
#include "finance/virement_auto_form.h"

void EnregistrerFenetresFinanceLots() {
  EnregistrerFVirementAuto();
  EnregistrerProduitCollectifForm();
  EnregistrerBoursesCollectivesForm();
  EnregistrerFProduitsMAJPorteMonnaie();
}
