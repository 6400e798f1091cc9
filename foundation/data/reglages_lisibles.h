#pragma once
#include <QtCore/QString>

class TVarnokeCSv2Ini;

// What the program checks of the workstation's settings before it opens or
// makes a database from them.

// Why a settings file cannot be read as one (bytes that are no text), in
// French; empty when it can. Nothing is read from, nor written into, such a
// file.
QString FichierReglagesIllisible(const QString& fichier);

// Why the database setting cannot name a database (a name or a path no file
// system would take), in French; empty when it can.
QString ReglagesIllisibles(const TVarnokeCSv2Ini& ini);

// Whether the settings name a database other than the workstation's own
// (the one a first start makes in the install folder): a database they name
// and that is missing was moved or is on a share not mounted, and is not
// made again without asking.
bool ReglagesNommentLaBase(const TVarnokeCSv2Ini& ini);
