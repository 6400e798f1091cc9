/*
 * Checks the password-prompt rules by running a scripted person against a clock the tests move by
 * hand. The fixture installs a hashed administrator code and empties the process-wide memory. A
 * test then queues answers, calls the cached prompt, advances the time and asks again. The number
 * of times the dialogue was shown tells a skipped question from an answered one, since both return
 * true. Settings, clock and memory are shared by the whole process, so each fixture test sets them
 * up and puts them back.
 */
#include "app/session/installation_settings.h"
#include "app/session/maintenance_test_support.h"
#include "app/session/mot_passe_memoire.h"
#include "app/session/password_hash.h"
#include "app/session/zyl_password.h"
#include "platform/base/clock.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <deque>

using namespace MotPasse;

namespace {

// Starting instant of both the fake clock and the memory, so expected times can be worked out from
// 10:00.
const DateTime Debut = DateTime::fromDateTime(2025, 1, 15, 10, 0, 0);

// A person at the dialog: each answer is a typed password, or nullopt for Annuler.
class Dialogue {
public:
  // Consumed from the front. Tests assign a whole new queue before a prompt, which also drops
  // answers left over from an earlier one.
  std::deque<std::optional<QString>> reponses;
  // Counts prompts shown, including one that cannot validate, because it goes up before
  // PeutValider is asked.
  int montre = 0;
  // The returned function holds this object's address, so the Dialogue must outlive it. Wrong
  // answers loop on to the next one, as a person retyping would. An exhausted queue counts as
  // Annuler and returns false.
  Prompt prompt() {
    return [this](const QString& attenduAppelant) {
      ++montre;
      const QString attendu = Attendu(attenduAppelant);
      if (!PeutValider(attendu)) return false;
      while (!reponses.empty()) {
        const auto r = reponses.front();
        reponses.pop_front();
        if (!r) return false;
        // Valider updates the memory even when it refuses, so each wrong answer in the queue has
        // an effect of its own.
        if (Valider(attendu, false, "", *r) == Resultat::Accepte) return true;
      }
      return false;
    };
  }
};

class MemoireTest : public ::testing::Test {
protected:
  void SetUp() override {
    ReglagesInstallation r;
    r.CodeAdministrateur = PasswordHash::Hash("ADMIN-7");
    InjecterReglagesInstallation(r);
    ReinitialiserEtat(Debut);
    // The clock reads the member at each call, so adding to maintenant moves time for the code
    // under test. The lambda holds the fixture's address, which is why TearDown must detach it
    // before the fixture is destroyed.
    SetClock([this] { return maintenant; });
  }
  void TearDown() override {
    SetClock(nullptr);
    InjecterReglagesInstallation(std::nullopt);
    ReinitialiserEtat(DateTime::now());
  }
  bool demander(const QString& attendu) { return DemanderMotPasseMemorise(attendu, dialogue.prompt()); }
  DateTime maintenant = Debut;
  Dialogue dialogue;
};

}  // namespace

TEST(ComparerMotPasseTest, OnlyLettersAToZIgnoreCase) {
  EXPECT_TRUE(ComparerMotPasse("Secret-1", "sECRET-1"));
  // é and É differ because accented letters are compared exactly. The next pair passes since only
  // l, v and e change case there.
  EXPECT_FALSE(ComparerMotPasse(U("élève"), U("Élève")));
  EXPECT_TRUE(ComparerMotPasse(U("élève"), U("éLèVE")));
  EXPECT_FALSE(ComparerMotPasse("abc", "abc "));
}

// One delay between two calls, and whether the second call must show the dialog.
struct Pas {
  const char* nom;
  int secondes;
  bool montre;
};

class FenetreTest : public MemoireTest, public ::testing::WithParamInterface<Pas> {};

