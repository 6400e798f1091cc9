/*
 * Exercises login and password generation against a test database. Tests insert individuals, call
 * the static routines, then read the outcome back by SQL when it has been applied, or from the
 * dataset when it is still pending there. Tables of cases cover the root of a login and the
 * automatic filling rules; separate tests cover clashes, exhausted suffixes and bulk runs.
 * Settings in PARAM_APPLI have to be changed before the first call that builds the shared
 * instance, because it reads them once.
 */
#include "app/session/login_vrk.h"
#include "foundation/data/global_connection.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "app/session/logins_test_support.h"
#include "platform/testing/test_support.h"
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

namespace {

class LoginVRKTest : public LoginsTest {
protected:
  // An omitted login or password is an invalid QVariant, stored as null and not as an empty text.
  // The bulk run selects on "is null", so the difference matters.
  void individu(int id, const QString& nom, const QString& prenom, const QVariant& session = {},
                const QVariant& passe = {}, int regime = Ecole::Regime::Ticket) {
    exec("insert into INDIVIDU (ID, NOM, PRENOM, REGIME, \"SESSION\", MOT_PASSE) values (?, ?, ?, ?, ?, ?)",
         {id, nom, prenom, regime, session, passe});
  }
  // A null reads back as an empty string, so isEmpty() on the result does not tell null from an
  // empty text.
  QString session(int id) { return scalar("select \"SESSION\" from INDIVIDU where ID = ?", {id}).toString(); }
  QString passe(int id) { return scalar("select MOT_PASSE from INDIVIDU where ID = ?", {id}).toString(); }

};

// The ranges A-N, P-Z and 1-9 leave out O and 0, and the anchors with {6} refuse any other length.
bool motPasseValide(const QString& p) {
  static const QRegularExpression re(QStringLiteral("^[A-NP-Z1-9]{6}$"));
  return re.match(p).hasMatch();
}

}  // namespace

// ---------------------------------------------------------------- GenererLogin

struct CasLogin {
  const char* nom;
  const char* prenom;
  // Expected without a number, since these roots clash with no stored login.
  const char* attendu;
};

class GenererLoginSansConflit : public LoginVRKTest, public ::testing::WithParamInterface<CasLogin> {};

TEST_P(GenererLoginSansConflit, NameLettersThenTwoFirstNameLetters) {
  const CasLogin& c = GetParam();
  // No row 1000 is inserted here: the id merely excludes the individual's own row from the clash
  // query, so it need not exist.
  EXPECT_EQ(TLoginVRK::GenererLogin(1000, U(c.nom), U(c.prenom)), U(c.attendu));
}

// The cases also fix the order of the steps. In "  a.b" the spaces and the dot go before two
// characters are taken, giving AB, and digits count like letters, so "TOURE2" and "7e" give
// TOURE27E.
INSTANTIATE_TEST_SUITE_P(
    Cas, GenererLoginSansConflit,
    ::testing::Values(CasLogin{"DE LA FONTAINE", "Jean-Marc", "DELAFONTAINEJE"},
                      // 30 letters: the name keeps 26, the first name adds 2.
                      CasLogin{"ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", "Jean", "ABCDEFGHIJKLMNOPQRSTUVWXYZJE"},
                      CasLogin{"MOREL", "J", "MORELJ"}, CasLogin{"MOREL", "", "MOREL"},
                      CasLogin{"O'NEIL-SMITH", "  a.b", "ONEILSMITHAB"}, CasLogin{"TOURE2", "7e", "TOURE27E"}));

TEST_F(LoginVRKTest, ClashAddsANumberFromOneToHundredOwnLoginIsNoClash) {
  individu(1000, "DE LA FONTAINE", "Jean-Marc", "DELAFONTAINEJE");
  // The individual's own login is not a clash for itself.
  EXPECT_EQ(TLoginVRK::GenererLogin(1000, "DE LA FONTAINE", "Jean-Marc"), "DELAFONTAINEJE");
  static const QRegularExpression re(QStringLiteral("^DELAFONTAINEJE([0-9]+)$"));
  // Nothing is stored between rounds, so the plain root stays taken and each call draws a new
  // number. Thirty rounds sample the range instead of trusting one draw.
  for (int i = 0; i < 30; ++i) {
    const QString login = TLoginVRK::GenererLogin(1001, "DE LA FONTAINE", "Jean-Marc");
    const auto m = re.match(login);
    ASSERT_TRUE(m.hasMatch()) << login.toStdString();
    EXPECT_GE(m.captured(1).toInt(), 1);
    EXPECT_LE(m.captured(1).toInt(), 100);
  }
}

