#include "reports/fenetres_rapports.h"
#include "reports/etat_show_file_etat.h"

void EnregistrerFenetresRapports() { EnregistrerEtatShowFileEtat(); }
