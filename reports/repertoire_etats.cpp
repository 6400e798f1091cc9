/*
 * Returns the ini's reports folder, or an empty string without an ini.
 */
#include "reports/repertoire_etats.h"
#include "foundation/data/varnoke_ini.h"

QString GetRepertoireEtats() { return GlobalIni() ? GlobalIni()->GetReportsFolder() : QString(); }
