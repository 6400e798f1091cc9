/*
 * Calls the two registration functions in turn, adding no window itself.
 */
#include "access/fenetres_acces.h"
#include "access/fenetres_prestations.h"
#include "access/gestion_regime_form.h"

void EnregistrerFenetresAcces() {
  EnregistrerFenetresPrestations();
  EnregistrerFGestionRegime();
}
