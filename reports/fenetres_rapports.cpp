/*
 * Adds the report windows to the registry through each one's own registration function.
 */
#include "reports/fenetres_rapports.h"
#include "reports/etat_show_file_etat.h"
#include "reports/framework/archive_etat_form.h"

void EnregistrerFenetresRapports() {
  EnregistrerEtatShowFileEtat();
  EnregistrerArchiveEtatForm();
}
