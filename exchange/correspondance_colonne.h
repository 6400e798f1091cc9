#pragma once
// TCorrespondanceColonneDM: the accepted column titles of the youth-card
// files (table CORRESPONDANCE_COLUMN: FIELD_NAME, ID_TYPE_FILE,
// COLUMN_LIBELLE), one instance for the whole program, made on first use.
//
//   int col = TCorrespondanceColonneDM::IndexColonne(titres, "CJ2017", "nom");   // -1: none
//
// A title is accepted when it equals (upper-cased) a COLUMN_LIBELLE of the
// field and type, as written or once normalised ('"', '+', '=' removed,
// accents folded, trimmed): a spreadsheet's ="Nom du jeune" counts.
// Database errors reach the caller.
#include <QtCore/QStringList>

class TCorrespondanceColonneDM {
public:
  // The program's instance, made on first use. Each question reads the
  // table on the program's connection of the moment (it follows a change of
  // database).
  static TCorrespondanceColonneDM& Instance();
  // Frees the instance (the end of the program, and tests).
  static void Liberer();

  bool TitreCorrespond(const QString& typeFichier, const QString& champ, const QString& titre);
  // The index (from 0) of the first accepted title, -1 when none.
  static int IndexColonne(const QStringList& titres, const QString& typeFichier, const QString& champ);

private:
  TCorrespondanceColonneDM() = default;
  // COLUMN_LIBELLE of every row of the field and type, upper-cased.
  QStringList Libelles(const QString& typeFichier, const QString& champ);
  static bool Accepte(const QStringList& libelles, const QString& titre);
};
