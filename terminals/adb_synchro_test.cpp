// The tablet's command lines, run against a fake "adb" that records them.
#include "terminals/adb_synchro.h"
#include "terminals/adb_test_support.h"
#include "platform/base/errors.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

// Checks each operation twice: the exact text kept in Commandes, double blanks included, and the
// arguments the fake tool received once the quotes were taken off.
TEST(AdbSynchro, EachOperationsCommandLine) {
  FakeAdb fake;
  TADBSynchroVRKPocket adb;
  // Asking for the source's removal makes this one call give two lines, the pull and then the rm.
  adb.Pull(U("/sdcard/VRKPocket/vrk_out.txt"), U("VarnokeCSv2Pocket.out"), QString(), true);
  // The source has backslashes and no leading slash, the target is already in device form; both
  // must come out alike.
  adb.Deplacer(U("sdcard\\VRKPocket\\vrk_out.txt"), U("/sdcard/VRKPocket/save/vrk_out.txt"), U("R58M"));
  adb.CreerDossier(U("sdcard\\VRKPocket"), QString());
  adb.ViderDossier(U("/sdcard/VRKPocket/photos/"), QString());
  // An empty path must add no line, which is why neither expected list has an entry for it.
  adb.ViderDossier(QString(), QString());
  // Without clearing no rm comes before the push. The local path keeps its backslashes, as only
  // the device path is converted.
  adb.Push(U("C:\\Varnoke\\photos"), U("sdcard\\VRKPocket\\photos"), U("R58M"), false);
  adb.Adb(U("version"));
  adb.ArreterServeur();
  const QStringList attendues{
      U("adb  pull \"/sdcard/VRKPocket/vrk_out.txt\" \"VarnokeCSv2Pocket.out\""),
      U("adb  shell rm -r /sdcard/VRKPocket/vrk_out.txt"),
      U("adb  -s R58M shell mv /sdcard/VRKPocket/vrk_out.txt /sdcard/VRKPocket/save/vrk_out.txt"),
      U("adb  shell mkdir /sdcard/VRKPocket"),
      U("adb  shell rm -r /sdcard/VRKPocket/photos/*"),
      U("adb  -s R58M push \"C:\\Varnoke\\photos\" \"/sdcard/VRKPocket/photos\""),
      U("adb version"),
      U("adb kill-server"),
  };
  EXPECT_EQ(adb.Commandes, attendues);
  // What the tool received: the same lines split into their arguments.
  const QStringList appels{
      U("[pull][/sdcard/VRKPocket/vrk_out.txt][VarnokeCSv2Pocket.out]"),
      U("[shell][rm][-r][/sdcard/VRKPocket/vrk_out.txt]"),
      U("[-s][R58M][shell][mv][/sdcard/VRKPocket/vrk_out.txt][/sdcard/VRKPocket/save/vrk_out.txt]"),
      U("[shell][mkdir][/sdcard/VRKPocket]"),
      U("[shell][rm][-r][/sdcard/VRKPocket/photos/*]"),
      U("[-s][R58M][push][C:\\Varnoke\\photos][/sdcard/VRKPocket/photos]"),
      U("[version]"),
      U("[kill-server]"),
  };
  EXPECT_EQ(fake.Appels(), appels);
}

// The order matters: clearing after the push would delete the photos just sent, and the server
// must stop last.
TEST(AdbSynchro, PhotosPushedWithClearingThenServerStopped) {
  FakeAdb fake;
  TADBSynchroVRKPocket adb;
  EXPECT_EQ(TADBSynchroVRKPocket::DossierPhotosTablette(), U("sdcard/VRKPocket/photos"));
  adb.EnvoyerPhotos(U("/opt/varnoke/photos"));
  EXPECT_EQ(adb.Commandes, (QStringList{U("adb  shell rm -r /sdcard/VRKPocket/photos/*"),
                                        U("adb  push \"/opt/varnoke/photos\" \"/sdcard/VRKPocket/photos\""),
                                        U("adb kill-server")}));
  // Three journal lines show that each recorded command reached the tool once.
  EXPECT_EQ(fake.Appels().size(), 3);
}

