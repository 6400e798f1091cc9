#pragma once
// The running programs of the workstation, found by their executable's file
// name. Names compare case-insensitively, and a name given with the ".exe" of
// the family's Windows habits also finds the same program without it: the
// callers were written for Windows and name their programs "xxx.exe".
#include <QtCore/QList>
#include <QtCore/QString>

struct TProcessusInfo {
  QString Nom;     // the executable's file name
  qint64 Pid = 0;
};

class TProcessUtils {
public:
  TProcessUtils() = delete;

  // Nothing without a list; else the list is cleared and filled with every
  // running program (zombies left out). Empty when the process table cannot
  // be read.
  static void GetListeProcessus(QList<TProcessusInfo>* liste);
  // True when a running program, other than this one, is called `nom` or
  // `nom` followed by ".exe".
  static bool IsProcessusActif(const QString& nom);
  // Kills the first running program, other than this one, called `nom`;
  // true when the kill was accepted.
  static bool TerminerProcessusNom(const QString& nom);
  // TerminerProcessusNom of the name, then of the name with ".exe" appended
  // when the first failed and the name holds no ".exe".
  static bool TerminerProcessus(const QString& nom);

  // The executable's file name of a process, "" when it is gone or not
  // readable. Exposed for the tests.
  static QString NomProcessus(qint64 pid);
};
