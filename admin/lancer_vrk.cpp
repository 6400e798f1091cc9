/*
 * Carries a task across a restart of the client by means of an empty marker file and a second
 * process. Relancer writes the marker and starts the launcher, which runs ExecuterLanceur until
 * the old process has ended, then starts the program. In the new process, GetActionRelance
 * consumes the marker and DoitRelancer compares the result with the task asked for. The pending
 * action, the look-up flag and the two overridable paths live in one static state per process.
 */
#include "admin/lancer_vrk.h"
#include "foundation/common/constants.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/common/workstation.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {
struct Etat {
  TRelanceAction action = relance_noAction;
  // True once the markers were looked up, even if none was found; this is what tells "no action"
  // from "not read yet".
  bool cherche = false;
  QString dossier;
  QString lanceur;
};
Etat& etat() {
  static Etat e;
  return e;
}

QString nomAction(TRelanceAction action) {
  switch (action) {
    case relance_cloture_A: return S("relance_cloture_A");
    case relance_cloture_T: return S("relance_cloture_T");
    case relance_bourses: return S("relance_bourses");
    case relance_noAction: break;
  }
  return S("relance_noAction");
}

// A process that has ended but was not reaped yet (a zombie) has ended.
bool processusVivant(qint64 pid) {
  // For kill, zero and negative numbers address process groups, so they are refused here. An
  // unreadable pid argument converts to 0 and the launcher then does not wait.
  if (pid <= 0) return false;
  // Signal 0 sends nothing and only tests that the process exists; EPERM means it exists but
  // belongs to someone else.
  if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;
  QFile stat(S("/proc/") + QString::number(pid) + S("/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray texte = stat.readAll();
  // The program name stands in parentheses and may itself contain one, hence the last. In "42
  // (app) Z 1" it is at index 7 and the state letter at 9.
  const int fin = texte.lastIndexOf(')');
  return !(fin >= 0 && texte.size() > fin + 2 && texte.at(fin + 2) == 'Z');
}
}  // namespace

void TLancerVRKv2::SetDossier(const QString& dossier) { etat().dossier = dossier; }

QString TLancerVRKv2::Dossier() {
  if (!etat().dossier.isEmpty()) return etat().dossier;
  if (TVarnokeCSv2Ini* ini = GlobalIni(); ini && !ini->InstallPath().isEmpty()) return ini->InstallPath();
  return QCoreApplication::applicationDirPath();
}

QString TLancerVRKv2::GetFichierRelance(TRelanceAction action) { return QDir(Dossier()).filePath(nomAction(action)); }

TRelanceAction TLancerVRKv2::GetActionRelance() {
  Etat& e = etat();
  if (e.cherche) return e.action;
  e.action = relance_noAction;
  e.cherche = true;
  for (TRelanceAction a : {relance_cloture_A, relance_cloture_T, relance_bourses}) {
    const QString marqueur = GetFichierRelance(a);
    if (!QFile::exists(marqueur)) continue;
    e.action = a;
    // The action is kept even when the file cannot be removed; the user is only told.
    if (!QFile::remove(marqueur))
      AfficheMessage(S("le fichier \"") + marqueur + S("\" ne peut être supprimé, veuillez le supprimer manuellement"));
    break;
  }
  return e.action;
}

bool TLancerVRKv2::DoitRelancer(TRelanceAction action) {
  // Returns before the look-up, so a marker on disk is not consumed here.
  if (IsDebogueurActif() || IsDebugMode()) return false;
  return action != GetActionRelance();
}

void TLancerVRKv2::ResetActionRelance() { etat().action = relance_noAction; }

void TLancerVRKv2::SetActionRelance(TRelanceAction action) {
  etat().action = action;
  etat().cherche = true;
}

void TLancerVRKv2::Reinitialiser() {
  etat().action = relance_noAction;
  etat().cherche = false;
}

QString TLancerVRKv2::ProgrammeLanceur() {
  return etat().lanceur.isEmpty() ? QCoreApplication::applicationFilePath() : etat().lanceur;
}

void TLancerVRKv2::SetProgrammeLanceur(const QString& programme) { etat().lanceur = programme; }

void TLancerVRKv2::Relancer(TRelanceAction action) {
  // The marker is written first, so it is in place whenever the launcher starts the new client.
  CreerFichierVide(GetFichierRelance(action));
  const QString programme = ProgrammeLanceur();
  const QStringList arguments{S("--relancer"), QString::number(QCoreApplication::applicationPid()), S("3000")};
  if (!QProcess::startDetached(programme, arguments))
    throw Error(S("Impossible de lancer le process ") + programme + S(" ") + arguments.join(QLatin1Char(' ')));
}

// Only system calls: the launcher may be a fork of a program with threads.
void TLancerVRKv2::FermerDescripteursHerites() {
  rlimit limite{};
  // Upper bound for a very large or unlimited setting. With a limit of 1024, descriptors 3 to 1023
  // are closed.
  rlim_t fin = 65536;
  if (::getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY && limite.rlim_cur < fin)
    fin = limite.rlim_cur;
  for (rlim_t fd = 3; fd < fin; ++fd) ::close(int(fd));
}

bool TLancerVRKv2::EstOptionRelance(const QStringList& arguments) {
  return arguments.size() >= 2 && arguments.at(1) == S("--relancer");
}

int TLancerVRKv2::ExecuterLanceur(const QStringList& arguments, const QString& programme,
                                  const QStringList& argumentsProgramme) {
  const qint64 pid = arguments.value(2).toLongLong();
  // A missing delay counts as 3000 ms; text that is not a number gives 0, so no pause.
  const int delai = arguments.value(3, S("3000")).toInt();
  while (processusVivant(pid)) QThread::msleep(200);
  if (delai > 0) QThread::msleep(static_cast<unsigned long>(delai));
  if (!QProcess::startDetached(programme, argumentsProgramme)) {
    const QString texte = S("Impossible de lancer le process ") + programme;
    std::fprintf(stderr, "%s\n", texte.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
