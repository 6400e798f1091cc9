/*
 * Registers the letters windows by calling two registration functions in turn.
 */
#include "letters/fenetres_courrier.h"
#include "letters/archive_courrier_form.h"
#include "letters/mail_form_courrier.h"

void EnregistrerFenetresCourrier() {
  EnregistrerFenetresLettres();
  EnregistrerFenetresCourriers();
}
