/*
 * Checks the login module against a school database: the coding of rights, the settings read at
 * start-up, the login check, the rights a profile gives, and the maintenance passes of the login
 * dialog. A test first changes rows or columns with exec, then builds the module, then asks it
 * questions; the order matters because the settings are read by the constructor and the profile at
 * login. The dialog tests at the end add a fixed clock and injected installation settings, since
 * their passes depend on both. The clock, the settings, the login dialog and DMLogin are shared by
 * the whole process, so each test or fixture that sets one puts it back.
 */
#include "app/session/dm_login.h"
#include "app/session/droits_actions.h"
#include "app/session/password_hash.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// Arguments follow the order of the TDroits fields: view, add, delete, modify. Tout and Aucun are
// derived from them, so an expected value cannot contradict itself: droits(true, false, true,
// false) has both of them false.
TDroits droits(bool v, bool a, bool s, bool m) {
  TDroits d{v, a, s, m, v && a && s && m, !v && !a && !s && !m};
  return d;
}
const TDroits Tous = droits(true, true, true, true);
const TDroits Aucun = droits(false, false, false, false);
const TDroits VoirSeul = droits(true, false, false, false);

// Spells out the six flags so that a failed comparison shows which one differs: VoirSeul gives "V1
// A0 S0 M0 T0 X0" and Tous gives "V1 A1 S1 M1 T1 X0".
std::string texte(const TDroits& d) {
  return std::string("V") + (d.Visualiser ? "1" : "0") + " A" + (d.Ajouter ? "1" : "0") + " S" +
         (d.Supprimer ? "1" : "0") + " M" + (d.Modifier ? "1" : "0") + " T" + (d.Tout ? "1" : "0") + " X" +
         (d.Aucun ? "1" : "0");
}

}  // namespace

// ---------------------------------------------------------------- coding

struct DecodeCase {
  int valeur;
  TDroits attendu;
};

class DecoderDroitsTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecoderDroitsTest, EachDigitCountsOnlyWhenExactlyOne) {
  EXPECT_EQ(texte(TDMLogin::DecoderDroits(GetParam().valeur)), texte(GetParam().attendu)) << GetParam().valeur;
}

// Units are view, tens add, hundreds modify and thousands delete, so the digits do not follow the
// field order of TDroits. A digit other than 1 grants nothing and does not spoil its neighbours:
// 12 has units 2 (no view) and tens 1 (add).
INSTANTIATE_TEST_SUITE_P(Values, DecoderDroitsTest,
                         ::testing::Values(DecodeCase{0, Aucun}, DecodeCase{1, VoirSeul},
                                           DecodeCase{11, droits(true, true, false, false)},
                                           DecodeCase{21, VoirSeul},  // tens digit 2 is not 1
                                           DecodeCase{12, droits(false, true, false, false)},
                                           DecodeCase{1000, droits(false, false, true, false)},
                                           DecodeCase{1111, Tous}, DecodeCase{2, Aucun},
                                           DecodeCase{100, droits(false, false, false, true)}));

TEST(CoderDroitsTest, EveryCombinationRoundTrips) {
  for (int bits = 0; bits < 16; ++bits) {
    // Bit 2 is delete and bit 3 is modify, while in the code delete is worth 1000 and modify 100:
    // bits = 9 (view and modify) must code to 101, and bits = 5 (view and delete) to 1001. A round
    // trip alone would not notice the two digits swapped on both sides, hence the two fixed values
    // after the loop.
    const TDroits d = droits(bits & 1, bits & 2, bits & 4, bits & 8);
    const int code = TDMLogin::CoderDroits(d);
    EXPECT_EQ(texte(TDMLogin::DecoderDroits(code)), texte(d)) << code;
  }
  EXPECT_EQ(TDMLogin::CoderDroits(droits(true, false, false, true)), 101);  // modify is the hundreds
  EXPECT_EQ(TDMLogin::CoderDroits(droits(false, false, true, false)), 1000);
}

// ---------------------------------------------------------------- the module on the school

class LoginTest : public EcoleConnecteeTest {
protected:
  void TearDown() override {
    // The module goes first, so that its datasets do not outlive what the base fixture takes down.
    login.reset();
    EcoleConnecteeTest::TearDown();
  }
  // Builds a new module on every call and destroys the one before, so a reference from an earlier
  // call is dead afterwards. Changes to PARAMETRES_GENERAUX or USERS meant to affect the settings
  // must be made before the call.
  TDMLogin& module() {
    login = std::make_unique<TDMLogin>();
    return *login;
  }
  // Reads the table directly, because the module's own CDSUser gives PASS as Null.
  QString storedPass(const QString& user) { return scalar("select PASS from USERS where LOGIN = ?", {user}).toString(); }

