/*
 * Finds or makes a folder that only the effective user can enter. DossierPrive creates the name or
 * tightens it, has DefautDossierPrive judge the result, and on refusal reuses or makes a
 * replacement. The replacements, the log callback and the notes waiting for it share one state
 * under one mutex. The callback runs after that mutex is released, so it may itself call these
 * functions.
 */
#include "platform/base/dossier_prive.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Etat {
  // Guards the three fields below.
  std::mutex mutex;
  QHash<QString, QString> remplacants;  // refused folder -> the private one made for it
  QStringList enAttente;
  std::function<void(const QString&)> journal;
};
Etat& etat() {
  // Built on first use, so code running during static initialisation can already ask for a folder.
  static Etat e;
  return e;
}

void noter(const QString& note) {
  qWarning("%s", qUtf8Printable(note));
  std::function<void(const QString&)> journal;
  {
    std::lock_guard lock(etat().mutex);
    // The callback is copied under the lock and called after it: the mutex is not recursive, and a
    // log that asked for a private folder would otherwise block on it.
    journal = etat().journal;
    if (!journal) etat().enAttente << note;
  }
  if (journal) journal(note);
}

// A folder of the user that others may read or enter but not change holds
// only what the user put there: it is closed to them. The check goes through
// the opened folder itself, so a link swapped in meanwhile is not followed.
void fermerAuxAutres(const QByteArray& chemin) {
  const int fd = ::open(chemin.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  // Mode 0755 is closed to 0700. Mode 0777 or 0770 is left as it is, since others may already have
  // put files there, and DefautDossierPrive then refuses it.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && !(st.st_mode & (S_IWGRP | S_IWOTH)) &&
      (st.st_mode & 077))
    ::fchmod(fd, 0700);
  ::close(fd);
}

QString creerAPart(const QString& modele) {
  // mkdtemp overwrites the six X in place, hence a modifiable buffer that is decoded afterwards.
  QByteArray nom = QFile::encodeName(modele + QStringLiteral(".XXXXXX"));
  if (!::mkdtemp(nom.data())) return QString();  // mkdtemp makes it 0700
  return QFile::decodeName(nom);
}

}  // namespace

QString DefautDossierPrive(const QString& chemin) {
  // lstat describes the link itself; stat would describe its target and the symbolic link test
  // below could not succeed.
  struct stat st {};
  if (chemin.isEmpty() || ::lstat(QFile::encodeName(chemin).constData(), &st) != 0)
    return QStringLiteral("%1 est introuvable").arg(chemin);
  if (S_ISLNK(st.st_mode)) return QStringLiteral("%1 est un lien symbolique").arg(chemin);
  if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 n'est pas un dossier").arg(chemin);
  if (st.st_uid != ::geteuid())
    return QStringLiteral("%1 appartient à un autre compte (uid %2)").arg(chemin).arg(st.st_uid);
  // Any right for the group or others refuses the folder: 0750 & 077 leaves 050. The message shows
  // the mode in octal on four digits.
  if (st.st_mode & 077)
    return QStringLiteral("%1 est ouvert aux autres comptes (mode %2)").arg(chemin).arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
  return QString();
}

QString DossierPrive(const QString& chemin) {
  const QByteArray nom = QFile::encodeName(chemin);
  // The result of mkdir is not trusted either way. A missing parent, for one, shows up in the
  // check that follows as a folder that cannot be found.
  if (::mkdir(nom.constData(), 0700) != 0 && errno == EEXIST) fermerAuxAutres(nom);
  const QString defaut = DefautDossierPrive(chemin);
  if (defaut.isEmpty()) return chemin;

  {
    std::lock_guard lock(etat().mutex);
    const auto it = etat().remplacants.constFind(chemin);
    // A remembered replacement is checked again, as it may have been removed or reopened since; a
    // new one is then made and takes its place in the table.
    if (it != etat().remplacants.constEnd() && DefautDossierPrive(*it).isEmpty()) return *it;
  }
  // Beside the refused one, else in the temporary folder when its parent
  // cannot take it.
  QString remplacant = creerAPart(chemin);
  if (remplacant.isEmpty()) remplacant = creerAPart(QDir::tempPath() + QStringLiteral("/varnoke-%1").arg(::getuid()));
  if (remplacant.isEmpty()) {
    noter(QStringLiteral("Dossier %1 refusé (%2) et aucun dossier privé n'a pu le remplacer.").arg(chemin, defaut));
    return QString();
  }
  {
    std::lock_guard lock(etat().mutex);
    etat().remplacants.insert(chemin, remplacant);
  }
  noter(QStringLiteral("Dossier %1 refusé (%2) : le dossier privé %3 le remplace.").arg(chemin, defaut, remplacant));
  return remplacant;
}

QString DossierExecutionUtilisateur() {
  const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // A refused XDG folder is neither changed nor replaced beside itself; the search moves to the
  // temporary folder.
  if (!xdg.isEmpty() && DefautDossierPrive(xdg).isEmpty()) return xdg;
  return DossierPrive(QDir::tempPath() + QStringLiteral("/varnoke-%1").arg(::getuid()));
}

void SetJournalDossiersPrives(std::function<void(const QString&)> journal) {
  QStringList enAttente;
  {
    std::lock_guard lock(etat().mutex);
    etat().journal = journal;
    // Without a callback the notes stay queued for the next one. The swap empties the queue, so
    // each waiting note is handed over once.
    if (journal) enAttente.swap(etat().enAttente);
  }
  for (const QString& note : enAttente) journal(note);
}
