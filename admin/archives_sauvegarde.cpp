/*
 * Packs files into deflate-compressed zip archives, extracts the first entry of one, lists entry
 * names, and copies a settings file without its password lines. Both packing and extraction write
 * to a ".part" file beside the destination, and the old file gives way only once the new one is
 * complete. Reading goes through ouvrirLecture, which checks the sizes before an entry is opened;
 * extraire then counts the bytes again as they are inflated. Zip and UnZip turn some failures into
 * the return code 1, whereas ZipFichiers and EntreesZip raise them.
 */
#include "admin/archives_sauvegarde.h"
#include "foundation/common/zip_limites.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cstring>
#include <memory>
#include <zip.h>

namespace {
Error nonReconnu(const QString& archive) { return Error(S("Format d'archive non reconnu : ") + archive); }

// zip_discard closes the handle without writing, so leaving ZipFichiers early never commits the
// pending entries to disk.
struct FermerZip {
  void operator()(zip_t* z) const {
    if (z) zip_discard(z);
  }
};
using ZipPtr = std::unique_ptr<zip_t, FermerZip>;

// Opened for reading; the sizes checked, against the free space of the
// folder the entries go to when there is one.
ZipPtr ouvrirLecture(const QString& archive, const QString& dossierCible = QString()) {
  if (!QFileInfo::exists(archive)) throw Error(S("Le fichier ") + archive + S(" n'existe pas"));
  int erreur = 0;
  zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &erreur);
  // A missing file has its own message above; an open that fails for another cause, including an
  // inconsistency found by ZIP_CHECKCONS, is reported as an unrecognised format.
  if (!z) throw nonReconnu(archive);
  // Owned before the size check, so the handle is closed if that check throws.
  ZipPtr p(z);
  VerifierTaillesZip(z, archive, LimitesZip::Fichiers(), dossierCible);
  return p;
}

// The entry `index` written as `cible` through a temporary file beside it.
void extraire(zip_t* z, zip_uint64_t index, const QString& archive, const QString& cible) {
  zip_file_t* f = zip_fopen_index(z, index, 0);
  if (!f) throw Error(S("Impossible de lire l'archive ") + archive);
  const QString partiel = cible + S(".part");
  QFile sortie(partiel);
  bool ok = OuvrirFichierPrive(sortie, QIODevice::WriteOnly | QIODevice::Truncate);
  QByteArray tampon(1 << 20, Qt::Uninitialized);
  CompteurZip compteur(archive, LimitesZip::Fichiers());
  const char* nom = zip_get_name(z, index, ZIP_FL_ENC_GUESS);
  compteur.NouvelleEntree(TailleDeclaree(z, index), nom ? QString::fromUtf8(nom) : QString());
  while (ok) {
    // zip_fread gives 0 at the end of the entry and a negative value on an error; only the error
    // clears ok.
    const zip_int64_t lus = zip_fread(f, tampon.data(), zip_uint64_t(tampon.size()));
    if (lus < 0) ok = false;
    if (lus <= 0) break;
    try {
      // Counted before it is written: the block that exceeds the limit does not reach the disk.
      compteur.Lus(lus);
    } catch (const ErreurArchiveTropGrande&) {
      // The entry handle is a raw pointer and must be closed by hand here. The rethrow keeps the
      // exception's type, which UnZip treats apart from other errors.
      zip_fclose(f);
      sortie.close();
      QFile::remove(partiel);
      throw;
    }
    ok = sortie.write(tampon.constData(), lus) == lus;
  }
  zip_fclose(f);
  sortie.close();
  // QFile::rename refuses an existing destination, hence the removal first. The whole entry has
  // been read by now, so a read error leaves the old target in place.
  if (ok && QFileInfo::exists(cible)) ok = QFile::remove(cible);
  if (ok) ok = QFile::rename(partiel, cible);
  if (!ok) {
    QFile::remove(partiel);
    throw Error(S("Impossible d'extraire ") + archive + S(" vers ") + cible);
  }
}
}  // namespace

namespace {
// Why libzip failed, in French: the system's cause when it was one (a full
// disk, a refused folder), libzip's words otherwise.
QString raisonZip(zip_t* z) {
  zip_error_t* e = zip_get_error(z);
  if (zip_error_system_type(e) == ZIP_ET_SYS && zip_error_code_system(e) != 0)
    return RaisonEchecSysteme(QString::fromLocal8Bit(std::strerror(zip_error_code_system(e))));
  return QString::fromUtf8(zip_error_strerror(e));
}

// An archive that could not be written: its message ends with the cause,
// which Zip hands on alone.
class ErreurArchive : public Error {
public:
  ErreurArchive(const QString& texte, const QString& raison) : Error(texte + S(" : ") + raison), raison_(raison) {}
  const QString& Raison() const { return raison_; }

private:
  QString raison_;
};
}  // namespace

