/*
 * Drives Demarrer with fake hooks and checks what it does and in which order. Each object created
 * leaves "+name" in a journal and "-name" once its last handle goes, mixed with plain entries for
 * effects such as "schema" or "boucle"; texts meant for the user go to a second list. A test sets
 * the public flags, calls demarrer() and then reads both lists, which are complete by then because
 * Demarrer keeps no object after it returns.
 */
#include "app/startup.h"
#include "platform/base/errors.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

// Records every creation and every destruction, and answers the questions.
class DemarrageEssai {
public:
  // The lambdas capture this and read the flags only when called, so a test may change them after
  // construction, but the object must not be copied or moved. ConnexionAbandonnee stays unset,
  // which Demarrer accepts for that hook.
  DemarrageEssai() {
    h.PlusieursInstances = [this] { return plusieurs; };
    h.PrendreVerrou = [this] { return verrouLibre ? objet("verrou") : nullptr; };
    h.MessageSysteme = [this](const QString& m, const QString& t) { messages << t + ": " + m; };
    h.Progression = [](const QString&) {};
    h.CreerReglages = [this] { return objet("reglages"); };
    h.AppliquerDebug = [this](bool d) { journal << QString("debug=%1").arg(d); };
    h.CreerJournalDiagnostic = [this] { return journalDiagnostic ? objet("journal") : nullptr; };
    h.SansVRKPrint = [this] { journal << "sans VRKPrint"; };
    h.ChoisirBase = [this](bool locale) {
      journal << (locale ? "choix locale" : "choix");
      return choix;
    };
    h.ConsultationChoisie = [this](bool seule, bool etats) {
      journal << QString("consultation seule=%1 etats=%2").arg(seule).arg(etats);
    };
    h.CreerServeur = [this] { return objet("TServeurRDM"); };
    h.ServeurConnecte = [this] { return connecte; };
    h.Reconnecter = [this] {
      journal << "reconnexion";
      if (panneReconnexion) throw Error("Serveur introuvable");
      // A reconnection succeeds only with a database chosen; panneReconnexion makes it raise
      // instead of answering false.
      return choix.Ok;
    };
    h.DemanderOuiNon = [this](const QString& q) {
      messages << q;
      return reponseOui;
    };
    h.MettreSchemaAJour = [this] {
      journal << "schema";
      return true;
    };
    h.CreerLogin = [this] { return objet("TDMLogin"); };
    h.LoginActif = [this] { return loginActif; };
    h.Identifier = [this] {
      journal << "identification";
      return loginAccepte;
    };
    for (const char* n : {"TEtabSelected", "TParameters", "LoadDatabaseSettings", "InitGlobal"})
      h.ModulesSession.push_back({n, [this, n] { return objet(n); }});
    for (const char* n : {"TDataModModule", "TDataModCalendrierAcces", "TCDMMonnaie", "TBourseDM", "TCDM2", "Tcdm",
                          "TLettresDM", "TDM", "TDateModuleScriptSQL", "TDataModEtat"})
      h.ModulesDonnees.push_back({n, [this, n] {
                                    // Throws in place of creating, so the failing module leaves no
                                    // "+" entry. Only the names of this list can be made to fail
                                    // through panneModule.
                                    if (QString(n) == panneModule) throw Error(QString("Échec de ") + n);
                                    return objet(n);
                                  }});
    h.ConnecterBaseEtats = [this] { journal << "ConnecterBaseEtats"; };
    h.CreerFenetrePrincipale = [this] { return objet("TFClientMain"); };
    h.CreerCalculSoldes = [this] { return objet("TCalculSoldes"); };
    h.CreerBIC = [this] { return objet("TBIC_DataModule"); };
    h.Boucle = [this] {
      journal << "boucle";
      return 0;
    };
    h.SignalerErreur = [this](const QString& m) { messages << "erreur: " + m; };
  }

