#include "foundation/common/process_utils.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString kExe = QStringLiteral(".exe");

QByteArray lireFichierProc(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();  // /proc files report size 0: read to the end
}

bool estZombie(qint64 pid) {
  // The state follows the closing parenthesis of the command name, which
  // may itself hold blanks and parentheses.
  const QByteArray stat = lireFichierProc(QStringLiteral("/proc/%1/stat").arg(pid));
  const qsizetype fin = stat.lastIndexOf(')');
  if (fin < 0 || fin + 2 >= stat.size()) return true;  // gone meanwhile
  const char etat = stat.at(fin + 2);
  return etat == 'Z' || etat == 'X';
}

// Programs of this platform carry no extension; "prog.exe" asked by a caller
// therefore also names "prog".
bool nomCorrespond(const QString& nomProcessus, const QString& nom) {
  if (nomProcessus.isEmpty()) return false;
  if (nomProcessus.compare(nom, Qt::CaseInsensitive) == 0) return true;
  return nom.endsWith(kExe, Qt::CaseInsensitive)
         && nomProcessus.compare(nom.chopped(kExe.size()), Qt::CaseInsensitive) == 0;
}

QList<TProcessusInfo> processus() {
  QList<TProcessusInfo> liste;
  const QStringList entrees = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entree : entrees) {
    bool ok = false;
    const qint64 pid = entree.toLongLong(&ok);
    if (!ok || pid <= 0 || estZombie(pid)) continue;
    const QString nom = TProcessUtils::NomProcessus(pid);
    if (!nom.isEmpty()) liste.append({nom, pid});
  }
  return liste;
}

}  // namespace

QString TProcessUtils::NomProcessus(qint64 pid) {
  const QString dossier = QStringLiteral("/proc/%1/").arg(pid);
  // The executable link is readable for our own user's processes only.
  QString exe = QFile::symLinkTarget(dossier + QStringLiteral("exe"));
  if (!exe.isEmpty()) {
    // A program replaced on disk while it runs keeps its old name with this mark.
    const QString efface = QStringLiteral(" (deleted)");
    if (exe.endsWith(efface)) exe.chop(efface.size());
    return QFileInfo(exe).fileName();
  }
  // Another user's process: its first argument, else the kernel's short name
  // (cut at 15 characters). Kernel threads have neither link nor arguments.
  const QByteArray cmdline = lireFichierProc(dossier + QStringLiteral("cmdline"));
  const QByteArray argv0 = cmdline.left(cmdline.indexOf('\0'));
  if (!argv0.isEmpty()) return QFileInfo(QString::fromLocal8Bit(argv0)).fileName();
  return QString::fromLocal8Bit(lireFichierProc(dossier + QStringLiteral("comm"))).trimmed();
}

void TProcessUtils::GetListeProcessus(QList<TProcessusInfo>* liste) {
  if (!liste) return;
  *liste = processus();
}

bool TProcessUtils::IsProcessusActif(const QString& nom) {
  const qint64 moi = ::getpid();
  const QString avecExe = nom + kExe;
  for (const TProcessusInfo& p : processus()) {
    if (p.Pid == moi) continue;
    if (nomCorrespond(p.Nom, nom) || nomCorrespond(p.Nom, avecExe)) return true;
  }
  return false;
}

bool TProcessUtils::TerminerProcessusNom(const QString& nom) {
  const qint64 moi = ::getpid();
  for (const TProcessusInfo& p : processus()) {
    if (p.Pid == moi || !nomCorrespond(p.Nom, nom)) continue;
    // Only the first match is tried, as before; a refusal (another user's
    // program) answers false.
    return ::kill(static_cast<pid_t>(p.Pid), SIGKILL) == 0;
  }
  return false;
}

bool TProcessUtils::TerminerProcessus(const QString& nom) {
  if (TerminerProcessusNom(nom)) return true;
  if (nom.toLower().contains(kExe)) return false;
  return TerminerProcessusNom(nom + kExe);
}