void ZipFichiers(const QString& archive, const QStringList& fichiers) {
  const QString partiel = archive + S(".part");
  QFile::remove(partiel);
  // libzip writes the archive to a temporary file of the mode of the file
  // it replaces: an empty file of the owner's alone first, so that every
  // byte of the archive is.
  {
    QFile vide(partiel);
    if (!OuvrirFichierPrive(vide, QIODevice::WriteOnly | QIODevice::Truncate))
      throw ErreurArchive(S("Impossible de créer l'archive ") + archive, RaisonEchecFichier(vide));
  }
  int erreur = 0;
  ZipPtr z(zip_open(QFile::encodeName(partiel).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erreur));
  if (!z) {
    // There is no zip_t to ask for the cause, so the error code is turned into text through a
    // zip_error_t. The text belongs to that object and is copied before zip_error_fini.
    zip_error_t e;
    zip_error_init_with_code(&e, erreur);
    const QString raison = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    QFile::remove(partiel);
    throw ErreurArchive(S("Impossible de créer l'archive ") + archive, raison);
  }
  for (const QString& fichier : fichiers) {
    // The source only refers to the file: libzip reads the contents during zip_close, so the file
    // must stay in place until then.
    zip_source_t* source = zip_source_file(z.get(), QFile::encodeName(fichier).constData(), 0, -1);
    if (!source || !QFileInfo(fichier).isFile()) {
      if (source) zip_source_free(source);
      z.reset();
      QFile::remove(partiel);
      throw Error(S("Impossible d'ajouter le fichier ") + fichier + S(" à l'archive ") + archive);
    }
    // The archive owns the source once it is added; until then, or if adding fails, it has to be
    // freed here. With ZIP_FL_OVERWRITE, two files of the same name replace one another: "a/x.ini"
    // then "b/x.ini" leave one entry "x.ini", holding the second.
    const zip_int64_t index =
        zip_file_add(z.get(), QFileInfo(fichier).fileName().toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      z.reset();
      QFile::remove(partiel);
      throw Error(S("Impossible d'ajouter le fichier ") + fichier + S(" à l'archive ") + archive);
    }
    zip_set_file_compression(z.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
  }
  // zip_close writes the archive; on failure the handle stays ours.
  if (zip_close(z.get()) != 0) {
    const QString raison = raisonZip(z.get());
    z.reset();
    QFile::remove(partiel);
    throw ErreurArchive(S("Impossible d'écrire l'archive ") + archive, raison);
  }
  // A successful zip_close has already freed the handle; without this release the deleter would
  // discard it a second time.
  z.release();
  ReserverAuProprietaire(partiel);
  if (QFileInfo::exists(archive) && !QFile::remove(archive)) {
    QFile::remove(partiel);
    throw Error(S("Impossible de remplacer l'archive ") + archive);
  }
  if (!QFile::rename(partiel, archive)) throw Error(S("Impossible d'écrire l'archive ") + archive);
}

// ErreurArchive derives from Error, so it has to be caught first for `raison` to receive the bare
// cause instead of the full message.
int Zip(const QString& source, const QString& archive, QString* raison) {
  try {
    ZipFichiers(archive, {source});
    return 0;
  } catch (const ErreurArchive& e) {
    if (raison) *raison = e.Raison();
    return 1;
  } catch (const Error& e) {
    if (raison) *raison = e.message();
    return 1;
  }
}

// The archive is opened outside the try, so a missing, unrecognised or oversized one raises. An
// archive without entries and a failed extraction return 1.
int UnZip(const QString& archive, const QString& cible) {
  ZipPtr z = ouvrirLecture(archive, QFileInfo(cible).absolutePath());
  if (zip_get_num_entries(z.get(), 0) < 1) return 1;
  try {
    extraire(z.get(), 0, archive, cible);
    return 0;
  } catch (const ErreurArchiveTropGrande&) {
    throw;
  } catch (const Error&) {
    return 1;
  }
}

QStringList EntreesZip(const QString& archive) {
  ZipPtr z = ouvrirLecture(archive);
  QStringList noms;
  const zip_int64_t n = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    // An entry without a readable name is skipped, so a position in the list is not necessarily an
    // archive index. "old\data.gdb" gives "data.gdb".
    const char* nom = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    // The older archives may carry folders: the file name alone counts.
    if (nom) noms << QFileInfo(QString::fromUtf8(nom).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
  }
  return noms;
}

bool ReserverAuProprietaire(const QString& fichier) {
  return QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void CopierReglagesSansMotsPasse(const QString& reglages, const QString& copie) {
  QFile source(reglages);
  if (!source.open(QIODevice::ReadOnly)) throw Error(S("Impossible de lire le fichier ") + reglages);
  const QByteArray texte = source.readAll();
  QByteArray garde;
  for (const QByteArray& ligne : texte.split('\n')) {
    const int egal = int(ligne.indexOf('='));
    // The key is the text before the first '=', trimmed and in lower case: "DBA_Password = x"
    // gives "dba_password" and is dropped. Section titles, and lines without '=' or starting with
    // it, get an empty key and are kept.
    const QByteArray cle = egal > 0 ? ligne.left(egal).trimmed().toLower() : QByteArray();
    const bool secret = cle.contains("password") || cle.contains("passwd") || cle.contains("pwd") ||
                        cle.contains("motdepasse") || cle == "newpasscrypt";
    if (!secret) garde += ligne + '\n';
  }
  // The loop ends each kept line with a line feed; the last one is cut when the source had none.
  if (!texte.endsWith('\n')) garde.chop(1);
  QFile sortie(copie);
  if (!OuvrirFichierPrive(sortie, QIODevice::WriteOnly | QIODevice::Truncate) || sortie.write(garde) != garde.size())
    throw Error(S("Impossible d'écrire le fichier ") + copie);
}

QString MessagePasDeDisquette() { return S("Il n'y a pas de lecteur de disquette sur ce poste"); }

// Either condition is enough. Only the first two characters of the folder count, so "a:\sauve"
// matches.
bool EstDisquette(const QString& cle, const QString& dossier) {
  return cle.contains(S("disquette"), Qt::CaseInsensitive) || dossier.left(2).compare(S("A:"), Qt::CaseInsensitive) == 0;
}
