#pragma once
// TDataModuleGRANT: the grants between the two database accounts (the
// application's user and the administrator), so that what either account
// creates stays usable by both.
//
//   const QStringList lignes = TDataModuleGRANT::AccorderDroits(connexion);
//
// Stand-in until the backup, restore and re-indexing tools land: it says so
// and grants nothing.
#include <QtCore/QString>
#include <QtCore/QStringList>

class TDataModuleGRANT {
public:
  // Runs the grants on the database of `connexion` (a path, or host:path)
  // and returns the result lines. A refused grant is a line, never an
  // error; a failed connection raises.
  static QStringList AccorderDroits(const QString& connexion);
};
