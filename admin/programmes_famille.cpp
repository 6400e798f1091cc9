#include "admin/programmes_famille.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/process_utils.h"
#include "foundation/common/run_process.h"
#include "foundation/common/constants.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

int TStopVarnokeCSv2Programmes::DelaiArretMs = 3000;

namespace {

QString reglage(const QString& cle) { return ReglagePoste(S("Programmes"), cle).trimmed(); }

// A process called as the program, with or without ".exe" (on either
// side: the settings may keep the family's Windows names), case ignored.
bool nomEgal(const QString& processus, const QString& nom) {
  const QString exe = S(".exe");
  const QString base = nom.endsWith(exe, Qt::CaseInsensitive) ? nom.chopped(exe.size()) : nom;
  return processus.compare(base, Qt::CaseInsensitive) == 0 ||
         processus.compare(base + exe, Qt::CaseInsensitive) == 0;
}

bool estZombieOuParti(qint64 pid) {
  QList<TProcessusInfo> l;
  TProcessUtils::GetListeProcessus(&l);
  for (const TProcessusInfo& p : l)
    if (p.Pid == pid) return false;
  return true;
}

// The wait for a killed process to leave the list.
constexpr int DelaiFinApresKillMs = 2000;

// Whether the process ended (or became a zombie) within the delay.
bool attendreFin(qint64 pid, int delaiMs) {
  QDeadlineTimer fin(delaiMs);
  while (!fin.hasExpired() && !estZombieOuParti(pid)) QThread::msleep(50);
  return estZombieOuParti(pid);
}

// The process runs the program itself (its executable, not a name it
// gave itself) for the user running this one (its real uid).
bool notreProgramme(qint64 pid, const QString& nom) {
  const QString dossier = QStringLiteral("/proc/%1/").arg(pid);
  QString exe = QFile::symLinkTarget(dossier + QStringLiteral("exe"));
  const QString efface = S(" (deleted)");
  if (exe.endsWith(efface)) exe.chop(efface.size());
  if (exe.isEmpty() || !nomEgal(QFileInfo(exe).fileName(), nom)) return false;
  QFile status(dossier + QStringLiteral("status"));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& ligne : status.readAll().split('\n'))
    if (ligne.startsWith("Uid:")) {
      const QList<QByteArray> ids = ligne.mid(4).simplified().split(' ');
      bool ok = false;
      const uint reel = ids.value(0).toUInt(&ok);
      return ok && reel == uint(::getuid());
    }
  return false;
}

void arreterUn(TVRKProcessNames p) {
  const QString nom = TStopVarnokeCSv2Programmes::NomExecutable(p);
  if (nom.isEmpty()) return;
  QList<TProcessusInfo> l;
  TProcessUtils::GetListeProcessus(&l);
  const qint64 moi = ::getpid();
  // Every instance that is ours; one that cannot be signalled is passed by.
  for (const TProcessusInfo& pr : l) {
    if (pr.Pid == moi || !nomEgal(pr.Nom, nom.toLower()) || !notreProgramme(pr.Pid, nom.toLower())) continue;
    if (::kill(pid_t(pr.Pid), SIGTERM) != 0) continue;
    if (!attendreFin(pr.Pid, TStopVarnokeCSv2Programmes::DelaiArretMs) && ::kill(pid_t(pr.Pid), SIGKILL) == 0)
      // A killed process still shows until the system has ended it (a
      // while on a busy machine): the list read next must not offer it.
      attendreFin(pr.Pid, DelaiFinApresKillMs);
  }
  const QString utilitaire = TStopVarnokeCSv2Programmes::UtilitaireArret();
  if (!utilitaire.isEmpty() && QFileInfo(utilitaire).isFile()) {
    QStringList sortie;
    ExecuteEtAttend(QLatin1Char('"') + utilitaire + S("\"  ") + nom.toLower(), sortie);
  }
}

}  // namespace

QString TStopVarnokeCSv2Programmes::NomExecutable(TVRKProcessNames p) {
  if (p == prog_aucun) return QString();
  const QString n = reglage(S("Nom") + QString::number(int(p)));
  if (!n.isEmpty() || p != prog_client) return n;
  return GetNomProgramme(true);
}

QString TStopVarnokeCSv2Programmes::Libelle(TVRKProcessNames p) {
  if (p == prog_aucun) return S("aucun");
  const QString l = reglage(S("Libelle") + QString::number(int(p)));
  if (!l.isEmpty()) return l;
  if (p == prog_client) return S("VarnokeCSv2 : poste de gestion");
  return NomExecutable(p);
}

QString TStopVarnokeCSv2Programmes::UtilitaireArret() {
  const QString u = reglage(S("Arret"));
  if (u.isEmpty()) return QString();
  if (QFileInfo(u).isAbsolute()) return u;
  return QDir(GetDossierProgramme()).filePath(u);
}

void TStopVarnokeCSv2Programmes::GetProgrammesEnCours(TVRKProcessNamesList& liste) {
  liste.clear();
  QList<TProcessusInfo> l;
  TProcessUtils::GetListeProcessus(&l);
  for (int v = 1; v <= 8; ++v) {
    if (v == prog_controle_acces || v == prog_serveur_acquisition) continue;
    const QString nom = NomExecutable(TVRKProcessNames(v));
    if (nom.isEmpty()) continue;
    for (const TProcessusInfo& pr : l)
      if (nomEgal(pr.Nom, nom)) liste << TVRKProcessNames(v);
  }
}

void TStopVarnokeCSv2Programmes::GetProgrammesEnCoursSauf(TVRKProcessNames exclu, TVRKProcessNamesList& liste) {
  GetProgrammesEnCours(liste);
  liste.removeAll(exclu);
}

bool TStopVarnokeCSv2Programmes::ProgrammesEnCoursSauf(TVRKProcessNames exclu) {
  TVRKProcessNamesList l;
  GetProgrammesEnCoursSauf(exclu, l);
  return !l.isEmpty();
}

std::unique_ptr<QStringList> TStopVarnokeCSv2Programmes::GetLibellesEnCoursSauf(TVRKProcessNames exclu) {
  TVRKProcessNamesList l;
  GetProgrammesEnCoursSauf(exclu, l);
  auto libelles = std::make_unique<QStringList>();
  for (TVRKProcessNames p : l) *libelles << Libelle(p);
  return libelles;
}

TVRKProcessNames TStopVarnokeCSv2Programmes::GetProgrammeDeLibelle(const QString& libelle) {
  TVRKProcessNames trouve = prog_aucun;
  for (int v = 1; v <= 8; ++v)
    if (Libelle(TVRKProcessNames(v)) == libelle) trouve = TVRKProcessNames(v);
  return trouve;
}

void TStopVarnokeCSv2Programmes::ArreterProgramme(TVRKProcessNames p) {
  arreterUn(p);
  if (p == prog_acquisition) {
    arreterUn(prog_controle_acces);
    arreterUn(prog_serveur_acquisition);
  }
}
