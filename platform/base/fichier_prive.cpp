/*
 * Opens, copies and archives files with owner-only rights, picks unused names from the clock, and
 * words failures in French. CopierFichierPrive writes through QSaveFile and may replace its
 * target, while ArchiverFichierPrive only creates a new file and compares it with the source
 * afterwards. Both read in blocks of 1 MiB, so a large file is not held whole in memory. A name
 * from NomFichierHorodate is only free when looked up; the archive's exclusive creation settles
 * the matter.
 */
#include "platform/base/fichier_prive.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

bool OuvrirFichierPrive(QSaveFile& fichier) {
  if (!fichier.open(QIODevice::WriteOnly)) return false;
  if (fichier.setPermissions(PermissionsFichierPrive)) return true;
  // Marks the save as failed, so that a later commit discards the temporary file instead of
  // putting it in place.
  fichier.cancelWriting();
  return false;
}

bool OuvrirFichierPrive(QFile& fichier, QIODevice::OpenMode mode) {
  // A new file is made so by the system call that creates it; a file that
  // was there keeps its mode through open: closed here, before any byte.
  if (!fichier.open(mode, PermissionsFichierPrive)) return false;
  if (fichier.setPermissions(PermissionsFichierPrive)) return true;
  fichier.close();
  return false;
}

bool CopierFichierPrive(const QString& source, const QString& cible, QString* raison) {
  QFile entree(source);
  // The cause, the file that gave it: false.
  auto echec = [raison](const QFileDevice& fichier) {
    if (raison) *raison = RaisonEchecFichier(fichier);
    return false;
  };
  if (!entree.open(QIODevice::ReadOnly)) return echec(entree);
  QSaveFile sortie(cible);
  // A folder that forbids the rename over the file: written in place.
  sortie.setDirectWriteFallback(true);
  if (!OuvrirFichierPrive(sortie)) return echec(sortie);
  while (!entree.atEnd()) {
    const QByteArray bloc = entree.read(1 << 20);
    // An empty block alone is not an error: the write of zero bytes succeeds and atEnd decides
    // whether to go on.
    if (bloc.isEmpty() && entree.error() != QFileDevice::NoError) return echec(entree);
    if (sortie.write(bloc) != bloc.size()) return echec(sortie);
  }
  // The new content takes the target's name only at commit, so its failure is reported like that
  // of a write.
  return sortie.commit() || echec(sortie);
}

QString NomFichierHorodate(const QString& dossier, const QString& debut, DateTime moment, const QString& fin,
                           const QString& format) {
  // A null moment stands for now. It is turned into text once, so all the counters tried carry the
  // same second.
  if (moment.isNull()) moment = DateTime::now();
  const QString nom = debut + moment.toString(format);
  // With no folder the result is a bare name, relative to the current directory.
  const auto chemin = [&](const QString& n) { return dossier.isEmpty() ? n + fin : QDir(dossier).filePath(n + fin); };
  if (!QFileInfo::exists(chemin(nom))) return chemin(nom);
  // Starts at 2 because the name without a counter is the first: if it and "_2" exist, "_3" is
  // returned.
  for (int n = 2;; ++n) {
    const QString essai = chemin(nom + QLatin1Char('_') + QString::number(n));
    if (!QFileInfo::exists(essai)) return essai;
  }
}

namespace {
bool MemesOctets(const QString& a, const QString& b) {
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  // Different sizes settle it without reading anything.
  if (fa.size() != fb.size()) return false;
  while (!fa.atEnd() || !fb.atEnd()) {
    const QByteArray ba = fa.read(1 << 20);
    const QByteArray bb = fb.read(1 << 20);
    if (ba != bb) return false;
    // Two failed reads give two equal empty blocks, which must not pass for equal content.
    if (ba.isEmpty() && (fa.error() != QFileDevice::NoError || fb.error() != QFileDevice::NoError)) return false;
    // Nothing more came although one file is not at its end: stopping here avoids an endless loop,
    // and the final test answers false.
    if (ba.isEmpty()) break;
  }
  return fa.atEnd() && fb.atEnd();
}
}  // namespace

bool ArchiverFichierPrive(const QString& source, const QString& cible) {
  QFile entree(source);
  // Opened before the target is created, so an unreadable source leaves no empty archive behind.
  if (!entree.open(QIODevice::ReadOnly)) return false;
  QFile sortie(cible);
  // NewOnly: the system refuses a name that some file holds, even one made
  // since the name was chosen.
  if (!sortie.open(QIODevice::WriteOnly | QIODevice::NewOnly, PermissionsFichierPrive)) return false;
  bool ok = sortie.setPermissions(PermissionsFichierPrive);
  while (ok && !entree.atEnd()) {
    const QByteArray bloc = entree.read(1 << 20);
    if (bloc.isEmpty() && entree.error() != QFileDevice::NoError) ok = false;
    else if (sortie.write(bloc) != bloc.size()) ok = false;
  }
  // flush stands first so that it runs even after a failure. It pushes Qt's buffer to the system,
  // where a full disk can still show itself.
  ok = sortie.flush() && ok;
  sortie.close();
  entree.close();
  // The copy is closed before it is read back by name, and the comparison is skipped once a step
  // has failed.
  ok = ok && sortie.error() == QFileDevice::NoError && MemesOctets(source, cible);
  // Reached only when this call created the file, so the removal cannot hit an archive that was
  // there before.
  if (!ok) QFile::remove(cible);
  return ok;
}

QString RaisonEchecFichier(const QFileDevice& fichier) { return RaisonEchecSysteme(fichier.errorString()); }

QString RaisonEchecSysteme(const QString& texte) {
  // The system's usual causes, as Qt and the C library word them in English.
  static const struct {
    const char* systeme;
    const char* francais;
  } causes[] = {
      {"Permission denied", "accès refusé : pas de droit d'écriture sur le dossier ou le fichier"},
      {"Operation not permitted", "accès refusé : pas de droit d'écriture sur le dossier ou le fichier"},
      {"Read-only file system", "le disque est en lecture seule"},
      {"No space left on device", "le disque est plein"},
      {"Disk quota exceeded", "le quota du disque est atteint"},
      {"No such file or directory", "le dossier n'existe pas"},
      {"Not a directory", "le dossier indiqué est un fichier"},
      {"Is a directory", "un dossier porte déjà ce nom"},
      {"Too many open files", "trop de fichiers sont ouverts"},
      {"Text file busy", "le fichier est utilisé par un autre programme"},
      {"being used by another process", "le fichier est utilisé par un autre programme"},
      {"locked a portion of the file", "le fichier est utilisé par un autre programme"},
  };
  // The cause may sit anywhere in the text, in any case, and the first entry found wins. "Cannot
  // open x: Permission denied" gives the refused access wording.
  for (const auto& c : causes)
    if (texte.contains(QLatin1String(c.systeme), Qt::CaseInsensitive)) return QString::fromUtf8(c.francais);
  // An unlisted cause is returned unchanged; only a blank text becomes "cause inconnue".
  return texte.trimmed().isEmpty() ? QStringLiteral("cause inconnue") : texte;
}