  std::unique_ptr<TDMLogin> login;
};

TEST_F(LoginTest, SchoolSettingsEnforceLogins) {
  TDMLogin& m = module();
  EXPECT_TRUE(m.LoginsActifs());
  EXPECT_TRUE(m.LoginActif());
  EXPECT_FALSE(m.ModeNonLoggeAutorise());
  EXPECT_EQ(m.ProfilNonLogge(), Ecole::Profil::VieScolaire);
  EXPECT_FALSE(m.ParametresIllisibles());
}

TEST_F(LoginTest, LoginsOnButNoUserHoldsAProfileOpensWithoutDialog) {
  // The setting still asks for logins, but with no user holding a profile nobody could get in; the
  // module then counts logins as off and grants everything.
  exec("update USERS set PROFIL = null");
  TDMLogin& m = module();
  int shown = 0;
  TDMLogin::SetLoginDialog([&](TDMLogin&) { ++shown; return false; });
  EXPECT_FALSE(m.LoginsActifs());
  EXPECT_TRUE(m.Identifier());
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(texte(m.GetDroitsDomaine(1)), texte(Tous));
  EXPECT_TRUE(m.GetDroitFonction(0));
  // The registered dialog outlives the module and captures a local counter by reference, so it has
  // to be removed before the test returns.
  TDMLogin::SetLoginDialog(nullptr);
}

TEST_F(LoginTest, UnreadableSettingsRequireTheDialog) {
  // Renaming the column makes the read of the settings fail. A failed read must not look like
  // logins switched off, which would grant every right.
  exec("alter table PARAMETRES_GENERAUX alter column USE_LOGIN to USE_LOGIN_ILLISIBLE");
  TDMLogin& m = module();
  EXPECT_TRUE(m.LoginsActifs());
  EXPECT_TRUE(m.ParametresIllisibles());
  EXPECT_EQ(TDMLogin::MessageParametresIllisibles(), U("Paramètres de connexion illisibles : identification obligatoire"));
  int shown = 0;
  TDMLogin::SetLoginDialog([&](TDMLogin&) { ++shown; return false; });
  // The answer of the dialog is the answer of Identifier: closed without OK, nobody is let in.
  EXPECT_FALSE(m.Identifier());
  EXPECT_EQ(shown, 1);
  TDMLogin::SetLoginDialog(nullptr);
  // Nobody identified: no right at all, except past the known domains.
  EXPECT_EQ(texte(m.GetDroitsDomaine(0)), texte(Aucun));
  EXPECT_EQ(texte(m.GetDroitsDomaine(1)), texte(Aucun));
  EXPECT_FALSE(m.GetDroitFonction(6));
  EXPECT_TRUE(m.AucunDroitSuppression());
  EXPECT_THROW(m.ExigerDroitDomaine(1), Error);
  EXPECT_EQ(texte(m.GetDroitsDomaine(11)), texte(Tous));
}

TEST_F(LoginTest, ACountThatFailsAlsoRequiresTheDialog) {
  // Here the settings themselves are readable and it is the count of users with a profile that
  // fails. A failure is not a count of zero: zero turns logins off, a failure enforces them.
  exec("alter table USERS alter column PROFIL to PROFIL_ILLISIBLE");
  TDMLogin& m = module();
  EXPECT_TRUE(m.LoginsActifs());
  EXPECT_TRUE(m.ParametresIllisibles());
}

TEST_F(LoginTest, NotLoggedProfileNamingADeletedProfileIsZero) {
  // Profile 9 exists while the setting is made to name it and is gone when the module is built.
  // ProfilNonLogge then answers 0, and the empty login is refused even though the mode without
  // login is allowed.
  exec("insert into PROFIL (ID, DESIGNATION, TOUT) values (9, 'Ancien', 1111)");
  exec("update PARAMETRES_GENERAUX set LOGIN_UNLOGGED_ALLOWED = 1, LOGIN_UNLOGGED_PROFIL = 9, "
       "LOGIN_DISPLAY_COMBO = 1, LOGIN_ACCESPORTES = 1");
  exec("delete from PROFIL where ID = 9");
  TDMLogin& m = module();
  EXPECT_TRUE(m.ModeNonLoggeAutorise());
  EXPECT_EQ(m.ProfilNonLogge(), 0);
  EXPECT_TRUE(m.AfficherListeLogins());
  EXPECT_TRUE(m.GererAccesPortes());
  // An empty login then looks for a user named "": there is none.
  try {
    m.VerifierLogin("", "");
    FAIL() << "accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "Login incorrect");
  }
}