TEST_F(LoginVRKTest, StoredLoginInAnotherCaseOrWithSpacesAroundIsAClash) {
  // Counts the rounds, so the final check proves that all four spellings were tried.
  int vus = 0;
  for (const char* tenu : {"delafontaineje", "DelaFontaineJe", " DELAFONTAINEJE", "  delafontaineje  "}) {
    SCOPED_TRACE(tenu);
    // Frees id 1000 for the next spelling; on the first round there is nothing to delete.
    exec("delete from INDIVIDU where ID = 1000");
    individu(1000, "DE LA FONTAINE", "Jean-Marc", tenu);
    EXPECT_TRUE(TLoginVRK::LoginPris(1001, "DELAFONTAINEJE"));
    EXPECT_TRUE(TLoginVRK::LoginPris(1001, " delafontaineje"));
    EXPECT_FALSE(TLoginVRK::LoginPris(1000, "DELAFONTAINEJE")) << "his own";
    // The name is typed in another case on purpose: the root is upper-cased before the check, so
    // it meets the same stored login.
    const QString login = TLoginVRK::GenererLogin(1001, "De la Fontaine", "jean");
    EXPECT_NE(login, "DELAFONTAINEJE");
    EXPECT_TRUE(login.startsWith("DELAFONTAINEJE")) << login.toStdString();
    ++vus;
  }
  EXPECT_EQ(vus, 4);
}

