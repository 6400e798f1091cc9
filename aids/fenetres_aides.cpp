/*
 * Holds no state: each group of aids windows registers its own classes, and a new group becomes
 * reachable through this entry point only once its call is added.
 */
#include "aids/fenetres_aides.h"
#include "aids/etat_aides_attribuees_form.h"
#include "aids/etats_bourses_forms.h"
#include "aids/fenetres_aides_lots.h"
#include "aids/quotient/etats_quotient_forms.h"
#include "aids/quotient/quotient_familiale_form.h"
#include "aids/reduction_bourse_form.h"

void EnregistrerFenetresAides() {
  EnregistrerFenetresAidesLots();
  EnregistrerReductionBourseForm();
  EnregistrerFenetresQuotientFamilialMois();
  EnregistrerFenetresEtatsQuotient();
  EnregistrerFenetresEtatsBourses();
  EnregistrerFenetreAidesAttribuees();
}