TEST_P(FenetreTest, SecondCachedCallAfter) {
  dialogue.reponses = {QString("code")};
  ASSERT_TRUE(demander("code"));
  ASSERT_EQ(dialogue.montre, 1);
  maintenant = maintenant.addMs(GetParam().secondes * 1000LL);
  // An answer is ready in both cases, so the call returns true either way and only the count
  // separates them. After 419 seconds the question is skipped and the count stays at 1; at exactly
  // 420 the window is over and it becomes 2.
  dialogue.reponses = {QString("code")};
  EXPECT_TRUE(demander("code"));
  EXPECT_EQ(dialogue.montre, GetParam().montre ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Delays, FenetreTest,
                         ::testing::Values(Pas{"SixMinutes59", 6 * 60 + 59, false}, Pas{"SevenMinutes", 7 * 60, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// What is remembered is the password the prompt expected, not what was typed. The administrator
// code opens "fiche" and records "fiche", so the administrator's own prompt, asked with an empty
// text, stays unanswered.
TEST_F(MemoireTest, AdministratorCodeAcceptedForAnotherPasswordWhichIsThenRemembered) {
  dialogue.reponses = {QString("admin-7")};  // the code, in another case
  EXPECT_TRUE(demander("fiche"));
  EXPECT_TRUE(MotPasseMemorise("fiche"));
  EXPECT_FALSE(MotPasseMemorise(""));
  EXPECT_EQ(MotsPasseAcceptes(), QStringList{"fiche"});
}

TEST_F(MemoireTest, AdministratorCodeIsRememberedByItsHashNeverInClear) {
  dialogue.reponses = {QString("Admin-7")};
  EXPECT_TRUE(demander(""));
  ASSERT_EQ(MotsPasseAcceptes().size(), 1);
  EXPECT_TRUE(MotsPasseAcceptes()[0].startsWith("$argon2id$"));
  EXPECT_FALSE(MotsPasseAcceptes().join("").contains("ADMIN-7", Qt::CaseInsensitive));
  EXPECT_TRUE(MotPasseMemorise(""));
  // The hash typed as such is no code.
  EXPECT_EQ(Valider(Attendu(""), false, "", MotsPasseAcceptes()[0]), Resultat::Incorrect);
}

TEST_F(MemoireTest, AnotherLetterCaseIsAccepted) {
  dialogue.reponses = {QString("COMPTES")};
  EXPECT_TRUE(demander("comptes"));
}

TEST_F(MemoireTest, AWrongAnswerThenCancelForgets) {
  dialogue.reponses = {QString("code")};
  ASSERT_TRUE(demander("code"));
  // Eight minutes exceed the seven of the window, so the dialog really appears and the wrong
  // answer reaches Valider.
  maintenant = maintenant.addMs(8 * 60 * 1000LL);
  // The wrong answer removes the remembered entry, and the cancel that follows does not bring it
  // back.
  dialogue.reponses = {QString("faux"), std::nullopt};
  EXPECT_FALSE(demander("code"));
  EXPECT_FALSE(MotPasseMemorise("code"));
}

TEST_F(MemoireTest, ACancelledPromptLeavesTheWindowAsItWas) {
  dialogue.reponses = {QString("code")};
  ASSERT_TRUE(demander("code"));            // 10:00, remembered
  maintenant = maintenant.addMs(8 * 60 * 1000LL);
  dialogue.reponses = {std::nullopt};
  EXPECT_FALSE(demander("autre"));         // 10:08, cancelled: the window does not restart
  EXPECT_EQ(DerniereAcceptation("code"), Debut);
  maintenant = maintenant.addMs(60 * 1000LL);
  dialogue.reponses = {std::nullopt};
  EXPECT_FALSE(demander("code"));          // 10:09: asked again, not passed unasked
  // One showing each at 10:00, 10:08 and 10:09.
  EXPECT_EQ(dialogue.montre, 3);
  EXPECT_TRUE(MotPasseMemorise("code"));    // cancelling without Valider keeps the memory
}

// Each call comes 5 minutes after the last, inside the window, though the third is 15 minutes
// after the typing. Without the restart the call at 10:10 would show the dialog, whose queue is
// empty by then, and fail.
TEST_F(MemoireTest, ASkippedQuestionRestartsTheWindow) {
  dialogue.reponses = {QString("code")};
  ASSERT_TRUE(demander("code"));
  for (int i = 0; i < 3; ++i) {
    maintenant = maintenant.addMs(5 * 60 * 1000LL);
    EXPECT_TRUE(demander("code"));
  }
  EXPECT_EQ(dialogue.montre, 1);
  EXPECT_EQ(DerniereAcceptation("code"), maintenant);
}

TEST_F(MemoireTest, UserLineMustBeFilled) {
  // The empty user is reported although the password is right.
  EXPECT_EQ(Valider("code", true, "", "code"), Resultat::UtilisateurVide);
  EXPECT_EQ(Valider("code", true, "dupont", "code"), Resultat::Accepte);
  EXPECT_EQ(DerniereAcceptation("code"), maintenant);
}

TEST_F(MemoireTest, DuplicatesAreKeptAndOneIsRemovedPerValidation) {
  EXPECT_EQ(Valider("code", false, "", "code"), Resultat::Accepte);
  EXPECT_EQ(Valider("code", false, "", "code"), Resultat::Accepte);
  EXPECT_EQ(MotsPasseAcceptes(), (QStringList{"code"}));  // the second removed one first
  // Two copies are now in the list. The wrong answer takes one away and the other keeps the
  // password remembered, until OublierMotsPasse empties the list.
  MotsPasseAcceptes().append("code");
  EXPECT_EQ(Valider("code", false, "", "faux"), Resultat::Incorrect);
  EXPECT_TRUE(MotPasseMemorise("code"));
  OublierMotsPasse();
  EXPECT_FALSE(MotPasseMemorise("code"));
}

TEST_F(MemoireTest, NotConfiguredAdministratorCode) {
  InjecterReglagesInstallation(ReglagesInstallation{});
  EXPECT_FALSE(CodeAdministrateurConfigure());
  EXPECT_FALSE(PeutValider(Attendu("")));
  EXPECT_EQ(MessageNonConfigure(), U("Code administrateur non configuré sur ce poste : voir la documentation d'installation."));
  // Neither answer is tried: PeutValider is false, so the dialogue returns before reading the
  // queue.
  dialogue.reponses = {QString(""), QString("ADMIN-7")};
  EXPECT_FALSE(demander(""));
  EXPECT_EQ(Valider(Attendu(""), false, "", ""), Resultat::Incorrect);  // an empty text is no code
  // A caller's own password still works, without the administrator answer.
  EXPECT_TRUE(PeutValider(Attendu("fiche")));
  EXPECT_EQ(Valider("fiche", false, "", "ADMIN-7"), Resultat::Incorrect);
  EXPECT_EQ(Valider("fiche", false, "", "FICHE"), Resultat::Accepte);
}

// An installation code other than the administrator's (the wallet-access
// code) is expected through its hash, in any letter case.
TEST_F(MemoireTest, AnInstallationCodeIsCheckedThroughItsHash) {
  // The hash is passed as the expected text, and Valider checks the typed code against it instead
  // of comparing the two strings.
  const QString hash = PasswordHash::Hash("COMPTES-9");
  EXPECT_EQ(Valider(hash, true, "intendant", "comptes-9"), Resultat::Accepte);
  EXPECT_EQ(Valider(hash, true, "intendant", "comptes-8"), Resultat::Incorrect);
  EXPECT_EQ(Valider(hash, true, "intendant", hash), Resultat::Incorrect) << "the hash itself is no code";
  EXPECT_EQ(Valider(hash, true, "", "comptes-9"), Resultat::UtilisateurVide);
}

// One secret typed never opens what asks for another. The administrator
// typed his code at "Suppressions" at 10:00; at 10:08 someone types one
// secret at its own prompt; at 10:09 a prompt of the main menu is asked:
// "Suppressions" (the remembered administrator prompt, which "Badge porte
// clé" shares) or "Accès comptes" (the wallet-access code, asked each time).
enum class Secret { Administrateur, AccesComptes, Maintenance };
enum class Invite { Suppressions, AccesComptes };

// One row of the table: the secret typed at 10:08, the prompt asked at 10:09, and whether that
// prompt must be shown.
struct CasSecret {
  const char* nom;
  Secret tape;
  Invite demandee;
  bool montree;
};

// GoogleTest finds this by the type of its argument and prints the case name on failure instead of
// raw bytes.
void PrintTo(const CasSecret& c, std::ostream* os) { *os << c.nom; }

class SecretTest : public MemoireTest, public ::testing::WithParamInterface<CasSecret> {
protected:
  void SetUp() override {
    MemoireTest::SetUp();
    // Starts from the settings the base fixture injected, so the administrator hash stays in place
    // beside the added codes.
    ReglagesInstallation r = ReglagesInstallationCourants();
    r.CodeAccesComptes = PasswordHash::Hash("COMPTES-9");
    r.Constantes = constantesEssai();
    InjecterReglagesInstallation(r);
  }
  bool demanderInvite(Invite i) {
    // Goes straight to the dialogue without the cached variant, so this prompt is shown at each
    // call.
    if (i == Invite::AccesComptes) return dialogue.prompt()(ReglagesInstallationCourants().CodeAccesComptes);
    return demander("");
  }
};

TEST_P(SecretTest, OnlyThePromptOfTheTypedSecretIsSkipped) {
  const CasSecret& c = GetParam();
  dialogue.reponses = {QString("ADMIN-7")};
  ASSERT_TRUE(demander(""));  // "Suppressions", 10:00
  maintenant = maintenant.addMs(8 * 60 * 1000LL);
  switch (c.tape) {
    case Secret::Administrateur:  // at "Outils", which always asks
      dialogue.reponses = {QString("admin-7")};
      // Typed outside the cached variant, yet Valider still restarts the administrator window. At
      // 10:09 that window is one minute old and the prompt is skipped.
      ASSERT_TRUE(dialogue.prompt()(""));
      break;
    case Secret::AccesComptes:
      dialogue.reponses = {QString("comptes-9")};
      ASSERT_TRUE(demanderInvite(Invite::AccesComptes));
      break;
    case Secret::Maintenance:
      // Passes through neither the dialogue nor Valider, so the count does not move here.
      ASSERT_TRUE(TZylPassworddateTime::Verifier(TZylPassworddateTime::Calculer30()));
      break;
  }
  maintenant = maintenant.addMs(60 * 1000LL);
  // The cases have shown different numbers of prompts by now, two or one, so only the difference
  // is compared.
  const int avant = dialogue.montre;
  dialogue.reponses = {std::nullopt};  // a shown prompt is cancelled
  // A shown prompt is cancelled and returns false, so true can only come from a skipped question.
  EXPECT_EQ(demanderInvite(c.demandee), !c.montree);
  EXPECT_EQ(dialogue.montre - avant, c.montree ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Secrets, SecretTest,
    ::testing::Values(CasSecret{"AdministratorThenSuppressions", Secret::Administrateur, Invite::Suppressions, false},
                      CasSecret{"AdministratorThenWalletAccess", Secret::Administrateur, Invite::AccesComptes, true},
                      CasSecret{"WalletCodeThenSuppressions", Secret::AccesComptes, Invite::Suppressions, true},
                      CasSecret{"WalletCodeThenWalletAccess", Secret::AccesComptes, Invite::AccesComptes, true},
                      CasSecret{"MaintenancePassThenSuppressions", Secret::Maintenance, Invite::Suppressions, true},
                      CasSecret{"MaintenancePassThenWalletAccess", Secret::Maintenance, Invite::AccesComptes, true}),
    [](const auto& info) { return std::string(info.param.nom); });