// ---------------------------------------------------------------- VerifierLogin

struct LoginCase {
  const char* nom;
  const char* login;
  const char* motPasse;
  const char* erreur;  // nullptr: accepted
  // The ID expected in the loaded profile; not read when the login is refused.
  int profil;
};

class VerifierLoginTest : public LoginTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(VerifierLoginTest, ChecksLoginAndPassword) {
  exec("insert into USERS (LOGIN, PASS, PROFIL) values ('sans.passe', null, 3)");
  // The doubled apostrophe is SQL quoting; the stored login is d'artagnan, with one.
  exec("insert into USERS (LOGIN, PASS, PROFIL) values ('d''artagnan', 'mousquetaire', 2)");
  exec("update PARAMETRES_GENERAUX set LOGIN_UNLOGGED_ALLOWED = 1");
  TDMLogin& m = module();
  const LoginCase& c = GetParam();
  if (c.erreur) {
    try {
      m.VerifierLogin(U(c.login), U(c.motPasse));
      FAIL() << "accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U(c.erreur));
    }
    // A refused login leaves the module as it was built: no profile loaded, no current login.
    EXPECT_FALSE(m.CDSUser.Active());
    EXPECT_EQ(m.LoginCourant(), "");
  } else {
    m.VerifierLogin(U(c.login), U(c.motPasse));
    EXPECT_EQ(m.LoginCourant(), U(c.login));
    ASSERT_TRUE(m.CDSUser.Active());
    EXPECT_EQ(m.CDSUser.FieldByName("ID").AsInteger(), c.profil);
    // Neither the password nor its hash reaches the dataset the rest of the program can read.
    EXPECT_TRUE(m.CDSUser.FieldByName("PASS").IsNull());
  }
}

// The password is compared exactly: case counts, and a single space is not the empty password that
// a NULL PASS accepts. A user without a profile is refused as an unknown login, before the
// password matters. An apostrophe in a login is plain text to look up, whether it belongs to a
// user or not. The empty login names no user and loads the profile of the mode without login, 3 in
// the school's settings.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifierLoginTest,
    ::testing::Values(LoginCase{"Unknown", "inconnu", "admin", "Login incorrect", 0},
                      LoginCase{"WrongPassword", "admin", "admin2", "Mot de passe incorrect", 0},
                      LoginCase{"PasswordInAnotherCase", "intendant", "compta2024", "Mot de passe incorrect", 0},
                      LoginCase{"UserWithoutProfile", "stagiaire", "", "Login incorrect", 0},
                      LoginCase{"NullPassEmptyPassword", "sans.passe", "", nullptr, 3},
                      LoginCase{"NullPassOtherPassword", "sans.passe", " ", "Mot de passe incorrect", 0},
                      LoginCase{"Apostrophe", "d'artagnan", "mousquetaire", nullptr, 2},
                      LoginCase{"ApostropheInjection", "x' or '1'='1", "", "Login incorrect", 0},
                      LoginCase{"NotLoggedProfile", "", "", nullptr, 3},
                      LoginCase{"Good", "intendant", "Compta2024", nullptr, 2}),
    [](const auto& info) { return std::string(info.param.nom); });

// A clear password is compared as text and, once accepted, replaced in USERS by its argon2id hash;
// from then on the stored value is verified as a hash. Typing the stored string itself must fail,
// which it would not if hashes were still compared as text.
TEST_F(LoginTest, AClearTextPasswordBecomesAHashAtItsFirstLogin) {
  ASSERT_EQ(storedPass("cpe"), "vie.scolaire");
  module().VerifierLogin("cpe", "vie.scolaire");
  const QString stored = storedPass("cpe");
  EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
  EXPECT_TRUE(PasswordHash::Verify(stored, "vie.scolaire"));
  // The hash now answers: the same password again, a wrong one refused.
  TDMLogin& m = module();
  EXPECT_NO_THROW(m.VerifierLogin("cpe", "vie.scolaire"));
  EXPECT_EQ(storedPass("cpe"), stored);  // not rewritten again
  try {
    m.VerifierLogin("cpe", "Vie.scolaire");
    FAIL() << "accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "Mot de passe incorrect");
  }
  EXPECT_THROW(m.VerifierLogin("cpe", stored), Error);  // the hash itself is no password
}

