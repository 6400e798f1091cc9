#pragma once
// Which version of the program each workstation runs (INFOS_PROGRAMMES, one
// row per program file name and computer), and the warning when a newer
// version is installed on another workstation.
//
// Versions are stored as one integer that compares like the version itself:
// major × 10^8 + minor × 10^6 + release × 10^4 + build (4.3.0.0 gives
// 403000000, newer than 4.2.10.0 = 402100000). Rows written by older
// clients hold the digits run together (4215 for 4.2.1.5): they compare
// lower than any row written this way, so an older client's row never
// passes for a newer version, and a row of ours always looks newer to it.
#include <QtCore/QString>

class Attachment;

class TInfosProg {
public:
  // This workstation, this program and its version.
  TInfosProg();

  // The comparable number of a version text of one to four numbers
  // ("4.2.10.0"); 0 when the text is not a version. A part above its range
  // (major 20, minor and release 99, build 9999) counts as its maximum.
  static int NumeroVersion(const QString& versionText);
  // "4.3.0.0" for a number written this way; an older client's number as is.
  static QString TexteVersion(int number);

  // Records the version silently (the main window, once at start-up).
  static void EnregistrerVersion(Attachment& connection);

  // Records this version for this computer (a row never goes back to a
  // lower version) and answers false when a newer version is recorded
  // elsewhere and the warning is not switched off here; unless silent, the
  // user is asked whether to be warned again ("non" switches it off for
  // this computer). Database errors reach the caller.
  bool Controler(Attachment& connection, bool silencieux);

  QString NomOrdinateur;
  QString NomProgramme;
  int Version = 0;
  // Highest version recorded for the program name (after Controler).
  int VersionMax = 0;
};
