#pragma once
// The country codes of the GEP pupil files (ELENAT: the last three digits of
// INSEE's country codes 99xxx) and the nationality the import writes for
// each, in capitals.
#include <QtCore/QString>

// The nationality of code `code` ("" for a code the table lacks).
QString NationaliteGepCode(int code);
// The number of codes of the table.
int NombreNationalitesGep();