  // Hands out a dummy int whose deleter writes the "-" entry when the last handle goes. The
  // deleter uses this, so the handles must not outlive the fixture.
  ObjetDemarrage objet(const QString& nom) {
    journal << "+" + nom;
    return std::shared_ptr<void>(new int(0), [this, nom](void* p) {
      journal << "-" + nom;
      delete static_cast<int*>(p);
    });
  }
  // Puts a program name at index 0, so demarrer({"old"}) makes "old" the first argument.
  int demarrer(QStringList arguments = {}) { return Demarrer(StartOptions::Parse(QStringList{"VarnokeCSv2"} + arguments), h); }
  bool cree(const QString& nom) const { return journal.contains("+" + nom); }

  HooksDemarrage h;
  QStringList journal, messages;
  // The defaults describe a start that succeeds: the lock is free, the server answers and no login
  // is enforced.
  bool plusieurs = false, verrouLibre = true, journalDiagnostic = false, connecte = true, reponseOui = false;
  bool loginActif = false, loginAccepte = true, panneReconnexion = false;
  QString panneModule;
  // Ok is false until a test fills this in, so a chooser reached with the default counts as
  // cancelled.
  ChoixBaseDemarrage choix;
};

}  // namespace

TEST(DemarrageTest, CreatesInOrderAndFreesInReverse) {
  DemarrageEssai d;
  d.journalDiagnostic = true;
  EXPECT_EQ(d.demarrer({"debug"}), 0);
  // The full trace up to the event loop. The plain entries matter too: "debug=1" must follow the
  // settings it applies to, and "schema" must fall between the server and the login module.
  const QStringList attendu = {
      "+verrou", "+reglages", "debug=1", "+journal", "+TServeurRDM", "schema", "+TDMLogin", "+TEtabSelected",
      "+TParameters", "+LoadDatabaseSettings", "+InitGlobal", "+TDataModModule", "+TDataModCalendrierAcces",
      "+TCDMMonnaie", "+TBourseDM", "+TCDM2", "+Tcdm", "+TLettresDM", "+TDM", "+TDateModuleScriptSQL", "+TDataModEtat",
      "ConnecterBaseEtats", "+TFClientMain", "+TCalculSoldes", "+TBIC_DataModule", "boucle"};
  ASSERT_GE(d.journal.size(), attendu.size());
  EXPECT_EQ(d.journal.mid(0, attendu.size()), attendu);
  // Freed in reverse, the lock last.
  QStringList liberes;
  // Takes everything written after "boucle", so an unexpected creation at that point would also
  // fail the comparison.
  for (const QString& l : d.journal.mid(attendu.size())) liberes << l;
  QStringList inverse;
  // Prepending builds the mirror image: "+verrou" comes first in attendu and ends as "-verrou",
  // last in inverse. Entries without '+' own nothing and are left out.
  for (const QString& l : attendu)
    if (l.startsWith('+')) inverse.prepend("-" + l.mid(1));
  EXPECT_EQ(liberes, inverse);
  EXPECT_TRUE(d.messages.isEmpty());
}

TEST(DemarrageTest, AnotherCopyRunningStopsBeforeAnything) {
  DemarrageEssai d;
  d.verrouLibre = false;
  EXPECT_EQ(d.demarrer(), 0);
  EXPECT_EQ(d.messages, QStringList{U("Attention !: VarnokeCS est déjà lancé ou en cours d'ouverture.")});
  EXPECT_FALSE(d.cree("reglages"));
}

TEST(DemarrageTest, SeveralCopiesAllowedTakeNoLock) {
  DemarrageEssai d;
  d.plusieurs = true;
  // The lock is made unavailable as well, so asking for it by mistake would end the start before
  // the main window.
  d.verrouLibre = false;
  EXPECT_EQ(d.demarrer(), 0);
  EXPECT_FALSE(d.cree("verrou"));
  EXPECT_TRUE(d.cree("TFClientMain"));
}

TEST(DemarrageTest, OldWithReportsOnlyLeavesTheReportsDatabaseClosed) {
  DemarrageEssai d;
  // In order: accepted, connection string, reports only. The last value gives the flags 0 and 1
  // expected below.
  d.choix = {true, "srv:/archives/cloture.gdb", true};
  EXPECT_EQ(d.demarrer({"old"}), 0);
  EXPECT_TRUE(d.journal.contains("consultation seule=0 etats=1"));
  // Skipped because of the "old" switch itself; the reports-only answer plays no part in that
  // condition.
  EXPECT_FALSE(d.journal.contains("ConnecterBaseEtats"));
  EXPECT_TRUE(d.cree("TFClientMain"));
  EXPECT_LT(d.journal.indexOf("choix"), d.journal.indexOf("+TServeurRDM")) << "the chooser comes before any connection";
}

