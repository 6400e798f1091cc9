/*
 * Hands the registration over to the remittance-order form's own class.
 */
#include "banking/fenetres_remises_ordre.h"
#include "banking/remise_ordre_form.h"

void EnregistrerFenetresRemisesOrdre() { TFRemiseOrdre::Enregistrer(); }