TEST_F(LoginVRKTest, EverySuffixTakenStillEndsWithAFreeLoginOfThirtyAtMost) {
  const QString racine = "ABCDEFGHIJKLMNOPQRSTUVWXYZJE";  // 28 characters
  // Ids past the school's rows.
  individu(9000, "X", "", racine);
  // Takes 1 to 100, the whole range of the random draws. Numbers up to 99 fit behind the
  // 28-character root, while 100 would make 31 and costs the root its last letter.
  for (int n = 1; n <= 100; ++n) individu(9000 + n, "X", "", TLoginVRK::AvecSuffixe(racine, QString::number(n)));
  EXPECT_EQ(session(9100), "ABCDEFGHIJKLMNOPQRSTUVWXYZJ100");  // the base cut, 30 characters
  // The name is cut to its first 26 letters and "JE" is added, which gives the taken root. The 20
  // random draws must all fail, then the ordered search passes 1 to 100 and stops at 101.
  const QString login = TLoginVRK::GenererLogin(300, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", "Jean");
  EXPECT_EQ(login, "ABCDEFGHIJKLMNOPQRSTUVWXYZJ101");
  EXPECT_LE(login.size(), TLoginVRK::LongueurLogin);
}

// ---------------------------------------------------------------- passwords

TEST(MotPasseVRKTest, NewPasswordsAreSixCapitalsOrDigitsWithoutOAndZero) {
  // One password would rarely reveal a forbidden character, hence the many draws.
  for (int i = 0; i < 2000; ++i) {
    const QString p = TLoginVRK::NouveauMotPasse();
    ASSERT_TRUE(motPasseValide(p)) << p.toStdString();
  }
  // The single-password command draws as drawn: lower case stays, O and 0 never come.
  bool minuscule = false;
  for (int i = 0; i < 200; ++i) {
    const QString p = TLoginVRK::CodeAleatoire(6);
    ASSERT_EQ(p.size(), 6);
    // The lower-case o is refused as well, because NouveauMotPasse upper-cases the same kind of
    // draw and would turn it into O.
    ASSERT_FALSE(p.contains('O') || p.contains('o') || p.contains('0')) << p.toStdString();
    if (p != p.toUpper()) minuscule = true;
  }
  EXPECT_TRUE(minuscule);
}

TEST_F(LoginVRKTest, GenererLoginIndividuReadsTheRowAndStoresNothing) {
  QString login, motPasse;
  TLoginVRK::GenererLoginIndividu(Ecole::Individu::DupontChloe, login, motPasse);
  EXPECT_EQ(login, "DUPONTCH");
  EXPECT_TRUE(motPasseValide(motPasse)) << motPasse.toStdString();
  // The login was returned but the row still has none, so storing it remains the caller's task.
  EXPECT_TRUE(session(Ecole::Individu::DupontChloe).isEmpty());
  // The same two variables still hold the previous result, so this also shows that they are
  // emptied for an unknown id.
  TLoginVRK::GenererLoginIndividu(9999, login, motPasse);
  EXPECT_TRUE(login.isEmpty());
  EXPECT_TRUE(motPasse.isEmpty());
}

// ---------------------------------------------------------------- automatic logins

struct CasAuto {
  // Becomes the suffix of the test's name, where GoogleTest accepts letters and digits, not
  // spaces.
  const char* nom;
  int loginAuto;
  int notAuto;               // LOGIN_AUTO row for the regime
  // An empty text here is inserted as null, as it is for the password below.
  const char* session;       // before
  const char* passe;         // before
  bool dejaEnEdition;
  // False means that the row must come out untouched and with no pending change.
  bool remplit;              // something filled
};

class CreerLoginAutoTest : public LoginVRKTest, public ::testing::WithParamInterface<CasAuto> {};

TEST_P(CreerLoginAutoTest, FillsOnlyWhatIsEmptyPostsOnlyWhenItStartedEditing) {
  const CasAuto& c = GetParam();
  // Has to precede CreerLoginAuto, whose first use of the shared instance reads this setting.
  exec("update PARAM_APPLI set LOGIN_AUTO = ?", {c.loginAuto});
  exec("insert into LOGIN_AUTO (REGIME, NOT_AUTO) values (?, ?)", {Ecole::Regime::Ticket, c.notAuto});
  individu(1000, "MOREL", "Anne", *c.session ? QVariant(QString(c.session)) : QVariant(),
           *c.passe ? QVariant(QString(c.passe)) : QVariant());
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL("select id,nom,prenom,regime,\"SESSION\",mot_passe from INDIVIDU where ID = 1000");
  if (c.dejaEnEdition) ds.Edit();
  TLoginVRK::CreerLoginAuto(ds);
  // Read from the dataset, since the change has not been applied to the database at this point.
  const QString s = ds.FieldByName("SESSION").AsString();
  const QString p = ds.FieldByName("MOT_PASSE").AsString();
  // The editing state must be the same after the call as before it, whichever side opened it.
  EXPECT_EQ(ds.IsEditing(), c.dejaEnEdition);
  if (!c.remplit) {
    EXPECT_EQ(s, U(c.session));
    EXPECT_EQ(p, U(c.passe));
    EXPECT_EQ(ds.ChangeCount(), 0);
    return;
  }
  EXPECT_EQ(s, *c.session ? U(c.session) : U("MORELAN"));
  if (*c.passe) {
    EXPECT_EQ(p, U(c.passe));
  } else {
    EXPECT_TRUE(motPasseValide(p)) << p.toStdString();
  }
  // When the test itself opened the editing, the row is still unposted here, so the change count
  // is left unchecked.
  if (!c.dejaEnEdition) {
    EXPECT_EQ(ds.ChangeCount(), 1);  // posted, left to the caller to apply
  }
}

// The first two cases refuse for different reasons: the general switch is off although the regime
// is not excluded, then the switch is on and the regime is. "SessionSeule" and "PasseSeul" check
// that a value already present survives while the other one is filled.
INSTANTIATE_TEST_SUITE_P(
    Cas, CreerLoginAutoTest,
    ::testing::Values(CasAuto{"LoginAutoZero", 0, 0, "", "", false, false},
                      CasAuto{"RegimeExclu", 1, 1, "", "", false, false},
                      CasAuto{"RegimeNonExclu", 1, 0, "", "", false, true},
                      CasAuto{"SessionSeule", 1, 0, "ANNE.M", "", false, true},
                      CasAuto{"PasseSeul", 1, 0, "", "XYZ123", false, true},
                      CasAuto{"DejaComplet", 1, 0, "ANNE.M", "XYZ123", false, false},
                      CasAuto{"DejaEnEdition", 1, 0, "", "", true, true}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(LoginVRKTest, CompleterWithoutControlIgnoresTheRegimeRule) {
  exec("update PARAM_APPLI set LOGIN_AUTO = 0");
  individu(1000, "MOREL", "Anne");
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL("select id,nom,prenom,regime,\"SESSION\",mot_passe from INDIVIDU where ID = 1000");
  // Passing false skips the regime check, so the row is filled although automatic logins are off.
  TLoginVRK::CompleterLoginIndividu(ds, false);
  EXPECT_EQ(ds.FieldByName("SESSION").AsString(), "MORELAN");
  // Confirms that the same settings do refuse the regime, so the filling above cannot come from a
  // permissive setup.
  EXPECT_FALSE(TLoginVRK::LoginAutoRegime(Ecole::Regime::Ticket));
}

// ---------------------------------------------------------------- bulk

TEST_F(LoginVRKTest, TwoNamesakesGetDistinctLoginsAllApplied) {
  // Jean and Jeanne share their first two letters, so all three rows start from the root DUPONTJE
  // and two of them need a number.
  individu(1000, "DUPONT", "Jean");
  individu(1001, "DUPONT", "Jean");
  individu(1002, "DUPONT", "Jeanne");
  // The school's individuals without a login, these three included.
  const int sansLogin = scalar("select count(*) from INDIVIDU where \"SESSION\" is null").toInt();
  QList<int> appels;
  TLoginVRK::CreerLoginsTous(true, [&](int n) { appels << n; return true; });
  // One call more than there are rows, because the first call announces the row count.
  ASSERT_EQ(appels.size(), sansLogin + 1);
  EXPECT_EQ(appels.first(), sansLogin);
  for (int i = 1; i <= sansLogin; ++i) EXPECT_EQ(appels[i], i);
  QSet<QString> logins{session(1000), session(1001), session(1002)};
  EXPECT_EQ(logins.size(), 3);
  for (const QString& l : logins) EXPECT_TRUE(l.startsWith("DUPONTJE")) << l.toStdString();
  EXPECT_EQ(scalar("select count(*) from INDIVIDU where \"SESSION\" is null").toInt(), 0);
  EXPECT_EQ(scalar("select count(*) from INDIVIDU where MOT_PASSE is null").toInt(), 0);
  // Only those without a login were touched.
  EXPECT_EQ(session(Ecole::Individu::MartinLea), "lea.martin");
  EXPECT_EQ(passe(Ecole::Individu::MartinLea), "a1b2c3");
}

TEST_F(LoginVRKTest, AllIndividualsRenewsExistingLogins) {
  // Without a callback the empty std::function tests false, so the run goes through without
  // asking.
  TLoginVRK::CreerLoginsTous(false);
  EXPECT_EQ(session(Ecole::Individu::MartinLea), "MARTINLA");  // the accented letter is dropped
  EXPECT_EQ(scalar("select count(distinct \"SESSION\") from INDIVIDU").toInt(),
            scalar("select count(*) from INDIVIDU").toInt());
}

TEST_F(LoginVRKTest, AStopEndsTheLoopAndKeepsWhatWasDone) {
  QList<int> appels;
  // The third call comes after row 2 has been posted, so two rows are done when the run stops.
  TLoginVRK::CreerLoginsTous(true, [&](int n) {
    appels << n;
    return appels.size() < 3;  // count, row 1, then stop after row 2
  });
  EXPECT_EQ(appels.size(), 3);
  // Two logins written by the stopped run, added to the two already stored.
  EXPECT_EQ(scalar("select count(*) from INDIVIDU where \"SESSION\" is not null").toInt(), 2 + 2);
  TLoginVRK::SupprimerTousLogins();
  EXPECT_EQ(scalar("select count(*) from INDIVIDU where \"SESSION\" is not null or MOT_PASSE is not null").toInt(), 0);
}