// One way of ending early: preparer changes the fixture before the start, and the arguments
// exclude the program's name.
struct FinSilencieuse {
  const char* nom;
  QStringList arguments;
  std::function<void(DemarrageEssai&)> preparer;
};

class FinSilencieuseTest : public ::testing::TestWithParam<FinSilencieuse> {};

TEST_P(FinSilencieuseTest, EndsWithoutMainWindowOrMessage) {
  DemarrageEssai d;
  GetParam().preparer(d);
  EXPECT_EQ(d.demarrer(GetParam().arguments), 0);
  EXPECT_FALSE(d.cree("TFClientMain"));
  EXPECT_FALSE(d.journal.contains("boucle"));
  // Other texts may be present, such as the question about another database; only reported errors
  // are refused.
  for (const QString& m : d.messages) EXPECT_FALSE(m.startsWith("erreur")) << m.toStdString();
  // Whatever was created is freed.
  for (const QString& l : d.journal)
    if (l.startsWith('+')) {
      // Checks presence only; the order of freeing has its own test.
      EXPECT_TRUE(d.journal.contains("-" + l.mid(1))) << l.toStdString();
    }
}

// The two chooser cases leave choix untouched, so its Ok is false. In UnreachableYesThenCancelled
// the "yes" leads to the chooser, and the refusal ends the start before Reconnecter is called.
INSTANTIATE_TEST_SUITE_P(
    Cas, FinSilencieuseTest,
    ::testing::Values(
        FinSilencieuse{"ChooserCancelled", {"old"}, [](DemarrageEssai&) {}},
        FinSilencieuse{"UnreachableAndNo", {}, [](DemarrageEssai& d) { d.connecte = false; }},
        FinSilencieuse{"UnreachableYesThenCancelled", {}, [](DemarrageEssai& d) {
                         d.connecte = false;
                         d.reponseOui = true;
                       }},
        FinSilencieuse{"LoginCancelled", {}, [](DemarrageEssai& d) {
                         d.loginActif = true;
                         d.loginAccepte = false;
                       }}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(DemarrageTest, UnreachableThenAnotherDatabaseOpensTheMainWindow) {
  DemarrageEssai d;
  // Stays false even after the reconnection: Demarrer relies on the answer of Reconnecter and does
  // not ask ServeurConnecte again.
  d.connecte = false;
  d.reponseOui = true;
  d.choix = {true, "/home/ecole/copie.gdb", false};
  EXPECT_EQ(d.demarrer(), 0);
  EXPECT_EQ(d.messages, QStringList{QuestionAutreBase()});
  // "choix locale" proves that the chooser was asked for its local page; the "old" path would
  // write "choix".
  EXPECT_TRUE(d.journal.contains("choix locale"));
  EXPECT_TRUE(d.journal.contains("reconnexion"));
  EXPECT_TRUE(d.cree("TFClientMain"));
}

TEST(DemarrageTest, ARaisingStepIsReportedAndEndsWithAnErrorCode) {
  DemarrageEssai d;
  // Tcdm comes right after TCDM2 among the data modules, so the failure happens with several
  // objects already alive, and they must be freed.
  d.panneModule = "Tcdm";
  EXPECT_EQ(d.demarrer(), 1);
  EXPECT_EQ(d.messages, QStringList{U("erreur: Échec de Tcdm")});
  EXPECT_FALSE(d.cree("TFClientMain"));
  EXPECT_TRUE(d.journal.endsWith("-verrou"));
  EXPECT_TRUE(d.journal.contains("-TCDM2"));

  DemarrageEssai r;
  r.connecte = false;
  r.reponseOui = true;
  r.choix = {true, "/x.gdb", false};
  // The exception leaves from inside the condition that tests Reconnecter and must reach the same
  // catch as a failing module.
  r.panneReconnexion = true;
  EXPECT_EQ(r.demarrer(), 1);
  EXPECT_TRUE(r.messages.contains("erreur: Serveur introuvable"));
}