TEST_F(LoginTest, AFailedRewriteStillLetsTheUserIn) {
  exec("create exception E_USERS_FIGE 'USERS en lecture seule'");
  // The trigger makes every update of USERS fail, and so the rewrite of the password as a hash.
  // That rewrite is secondary to the login: the user gets in and the row keeps its clear text.
  exec("create trigger USERS_FIGE for USERS before update as begin exception E_USERS_FIGE; end");
  TDMLogin& m = module();
  EXPECT_NO_THROW(m.VerifierLogin("admin", "admin"));
  EXPECT_EQ(m.LoginCourant(), "admin");
  EXPECT_EQ(storedPass("admin"), "admin");
}

// ---------------------------------------------------------------- rights on profile rows

struct RightsCase {
  const char* nom;
  int tout;
  int encaissement;  // domain 1
  // The domain asked for: 0 is the column TOUT itself, 1 ENCAISSEMENT, 8 GROUPE, 10 BADGES, and 11
  // has no column.
  quint8 domaine;
  TDroits attendu;
};

class RightsTest : public LoginTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(RightsTest, DomainRightsOfTheIntendanceProfile) {
  const RightsCase& c = GetParam();
  // Row 2 is the profile of the user intendant. It is changed before the login, which is when the
  // module loads it.
  exec("update PROFIL set TOUT = ?, ENCAISSEMENT = ? where ID = 2", {c.tout, c.encaissement});
  TDMLogin& m = module();
  m.VerifierLogin("intendant", "Compta2024");
  EXPECT_EQ(texte(m.GetDroitsDomaine(c.domaine)), texte(c.attendu));
}

// The rights of a domain are those of TOUT joined with those of its own column: TOUT 1 (view) and
// ENCAISSEMENT 1000 (delete) give view and delete. With TOUT 0 the column stands alone, and 12
// gives add without view. A number past the last domain has no column to restrict it and gets
// every right.
INSTANTIATE_TEST_SUITE_P(
    Cases, RightsTest,
    ::testing::Values(
        RightsCase{"ToutAllDomainNothing", 1111, 0, 1, Tous},
        RightsCase{"ToutAllOtherDomain", 1111, 0, 8, Tous},
        RightsCase{"ToutViewAddsViewToNothing", 1, 0, 1, VoirSeul},
        RightsCase{"ToutViewOredWithDelete", 1, 1000, 1, droits(true, false, true, false)},
        RightsCase{"DomainAloneAddOnly", 0, 12, 1, droits(false, true, false, false)},
        RightsCase{"DomainTwentyOneViewOnly", 0, 21, 1, VoirSeul},
        RightsCase{"ToutColumnIsDomainZero", 11, 0, 0, droits(true, true, false, false)},
        // Fixture row: GROUPE 0, BADGES 1.
        RightsCase{"FixtureGroupeNothing", 0, 0, 8, Aucun},
        RightsCase{"FixtureBadgesView", 0, 0, 10, VoirSeul},
        RightsCase{"BeyondTheDomainsAll", 0, 0, 11, Tous}),
    [](const auto& info) { return std::string(info.param.nom); });

