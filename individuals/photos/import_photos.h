#pragma once
// TImportPhotos: a folder of picture files (a school photographer's, say)
// read into the photo database, each file given to the individual its name
// designates, by registration number or by name and first name.
//
//   TImportPhotos import;
//   import.Importer(dossier, TImportPhotos::NomPrenom, "_", 200, [](int n) { ... });
//   // import.Journal, import.Importees, import.Fichiers
//
// The match itself is a pure function over the individuals read once
// (Chercher), so that its rules can be shown case by case.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

// One individual as the match reads it: name, first name and "NAME FIRST"
// upper-cased (the first name empty when unknown).
struct IndividuPhoto {
  int Id = 0;
  QString Matricule;
  QString Nom;
  QString Prenom;
  QString NomPrenom;
};

struct CorrespondancePhoto {
  int Id = 0;        // 0: no individual
  QString NomPrenom;  // the matched "NOM PRENOM" (name mode)
  QStringList Journal;
};

class TImportPhotos {
public:
  enum Mode { Matricule = 0, NomPrenom = 1 };

  static const QStringList Extensions;  // .gif .jpg .jpeg .bmp
  static constexpr int TailleMini = 100;
  static constexpr int TailleMaxi = 400;

  // The separator of the per-user value "photo_separateur_nom_prenom" (one
  // blank by default); stored back, errors ignored.
  static QString LireSeparateur();
  static void EnregistrerSeparateur(const QString& separateur);

  // Every individual of the main database, for the match.
  static QList<IndividuPhoto> LireIndividus();

  // The individual a file designates. Key: the file name without folder
  // and extension, upper-cased. By registration number: the first equal one
  // (any case). By name: the key split at the (one-character) separator;
  // the pieces joined with blanks against "NOM PRENOM"; else name and first
  // name from the pieces (the first two pieces make the name when nobody
  // bears the first one and there are more); the only bearer of the name
  // when the file names no first name; else the bearers whose first name
  // matches (first word, accents and case ignored), when there is one.
  static CorrespondancePhoto Chercher(const QList<IndividuPhoto>& individus, const QString& fichier, Mode mode,
                                      const QString& separateur);

  // Reads, reduces and stores one file for the individual; raises on an
  // unreadable file or a refused write.
  static void EnregistrerFichier(const QString& fichier, int id, int taille);

  // The files of the folder and its sub-folders, the individuals, then each
  // file matched and stored; `avance` gets the number of files done.
  // Returns the number of files.
  int Importer(const QString& dossier, Mode mode, const QString& separateur, int taille,
               const std::function<void(int)>& avance = {});

  QStringList Journal;
  // Photos stored since this object was made.
  int Importees = 0;
  int Fichiers = 0;
  // "<n> photos importées sur <m> fichiers".
  QString MessageResultat() const;
};
