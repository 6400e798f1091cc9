// The restart markers, the restart decision and the launcher.
#include "admin/lancer_vrk.h"
#include <QtCore/QCoreApplication>
#include "foundation/common/constants.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace {
class admin_TLancerVRKv2 : public ::testing::Test {
protected:
  void SetUp() override {
    TLancerVRKv2::SetDossier(dossier.path());
    TLancerVRKv2::Reinitialiser();
  }
  void TearDown() override {
    SetLecteurReglagePoste({});
    TLancerVRKv2::SetProgrammeLanceur(QString());
    TLancerVRKv2::SetDossier(QString());
    TLancerVRKv2::Reinitialiser();
  }
  void marquer(const char* nom) {
    QFile f(dossier.filePath(U(nom)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  bool existe(const char* nom) const { return QFileInfo::exists(dossier.filePath(U(nom))); }
  QTemporaryDir dossier;
  RecordingUserInteraction ui;
};

TEST_F(admin_TLancerVRKv2, TheFirstMarkerInOrderIsTakenAndOnlyItIsDeleted) {
  marquer("relance_bourses");
  marquer("relance_cloture_A");
  EXPECT_EQ(TLancerVRKv2::GetFichierRelance(relance_cloture_T), dossier.filePath(U("relance_cloture_T")));
  EXPECT_EQ(TLancerVRKv2::GetActionRelance(), relance_cloture_A);
  EXPECT_FALSE(existe("relance_cloture_A"));
  EXPECT_TRUE(existe("relance_bourses"));
  // Looked up once per process: the cached action, until reset.
  EXPECT_EQ(TLancerVRKv2::GetActionRelance(), relance_cloture_A);
  EXPECT_FALSE(TLancerVRKv2::DoitRelancer(relance_cloture_A));
  EXPECT_TRUE(TLancerVRKv2::DoitRelancer(relance_bourses));
  TLancerVRKv2::ResetActionRelance();
  EXPECT_EQ(TLancerVRKv2::GetActionRelance(), relance_noAction);
  EXPECT_TRUE(TLancerVRKv2::DoitRelancer(relance_cloture_A));
  // The next start.
  TLancerVRKv2::Reinitialiser();
  EXPECT_EQ(TLancerVRKv2::GetActionRelance(), relance_bourses);
  EXPECT_FALSE(existe("relance_bourses"));
  EXPECT_TRUE(ui.texts().isEmpty());
}

TEST_F(admin_TLancerVRKv2, AMarkerThatCannotBeDeletedIsSaid) {
  // A folder of that name: found, never deleted as a file.
  ASSERT_TRUE(QDir(dossier.path()).mkpath(U("relance_cloture_T/x")));
  EXPECT_EQ(TLancerVRKv2::GetActionRelance(), relance_cloture_T);
  ASSERT_EQ(ui.texts().size(), 1);
  EXPECT_EQ(ui.lastText(), U("le fichier \"") + dossier.filePath(U("relance_cloture_T")) +
                               U("\" ne peut être supprimé, veuillez le supprimer manuellement"));
}

TEST_F(admin_TLancerVRKv2, DebugModeNeverRestarts) {
  EXPECT_TRUE(TLancerVRKv2::DoitRelancer(relance_cloture_T));
  SetLecteurReglagePoste([](const QString& section, const QString& cle) {
    return section == U("General") && cle == U("debug") ? U("1") : QString();
  });
  for (TRelanceAction a : {relance_cloture_A, relance_cloture_T, relance_bourses})
    EXPECT_FALSE(TLancerVRKv2::DoitRelancer(a)) << a;
}

TEST_F(admin_TLancerVRKv2, ALauncherThatCannotStartIsSaidAfterTheMarker) {
  TLancerVRKv2::SetProgrammeLanceur(dossier.filePath(U("absent")));
  const QString message = MessageErreur([] { TLancerVRKv2::Relancer(relance_cloture_T); });
  EXPECT_EQ(message, U("Impossible de lancer le process ") + dossier.filePath(U("absent")) + U(" --relancer ") +
                         QString::number(QCoreApplication::applicationPid()) + U(" 3000"));
  EXPECT_TRUE(existe("relance_cloture_T"));
}

// The launcher waits for the client to end, then the delay, then starts it.
TEST_F(admin_TLancerVRKv2, TheLauncherWaitsForTheClientThenStartsIt) {
  QProcess client;
  client.start(U("/bin/sleep"), {U("1")});
  ASSERT_TRUE(client.waitForStarted());
  const QString trace = dossier.filePath(U("relance"));
  QElapsedTimer t;
  t.start();
  const QStringList args{U("VarnokeCSv2"), U("--relancer"), QString::number(client.processId()), U("300")};
  ASSERT_TRUE(TLancerVRKv2::EstOptionRelance(args));
  EXPECT_FALSE(TLancerVRKv2::EstOptionRelance({U("VarnokeCSv2"), U("--installation")}));
  EXPECT_EQ(TLancerVRKv2::ExecuterLanceur(args, U("/bin/sh"), {U("-c"), U("echo relancé > ") + trace}), 0);
  // The client's second, then the delay.
  EXPECT_GE(t.elapsed(), 1200);
  EXPECT_LT(t.elapsed(), 10000);
  EXPECT_TRUE(client.waitForFinished(0) || client.state() == QProcess::NotRunning);
  for (int i = 0; i < 50 && !QFileInfo::exists(trace); ++i) QThread::msleep(100);
  EXPECT_TRUE(QFileInfo::exists(trace));
  EXPECT_EQ(TLancerVRKv2::ExecuterLanceur({U("x"), U("--relancer"), U("0"), U("0")}, dossier.filePath(U("absent"))), 1);
}
// The client's database stays locked (flock: shared by every process that
// inherited the descriptor) for as long as the launcher, a child of the
// client, keeps the descriptors it inherited; once it closed them, the
// lock goes with the client.
TEST_F(admin_TLancerVRKv2, TheLauncherLetsGoOfTheClientsDescriptors) {
  const QByteArray chemin = QFile::encodeName(dossier.filePath(U("base.fdb")));
  for (const bool fermer : {false, true}) {
    SCOPED_TRACE(fermer);
    const int base = ::open(chemin.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(base, 0);
    ASSERT_EQ(::flock(base, LOCK_EX), 0);
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const pid_t lanceur = ::fork();
    if (lanceur == 0) {
      if (fermer) TLancerVRKv2::FermerDescripteursHerites();
      ::write(tube[1], "x", 1);  // closed already when the descriptors went
      ::sleep(3);
      ::_exit(0);
    }
    ::close(tube[1]);
    char c;
    (void)::read(tube[0], &c, 1);
    ::close(tube[0]);
    // The client ends; the new client opens the database.
    ::close(base);
    const int nouveau = ::open(chemin.constData(), O_RDWR);
    ASSERT_GE(nouveau, 0);
    EXPECT_EQ(::flock(nouveau, LOCK_EX | LOCK_NB) == 0, fermer);
    ::close(nouveau);
    ::kill(lanceur, SIGKILL);
    ::waitpid(lanceur, nullptr, 0);
  }
}
}  // namespace