// "Tout" with some of its rights adds them to every domain; the functions
// stay those the profiles' window ticks (it shows their boxes then): only
// "Tout" with its four rights, the administrator's, grants them all.
TEST_F(LoginTest, ToutViewAloneGivesViewEverywhereAndTheFunctionsTicked) {
  // Each other column is set to 0, so a view right can come from TOUT alone, and a granted
  // function from its own column alone: RESTAURATION, which is function 1.
  exec("update PROFIL set TOUT = 1, ENCAISSEMENT = 0, RO = 0, FICHE_INDIV = 0, DIVISION = 0, REGIME = 0, "
       "BOURSES = 0, BADGES_JETABLES = 0, GROUPE = 0, ACCESPORTES = 0, BADGES = 0, SAUVEGARDE = 0, "
       "RESTAURATION = 1, CLOTURE = 0, OUTILS = 0, PARAM_GENERAUX = 0, IMPORT = 0, PASSAGESMANUELS = 0 where ID = 3");
  TDMLogin& m = module();
  m.VerifierLogin("cpe", "vie.scolaire");
  for (quint8 d = 0; d <= 10; ++d) EXPECT_EQ(texte(m.GetDroitsDomaine(d)), texte(VoirSeul)) << int(d);
  for (quint8 f = 0; f <= 6; ++f) EXPECT_EQ(m.GetDroitFonction(f), f == 1) << int(f);
  // Each value lacks one or two of the four rights: 11 has no modify or delete, 111 no delete,
  // 1011 no modify. None of them may grant function 0, whose column is 0.
  for (const int tout : {11, 111, 1011}) {
    exec("update PROFIL set TOUT = ? where ID = 3", {tout});
    // A fresh module is needed to see the new TOUT, as m keeps the profile it loaded at its login.
    TDMLogin autre;
    autre.VerifierLogin("cpe", "vie.scolaire");
    EXPECT_FALSE(autre.GetDroitFonction(0)) << tout;
    EXPECT_TRUE(autre.GetDroitFonction(1)) << tout;
  }
  {
    exec("update PROFIL set TOUT = 1111 where ID = 3");
    TDMLogin administrateur;
    administrateur.VerifierLogin("cpe", "vie.scolaire");
    for (quint8 f = 0; f <= 6; ++f) EXPECT_TRUE(administrateur.GetDroitFonction(f)) << int(f);
  }
  // The row now holds TOUT 1111, but m still answers from its copy with TOUT 1: view in every
  // domain and delete in none.
  EXPECT_TRUE(m.AucunDroitSuppression());
  EXPECT_FALSE(m.AucunDroitDomaine(4));
  EXPECT_NO_THROW(m.ExigerDroitDomaine(1));
  EXPECT_FALSE(m.PeutGererLogins());
}

TEST_F(LoginTest, FunctionRightsReadTheirColumns) {
  TDMLogin& m = module();
  m.VerifierLogin("intendant", "Compta2024");  // SAUVEGARDE 1, RESTAURATION 0, CLOTURE 1, OUTILS 0 ...
  EXPECT_TRUE(m.GetDroitFonction(0));
  EXPECT_FALSE(m.GetDroitFonction(1));
  EXPECT_TRUE(m.GetDroitFonction(2));
  EXPECT_FALSE(m.GetDroitFonction(3));
  EXPECT_FALSE(m.GetDroitFonction(4));
  EXPECT_FALSE(m.GetDroitFonction(5));
  EXPECT_TRUE(m.GetDroitFonction(6));
  // Function 7 has no column, the last being 6, and is granted like a domain past the last.
  EXPECT_TRUE(m.GetDroitFonction(7));
  // The right to delete in a single domain is enough to make this false.
  EXPECT_FALSE(m.AucunDroitSuppression());  // encaissement 1111
  EXPECT_FALSE(m.PeutGererLogins());
}

// A function refused in an action: the manual passages say so in their
// own words, the other functions with the module's refusal.
TEST_F(LoginTest, ARefusedFunctionRaisesItsMessageAndNoModuleGrantsIt) {
  TDMLogin& m = module();
  m.VerifierLogin("cpe", "vie.scolaire");  // every function column 0
  // ExigerDroitFonction and FonctionAccordee ask the module behind the global pointer, so it has
  // to point at this one. It is cleared again below, before the fixture destroys the module.
  DMLogin = &m;
  // Gives the message of the refusal, or a null string when nothing was raised.
  const auto refus = [](quint8 fonction) {
    try {
      ExigerDroitFonction(fonction);
    } catch (const Error& e) {
      return e.message();
    }
    return QString();
  };
  EXPECT_FALSE(FonctionAccordee(FonctionPassagesManuels));
  EXPECT_EQ(refus(FonctionPassagesManuels), U("Vous n'avez pas l'autorisation d'accéder aux passages manuels"));
  EXPECT_EQ(refus(0), U("Vous n'avez pas accés à cette fonction"));
  DMLogin = nullptr;
  EXPECT_EQ(refus(FonctionPassagesManuels), QString()) << "no logins module: every right granted";
}

TEST_F(LoginTest, AdministratorManagesLogins) {
  TDMLogin& m = module();
  m.VerifierLogin("admin", "admin");
  // Managing logins takes more than full rights in one domain: the intendant, with ENCAISSEMENT
  // 1111, is refused it in the test of the function columns.
  EXPECT_TRUE(m.PeutGererLogins());
  EXPECT_EQ(texte(m.GetDroitsDomaine(9)), texte(Tous));
}

