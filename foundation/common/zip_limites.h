#pragma once
// The ceilings of what a zip archive may inflate to, for every reader of
// archives (backups, exchange archives, Word documents, workbooks): a
// small archive may declare or hold gigabytes. Each entry and all of them
// together are checked against the archive's directory before anything is
// allocated or written, then counted while they are read (a directory may
// lie about the sizes).
//
//   VerifierTaillesZip(z, chemin, LimitesZip::Documents());   // raises Error
//   CompteurZip compteur(chemin, LimitesZip::Documents());
//   compteur.NouvelleEntree();  ... compteur.Lus(n);           // raises Error
#include "platform/base/errors.h"
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <utility>
#include <zip.h>

struct LimitesZip {
  qint64 ParEntree = 0;
  qint64 Total = 0;
  // Read into memory: Word documents and workbooks.
  static LimitesZip& Documents();
  // Written to disk: backups and exchange archives.
  static LimitesZip& Fichiers();
};

// The refusal: a reader that turns its other errors into a code lets this
// one through, so that the user reads why.
class ErreurArchiveTropGrande : public Error {
public:
  using Error::Error;
};

// "L'archive « x » est trop volumineuse une fois décompressée : plus de N Mo."
QString MessageArchiveTropGrande(const QString& archive, qint64 limite);

// The sizes the directory declares; raises ErreurArchiveTropGrande.
void VerifierTaillesZip(zip_t* z, const QString& archive, const LimitesZip& limites);

// What is really inflated, as it is read.
class CompteurZip {
public:
  CompteurZip(QString archive, const LimitesZip& limites) : archive_(std::move(archive)), limites_(limites) {}
  void NouvelleEntree() { entree_ = 0; }
  // Raises ErreurArchiveTropGrande when a ceiling is passed.
  void Lus(qint64 octets);

private:
  QString archive_;
  LimitesZip limites_;
  qint64 entree_ = 0;
  qint64 total_ = 0;
};
