#pragma once
// The ceilings of what a zip archive may inflate to, for every reader of
// archives (backups, exchange archives, Word documents, workbooks): a
// small archive may declare or hold gigabytes. Each entry and all of them
// together are checked against the archive's directory before anything is
// allocated or written: the sizes, the ratio of each large entry to its
// compressed size and, for an archive written to a folder, that folder's
// free space. All of them together are bound by the archive's own size as
// well (the same ratio): a thousand entries of a little under a megabyte of
// zeros each pass every per-entry check and still fill a disk. Then what is
// read is counted (a directory may lie about the sizes): an entry stops as
// soon as it passes its declared size, and all of them as soon as they pass
// that ratio of the archive's size.
//
//   VerifierTaillesZip(z, chemin, LimitesZip::Fichiers(), dossier);   // raises Error
//   CompteurZip compteur(chemin, LimitesZip::Fichiers());
//   compteur.NouvelleEntree(TailleDeclaree(z, i), nom);  ... compteur.Lus(n);   // raises Error
#include "platform/base/errors.h"
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <functional>
#include <utility>
#include <zip.h>

struct LimitesZip {
  qint64 ParEntree = 0;
  qint64 Total = 0;
  // The highest ratio of an entry's size to its compressed size, checked
  // on the entries of at least RatioDesOctets, and of all the entries'
  // sizes to the archive's, once they reach RatioDesOctets (0: no ratio
  // checked).
  qint64 RatioMax = 0;
  qint64 RatioDesOctets = qint64(1) << 20;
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
// "Place insuffisante dans le dossier « d » pour décompresser l'archive « x » : N Mo nécessaires, M Mo libres."
QString MessagePlaceInsuffisante(const QString& dossier, const QString& archive, qint64 necessaire, qint64 libre);
// "L'archive « x » est refusée : l'entrée « e » se décompresserait N fois (au plus M attendu)."
QString MessageTauxAnormal(const QString& archive, const QString& entree, qint64 taux, qint64 maximum);
// "L'archive « x » est refusée : ses entrées se décompresseraient N fois la taille de l'archive (au plus M attendu)."
QString MessageTauxTotalAnormal(const QString& archive, qint64 taux, qint64 maximum);
// "L'archive « x » est altérée : l'entrée « e » dépasse la taille annoncée (N octets)."
QString MessageTailleDepassee(const QString& archive, const QString& entree, qint64 annoncee);

// The free space of a folder in bytes (the first existing folder above it);
// tests replace it.
std::function<qint64(const QString& dossier)>& EspaceLibreDossier();
// What must stay free beside the inflated entries: a tenth of them, at least 16 Mo.
qint64 MargeEspaceLibre(qint64 total);

// The sizes the directory declares; raises ErreurArchiveTropGrande. With a
// folder, the entries and the margin must fit in its free space.
void VerifierTaillesZip(zip_t* z, const QString& archive, const LimitesZip& limites,
                        const QString& dossierCible = QString());
// The size the directory declares for an entry (-1: none).
qint64 TailleDeclaree(zip_t* z, zip_uint64_t index);

// What is really inflated, as it is read.
class CompteurZip {
public:
  // The archive's file, when there is one, bounds the total by the ratio.
  CompteurZip(QString archive, const LimitesZip& limites);
  // The next entry, with its declared size (-1: none) and its name.
  void NouvelleEntree(qint64 declaree = -1, QString nom = QString()) {
    entree_ = 0;
    declaree_ = declaree;
    nom_ = std::move(nom);
  }
  // Raises ErreurArchiveTropGrande when a ceiling or the declared size is passed.
  void Lus(qint64 octets);

private:
  QString archive_;
  LimitesZip limites_;
  qint64 entree_ = 0;
  qint64 total_ = 0;
  qint64 declaree_ = -1;
  QString nom_;
  qint64 tailleArchive_ = -1;  // -1: no file to bound the total by
};