TEST_F(LoginTest, AProfileWithoutTheDomainColumnGetsToutsRights) {
  // GROUPE is domain 8. A missing domain column adds nothing of its own and raises nothing, so
  // what remains is TOUT: 11, view and add.
  exec("alter table PROFIL drop GROUPE");
  exec("update PROFIL set TOUT = 11 where ID = 3");
  TDMLogin& m = module();
  m.VerifierLogin("cpe", "vie.scolaire");
  EXPECT_EQ(texte(m.GetDroitsDomaine(8)), texte(droits(true, true, false, false)));
}

TEST_F(LoginTest, AProfileWithoutManualPassagesMayRunThem) {
  // A missing column for function 6 counts as granted, unlike a column holding 0. Function 0 still
  // has its column at 0 and stays refused, so the grant comes from the absence and not from the
  // profile.
  exec("alter table PROFIL drop PASSAGESMANUELS");
  TDMLogin& m = module();
  m.VerifierLogin("cpe", "vie.scolaire");  // tout 0, every function column 0
  EXPECT_TRUE(m.GetDroitFonction(6));
  EXPECT_FALSE(m.GetDroitFonction(0));
}

TEST_F(LoginTest, LoginsOffGrantEverything) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  TDMLogin& m = module();
  EXPECT_FALSE(m.LoginsActifs());
  // Tells logins switched off from settings that could not be read; the two lead to opposite
  // rights.
  EXPECT_FALSE(m.ParametresIllisibles());
  for (quint8 d = 0; d <= 12; ++d) EXPECT_EQ(texte(m.GetDroitsDomaine(d)), texte(Tous)) << int(d);
  for (quint8 f = 0; f <= 7; ++f) EXPECT_TRUE(m.GetDroitFonction(f));
  EXPECT_FALSE(m.AucunDroitDomaine(1));
  EXPECT_FALSE(m.AucunDroitSuppression());
}

TEST_F(LoginTest, AnOverrideRunGrantsEverythingAndKeepsNoLogin) {
  TDMLogin& m = module();
  m.VerifierLogin("cpe", "vie.scolaire");
  // Opened over an existing login, the override forgets that login and ignores its profile.
  // LoginActif turns false because it combines the setting with the override flag.
  m.OuvrirSessionDerogatoire();
  EXPECT_TRUE(m.SessionDerogatoire());
  EXPECT_FALSE(m.LoginActif());
  EXPECT_EQ(m.LoginCourant(), "");
  EXPECT_EQ(texte(m.GetDroitsDomaine(1)), texte(Tous));
}

TEST_F(LoginTest, NewProfileIdsComeFromTheGenerator) {
  TDMLogin& m = module();
  const int a = m.NouvelIdProfil();
  EXPECT_EQ(a, 4);  // the fixture set the generator to 3
  // Each call advances the generator, even though no PROFIL row was inserted in between: 4, then
  // 5.
  EXPECT_EQ(m.NouvelIdProfil(), a + 1);
}

// ---------------------------------------------------------------- the dialog's Valider

#include "app/session/installation_settings.h"
#include "app/session/maintenance_test_support.h"
#include "app/session/zyl_password.h"
#include "foundation/common/user_settings.h"
#include "platform/base/clock.h"

namespace {

// The date-time pass is computed from the current time, so the clock is held here for the test and
// the module to agree on it.
const DateTime Midi = DateTime::fromDateTime(2025, 1, 15, 12, 13, 30);

// How ValiderConnexion is expected to end: an override run, an ordinary login, or a raised error.
enum class Issue { Derogatoire, Connecte, Refuse };

struct ValiderCase {
  const char* nom;
  // Whether the maintenance constants are set while the module runs; the test computes the passes
  // with them in either case.
  bool constantes;
  QString login;
  // The password, from the challenge computed for the login when
  // `defiDuLogin`, else the date-time pass when `passHoraire`, else as is.
  QString motPasse;
  bool defiDuLogin;
  bool passHoraire;
  Issue issue;
  // Compared for refusals; an accepted case leaves it empty.
  const char* message;
};

class MaintenanceLoginTest : public LoginTest {
protected:
  void SetUp() override {
    LoginTest::SetUp();
    SetClock([] { return Midi; });
  }
  void TearDown() override {
    // The clock and the injected settings belong to the process and would otherwise carry over
    // into the next test.
    SetClock(nullptr);
    InjecterReglagesInstallation(std::nullopt);
    LoginTest::TearDown();
  }
  // With false, settings without constants are injected, which is the unconfigured scheme; the
  // result does not then depend on the machine running the test.
  static void configurer(bool constantes) {
    ReglagesInstallation r;
    if (constantes) r.Constantes = constantesEssai();
    InjecterReglagesInstallation(r);
  }
};

class ValiderConnexionTest : public MaintenanceLoginTest, public ::testing::WithParamInterface<ValiderCase> {};

}  // namespace