TEST(AdbSynchro, MissingToolSaysSoAndNothingRuns) {
  // The PATH now holds only an empty folder, so VerifierAdb must raise before the clearing or the
  // push.
  FakeAdb sansOutil(false);
  EXPECT_TRUE(TADBSynchro::CheminAdb().isEmpty());
  TADBSynchroVRKPocket adb;
  try {
    adb.EnvoyerPhotos(U("/opt/varnoke/photos"));
    ADD_FAILURE() << "a missing tool must stop the transfer";
  } catch (const Error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), U("le programme \"adb\" n'existe pas dans le dossier de l'apllication"));
  }
  // Commandes is not expected to be empty: ArreterServeur records its line before the attempt to
  // run it fails.
  EXPECT_FALSE(adb.Commandes.contains(U("adb  push \"/opt/varnoke/photos\" \"/sdcard/VRKPocket/photos\"")));
  // No script ran, so the journal does not exist and Appels gives an empty list.
  EXPECT_TRUE(sansOutil.Appels().isEmpty());
}

// A transfer that breaks half-way: the push cannot be run.
class PushRefuse : public TADBSynchroVRKPocket {
protected:
  // The real command runs first and the error comes after it, so the fake has already logged the
  // push when the caller sees the failure.
  void executer(const QString& ligne, QStringList* sortie) override {
    TADBSynchroVRKPocket::executer(ligne, sortie);
    if (ligne.contains(U(" push "))) throw Error(U("Impossible de lancer le process ") + ligne);
  }
};

TEST(AdbSynchro, ServerStoppedAfterAFailureToo) {
  FakeAdb fake;
  PushRefuse adb;
  EXPECT_THROW(adb.EnvoyerPhotos(U("/opt/varnoke/photos")), Error);
  // Stops the test here if nothing was logged, because last() needs a non-empty list.
  ASSERT_FALSE(fake.Appels().isEmpty());
  // The stop logged after the push shows that the catch block ran before the error went on to the
  // caller.
  EXPECT_EQ(fake.Appels().last(), U("[kill-server]"));
}

TEST(AdbSynchro, DeviceListAndState) {
  const QByteArray entete = "List of devices attached\n";
  struct Cas {
    QByteArray sortie;
    int etat;
    QString texte;
  };
  // In the last case nothing stands before the tab, so the line is skipped and the state is 0, as
  // with the heading alone.
  const QList<Cas> cas{
      {entete, 0, U("Aucune tablette connectée")},
      {entete + "R58M123\tdevice\n", 1, U("La tablette est connecté")},
      {entete + "R58M123\toffline\n", 2, U("La tablette est \"offline\"")},
      {entete + "R58M123\tdevice\nemulator-5554\tdevice\n", 3, U("Plusieurs tablettes sont connectées")},
      {entete + "\tdevice\n", 0, U("Aucune tablette connectée")},
  };
  FakeAdb fake;
  for (const Cas& c : cas) {
    // Writing the file anew replaces the previous case's answer.
    fake.Devices(c.sortie);
    // A new object for each case, so that Commandes holds just the one line compared below.
    TADBSynchro adb;
    const int etat = adb.GetEtat();
    EXPECT_EQ(etat, c.etat) << c.sortie.constData();
    EXPECT_EQ(TADBSynchro::EtatToStr(etat), c.texte);
    EXPECT_EQ(adb.Commandes, QStringList{U("adb devices")});
  }
  TADBSynchro adb;
  fake.Devices(entete + "R58M123\toffline\n");
  const QList<TDevice> devices = adb.GetDevices();
  ASSERT_EQ(devices.size(), 1);
  EXPECT_EQ(devices.first().Serial, U("R58M123"));
  EXPECT_TRUE(devices.first().Offline);
}

TEST(AdbSynchro, CapturedOutputKept) {
  FakeAdb fake;
  fake.Devices("List of devices attached\n");
  TADBSynchro adb;
  // With Capture off, Adb would pass no list to executer and Sortie would stay empty.
  adb.Capture = true;
  adb.Adb(U("devices"));
  EXPECT_TRUE(adb.Sortie.contains(U("List of devices attached")));
}

}  // namespace
