/*
 * Hands the registration over to EnregistrerFenetresOutils, which does all the work.
 */
#include "admin/form_suppression.h"
#include "admin/outils_forms.h"

void EnregistrerFormSuppression() { EnregistrerFenetresOutils(); }
