#pragma once
// Facts about this workstation and this program, as locks, logs and
// per-computer parameters name them.
#include <QtCore/QString>

// The short host name upper-cased ("POSTE-12"), as Windows workstations of
// the same site write their computer name.
QString GetNomOrdinateur();
// The logged-on user's login name; empty when it cannot be found.
QString GetNomUtilisateurWindows();
// The first IPv4 address of the local host name, dotted; empty on any failure.
QString GetAdresseIPLocale();
// "File not found" for a missing file; this program's version
// ("2.0.0.1") for its own executable; empty for any other file, which
// carries no version on this platform.
QString GetVersionFichier(const QString& fileName);
QString GetVersionProgramme();
// True when a debugger is attached to this process.
bool IsDebogueurActif();
// The text to the debug output; always true.
bool TraceDebug(const QString& text);