TEST_P(ValiderConnexionTest, OverridesComeBeforeTheLogin) {
  const ValiderCase& c = GetParam();
  // The passes can be computed only with the constants set, so they are set here for every case
  // and then put to what the case asks for. A case without constants thus types the very pass that
  // would be right with them.
  configurer(true);
  QString motPasse = c.motPasse;
  if (c.defiDuLogin) motPasse = TZylPassword::Calculer(c.login.toInt());
  if (c.passHoraire) motPasse = TZylPassworddateTime::Calculer2(Midi);
  // An empty computed pass would let the refusal cases succeed without testing anything.
  ASSERT_FALSE((c.defiDuLogin || c.passHoraire) && motPasse.isEmpty());
  configurer(c.constantes);
  TDMLogin& m = module();
  try {
    m.ValiderConnexion(c.login, motPasse);
    // Reached when nothing was raised, so a case expecting a refusal fails here.
    EXPECT_NE(c.issue, Issue::Refuse) << "accepted";
  } catch (const Error& e) {
    EXPECT_EQ(c.issue, Issue::Refuse) << e.message().toStdString();
    EXPECT_EQ(e.message(), U(c.message));
  }
  EXPECT_EQ(m.SessionDerogatoire(), c.issue == Issue::Derogatoire);
  if (c.issue == Issue::Derogatoire) {
    EXPECT_FALSE(m.LoginActif());
    EXPECT_EQ(m.LoginCourant(), "");
  }
  if (c.issue == Issue::Connecte) {
    EXPECT_EQ(m.LoginCourant(), c.login);
  }
}

