#pragma once
// Columns for a grid over a table whose columns are not all known (the
// kiosks' and the scanning stations' own columns): every visible field, wide
// enough for its title and for an instant or a name.
#include "foundation/ui/zyl_db_grid.h"

class DataSet;
class QFont;

QList<TColonneGrille> ColonnesAjustees(const DataSet& ds, const QFont& police);
