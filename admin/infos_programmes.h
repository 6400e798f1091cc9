#pragma once
// The rows the program-information window shows (INFOS_PROGRAMMES, one per
// program and workstation) with the switch of their version control, and
// what the about box reads of the database.
//
//   TInfosProgrammes infos;  infos.Lire();
//   infos.Basculer(2);       // "non Controlé" of the third row
//   infos.Enregistrer();     // only the rows whose value changed
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtCore/QString>

struct TLigneInfosProgramme {
  QString Poste, Programme;
  int Version = 0;
  DateTime DateMaj;
  int ControleInactif = 0;  // 1: the version control of this row is off
  int ControleLu = 0;       // the value read
};

class TInfosProgrammes {
public:
  // "select * from INFOS_PROGRAMMES order by computer" on the global connection.
  void Lire();
  QList<TLigneInfosProgramme> Lignes;
  // 1 becomes 0, anything else 1.
  void Basculer(int ligne);
  // Sorts on a column (0 to 4); the same column twice reverses.
  void Trier(int colonne);
  int ChangementsEnAttente() const;
  // Writes the changed rows (values bound) in one transaction; returns how many.
  int Enregistrer();

private:
  int colonneTri_ = -1;
  bool descendant_ = false;
};

// INFOSBASE's version and update date through the central module's dataset.
struct TInfosBase {
  QString Version;
  QString DateMaj;
};
TInfosBase LireInfosBase();
// The main database's connection text.
QString BaseDeDonnees();