// The date-time pass works whatever the login, here cpe without its password. When a maintenance
// pass does not apply, the text typed is treated as an ordinary password, so the message depends
// on the login: cpe exists and gets "Mot de passe incorrect", 48213 is no user and gets "Login
// incorrect".
INSTANTIATE_TEST_SUITE_P(
    Cases, ValiderConnexionTest,
    ::testing::Values(
        ValiderCase{"DateTimePassOpensAnOverride", true, "cpe", "", false, true, Issue::Derogatoire, ""},
        // A code the program never showed opens nothing, even with its pass.
        ValiderCase{"NumericLoginWithItsChallenge", true, "48213", "", true, false, Issue::Refuse, "Login incorrect"},
        ValiderCase{"NonNumericLoginSkipsTheChallenge", true, "12a", "", false, false, Issue::Refuse, "Login incorrect"},
        ValiderCase{"NumericLoginWrongPass", true, "48213", "123", false, false, Issue::Refuse, "Login incorrect"},
        ValiderCase{"NoConstantsNoOverride", false, "cpe", "", false, true, Issue::Refuse, "Mot de passe incorrect"},
        ValiderCase{"NoConstantsNoChallenge", false, "48213", "", true, false, Issue::Refuse, "Login incorrect"},
        ValiderCase{"PlainLogin", true, "cpe", "vie.scolaire", false, false, Issue::Connecte, ""},
        ValiderCase{"PlainLoginWrongPass", true, "cpe", "Vie.scolaire", false, false, Issue::Refuse,
                    "Mot de passe incorrect"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ValiderConnexionTest, NonNumericLoginIsNeverTriedAsAChallenge) {
  // The pass of the shown code typed with the code and a letter: the
  // challenge is not even tried, the login check refuses it.
  configurer(true);
  TDMLogin& m = module();
  const int code = m.MontrerCodeDefi();
  EXPECT_THROW(m.ValiderConnexion(QString::number(code) + "a", TZylPassword::Calculer(code)), Error);
  EXPECT_FALSE(m.SessionDerogatoire());
  // The refused attempt did not use up the code: typed exactly, it still opens the override.
  EXPECT_NO_THROW(m.ValiderConnexion(QString::number(code), TZylPassword::Calculer(code)));
  EXPECT_TRUE(m.SessionDerogatoire());
}

// The challenge at the login: only the code this dialog showed, while it is
// fresh, once. Refusals fall through to the login check ("9" is no user).
struct DefiCase {
  const char* nom;
  const char* login;     // empty: the code shown
  const char* motPasse;  // empty: the pass of the login's code
  // Added to the fixed time at which the code is shown.
  int secondesApres;     // between showing the code and typing it
  bool dejaUtilise;      // the code already opened a run
  bool accepte;
};

class DefiConnexionCasTest : public MaintenanceLoginTest, public ::testing::WithParamInterface<DefiCase> {};

TEST_P(DefiConnexionCasTest, OnlyTheCodeShownOpensAnOverride) {
  const DefiCase& c = GetParam();
  configurer(true);
  TDMLogin& m = module();
  const int montre = m.MontrerCodeDefi();
  // MontrerCodeDefi gives 0 when the scheme is not configured, and the cases below would then be
  // refused for the wrong reason.
  ASSERT_GT(montre, 0);
  // An empty text in the case stands for a value known only at run time: the code just drawn, and
  // below it the pass computed for the code typed.
  const QString saisi = *c.login ? U(c.login) : QString::number(montre);
  const QString motPasse = *c.motPasse ? U(c.motPasse) : TZylPassword::Calculer(saisi.toInt());
  // The first use happens at the moment the code is shown, before the clock moves on, and must
  // succeed for the second to test reuse.
  if (c.dejaUtilise) {
    ASSERT_NO_THROW(m.ValiderConnexion(saisi, motPasse));
    ASSERT_TRUE(m.SessionDerogatoire());
  }
  // The clock stays moved until the end of the test, so the module sees this much time gone by
  // since it showed the code.
  ClockScope plusTard(Midi.addSecs(c.secondesApres));
  const QString message = MessageErreur([&] { m.ValiderConnexion(saisi, motPasse); });
  EXPECT_EQ(message, c.accepte ? QString() : U("Login incorrect"));
  // After a first use the run is already an override and stays one, so the flag says nothing about
  // the second attempt; there the message alone decides.
  if (!c.dejaUtilise) {
    EXPECT_EQ(m.SessionDerogatoire(), c.accepte);
  }
}

// The limit of 5 minutes is inclusive: 300 seconds after showing, the code is accepted, at 301 it
// is refused. The code used twice comes back after 10 seconds, well within its time, so its
// refusal is due to the reuse. The code never shown comes with its correctly computed pass, so a
// right pass alone is not enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefiConnexionCasTest,
    ::testing::Values(DefiCase{"ShownCodeWithItsPass", "", "", 0, false, true},
                      DefiCase{"ShownCodeAtTheEndOfItsTime", "", "", 5 * 60, false, true},
                      DefiCase{"ShownCodeAfterItsTime", "", "", 5 * 60 + 1, false, false},
                      DefiCase{"ShownCodeUsedTwice", "", "", 10, true, false},
                      DefiCase{"ShownCodeWrongPass", "", "123", 0, false, false},
                      // Every digit at or above the threshold: the pass is 0 whatever the factor.
                      DefiCase{"NineAndZero", "9", "0", 0, false, false},
                      DefiCase{"CodeNeverShown", "2071944", "", 0, false, false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ValiderConnexionTest, APassInTheUsersOwnStoreIsIgnored) {
  configurer(true);
  // Where the permanent pass used to be kept, writable by any user.
  EcrireRegistreStr(RacineRegistre::CurrentUser, "VRKPass", "permanentPass", "ouvre-tout");
  TDMLogin& m = module();
  EXPECT_FALSE(TZylPass::EstPassPermanent("ouvre-tout"));
  // Tried with an existing user and with a number that is no user, so that neither the password
  // check nor the challenge accepts the stored pass.
  EXPECT_THROW(m.ValiderConnexion("cpe", "ouvre-tout"), Error);
  EXPECT_THROW(m.ValiderConnexion("48213", "ouvre-tout"), Error);
  EXPECT_FALSE(m.SessionDerogatoire());
}

TEST_F(ValiderConnexionTest, TheDialogListsEveryLoginInOrder) {
  // The list includes stagiaire, a user without a profile whom VerifierLogin refuses: being listed
  // does not mean being able to log in.
  EXPECT_EQ(module().ListeLogins(), QStringList({"admin", "cpe", "intendant", "stagiaire"}));
}
