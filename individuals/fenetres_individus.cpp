#include "individuals/fenetres_individus.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/logins/session_form.h"
#include "individuals/photos/photo_windows.h"
#include "individuals/suppression/fenetres_suppression.h"

void EnregistrerFenetresIndividus() {
  EnregistrerFenetresLogins();
  EnregistrerFGestionIndividu();
  InstallerFenetresPhotos();
  InstallerFenetresSuppression();
}
