/*
 * Tests the rules for profiles, logins and settings without the window. ouvrir creates a
 * TLoginGestion and connects it to CadresMemoire, a map that takes the place of the rights frames:
 * moving through the profiles fills the map, and leaving a profile writes the map back. Tests
 * change the map or the datasets, then query the tables to see what was stored. Questions get
 * their answers from the fixture's ui object, which also records the messages shown.
 */
#include "app/session/login_gestion.h"
#include "app/session/password_hash.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/schema_runner.h"
#include "platform/testing/recording_user_interaction.h"
#include "app/session/logins_test_support.h"
#include "platform/testing/test_support.h"
#include <QtCore/QHash>
#include <gtest/gtest.h>

namespace {

using namespace Ecole;

// The frames of the window, as values.
class CadresMemoire : public ICadresDroits {
public:
  // Keeps the last value shown for each column. Tests read the map as what the user would see, and
  // write into it to play the user's ticks.
  void AfficherDroits(const QString& colonne, int valeur) override { valeurs[colonne] = valeur; }
  // A column never shown reads as 0, no rights, because QHash::value returns a default value for a
  // missing key.
  int LireDroits(const QString& colonne) const override { return valeurs.value(colonne); }
  QHash<QString, int> valeurs;
};

// Holds the object under test and its frames, with helpers to query a profile or look for a
// column.
class LoginGestionTest : public LoginsTest {
protected:
  // The object goes first, while the database set up by the base fixture is still there for its
  // open datasets.
  void TearDown() override {
    g.reset();
    LoginsTest::TearDown();
  }
  // Cadres is set before Ouvrir, so whatever opening displays already reaches the frames. Another
  // call replaces the object, and a reference kept from the previous call is then no longer valid.
  TLoginGestion& ouvrir() {
    g = std::make_unique<TLoginGestion>();
    g->Cadres = &cadres;
    g->Ouvrir();
    return *g;
  }
  // A column name cannot be a bound parameter, so it is put into the text of the query; the ID is
  // bound.
  QVariant profil(int id, const QString& colonne) {
    return scalar(QStringLiteral("select %1 from PROFIL where ID = ?").arg(colonne), {id});
  }
  // Asks Firebird's list of columns. Names must be given in capitals, as unquoted names are
  // stored.
  bool colonne(const char* table, const char* nom) {
    return scalar("select count(*) from rdb$relation_fields where rdb$relation_name = ? and rdb$field_name = ?",
                  {QString(table), QString(nom)})
               .toInt() > 0;
  }
  // To be called before ouvrir: the optional columns are looked for when the data is opened.
  void supprimerColonnesOptionnelles() {
    for (const char* c : {"PASSAGESMANUELS", "GROUPE", "ACCESPORTES", "BADGES"})
      exec(QStringLiteral("alter table PROFIL drop %1").arg(QLatin1String(c)));
    exec("alter table PARAMETRES_GENERAUX drop LOGIN_ACCESPORTES");
  }

  CadresMemoire cadres;
  std::unique_ptr<TLoginGestion> g;
};

}  // namespace

TEST_F(LoginGestionTest, MissingOptionalColumnsAreOnlyProbedThenTheUpgradeAddsThem) {
  supprimerColonnesOptionnelles();
  TLoginGestion& l = ouvrir();
  for (const char* c : {"PASSAGESMANUELS", "GROUPE", "ACCESPORTES", "BADGES"}) EXPECT_FALSE(l.ColonneProfil(c)) << c;
  EXPECT_TRUE(l.ColonneProfil("BADGES_JETABLES"));
  EXPECT_FALSE(l.AvecLoginAccesPortes);
  EXPECT_TRUE(l.AvecLoginDisplayCombo);
  EXPECT_TRUE(l.NonLoggeVisible);
  // Saving the frames writes the columns there are, and nothing is added.
  l.EnregistrerCadres();
  l.Valider();
  EXPECT_FALSE(colonne("PROFIL", "BADGES"));
  EXPECT_FALSE(colonne("PARAMETRES_GENERAUX", "LOGIN_ACCESPORTES"));
  // The datasets and the connection are released before the upgrade, since Firebird can refuse to
  // alter a table that is still in use.
  g.reset();
  SetGlobalConnection(nullptr);
  sql.Close();

  // A database of version 9 gets script 10 (the later scripts create
  // objects this database already has).
  exec("update INFOSBASE set VERSION = 9");
  // Keeps scripts up to 10 included; with the version set to 9, number 10 is the one left to run.
  QStringList upTo10;
  for (const QString& script : Schema::builtinScripts())
    if (Schema::scriptNumber(script) <= 10) upTo10 << script;
  Schema::upgradeDatabase(*db, {upTo10, {}});
  // Profiles that existed before the upgrade get only Visu on BADGES, 1, and nothing on GROUPE or
  // ACCESPORTES. A new profile starts wider, with BADGES at 1111.
  for (int id : {Profil::Administrateur, Profil::Intendance, Profil::VieScolaire}) {
    EXPECT_EQ(profil(id, "PASSAGESMANUELS").toInt(), 1);
    EXPECT_EQ(profil(id, "GROUPE").toInt(), 0);
    EXPECT_EQ(profil(id, "ACCESPORTES").toInt(), 0);
    EXPECT_EQ(profil(id, "BADGES").toInt(), 1);
  }
  EXPECT_EQ(scalar("select LOGIN_ACCESPORTES from PARAMETRES_GENERAUX").toInt(), 0);
}

// Opening replaces nulls in the two switches: USE_LOGIN becomes 0, so logins are off until someone
// turns them on.
TEST_F(LoginGestionTest, OpeningCompletesTheTwoSwitchesAsData) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = null, LOGIN_UNLOGGED_ALLOWED = null");
  TLoginGestion& l = ouvrir();
  EXPECT_EQ(l.CDSParamGen.FieldByName("USE_LOGIN").AsInteger(), 0);
  EXPECT_FALSE(l.CDSParamGen.FieldByName("LOGIN_UNLOGGED_ALLOWED").IsNull());
  EXPECT_TRUE(l.AvecLoginAccesPortes);
}

TEST_F(LoginGestionTest, NewProfileTakesTheWideRightsOfTheTable) {
  TLoginGestion& l = ouvrir();
  // gen_id with a step of 0 reads the generator without advancing it. The new profile must then
  // take the next number, which also shows that adding a row uses up only one.
  const int avant = scalar("select gen_id(PROFIL, 0) from rdb$database").toInt();
  l.NouveauProfil();
  // The row is still being inserted, so the frames checked below show starting rights that no
  // table holds yet.
  EXPECT_EQ(l.CDSProfils.State(), DataSetState::Insert);
  // The frames show the new row.
  EXPECT_EQ(cadres.valeurs.value("TOUT"), 1111);
  EXPECT_EQ(cadres.valeurs.value("BADGES_JETABLES"), 1);
  EXPECT_EQ(cadres.valeurs.value("GROUPE"), 1);
  EXPECT_EQ(cadres.valeurs.value("ACCESPORTES"), 0);
  l.CDSProfils.FieldByName("DESIGNATION").SetAsString(U("Cuisine"));
  l.CDSProfils.Post();
  const int id = scalar("select ID from PROFIL where DESIGNATION = 'Cuisine'").toInt();
  EXPECT_EQ(id, avant + 1);
  // Two kinds of columns are mixed here: rights of up to four digits, such as 1111 or 1 for Visu
  // alone, and plain switches such as CLOTURE or IMPORT, which hold 0 or 1.
  const QList<std::pair<const char*, int>> attendu{
      {"MAJ_LOGIN", 0},       {"TOUT", 1111},   {"USERS", 1111},  {"ENCAISSEMENT", 1111}, {"RO", 1111},
      {"FICHE_INDIV", 1111},  {"BADGES", 1111}, {"DIVISION", 1111}, {"REGIME", 1111},     {"PASSAGES", 1111},
      {"BOURSES", 1111},      {"BADGES_JETABLES", 1}, {"GROUPE", 1}, {"ACCESPORTES", 0},   {"PARAM_GENERAUX", 0},
      {"RESTAURATION", 0},    {"CLOTURE", 0},   {"OUTILS", 0},    {"SAUVEGARDE", 1},      {"IMPORT", 1},
      {"PASSAGESMANUELS", 1}};
  for (const auto& [c, v] : attendu) EXPECT_EQ(profil(id, c).toInt(), v) << c;
}

TEST_F(LoginGestionTest, LeavingAProfileWritesItsFramesAndShowsTheNext) {
  // A null in a frame's column, to follow what becomes of it when its profile is written.
  exec("update PROFIL set RO = null where ID = ?", {Profil::Administrateur});
  TLoginGestion& l = ouvrir();
  l.CDSProfils.Locate("ID", Profil::Administrateur);
  EXPECT_EQ(cadres.valeurs.value("RO"), 0);
  // 11 is Ajout and Visu, 101 is Modif and Visu. Changing the map directly does what clicks in the
  // window would do.
  cadres.valeurs["BADGES_JETABLES"] = 11;
  cadres.valeurs["ENCAISSEMENT"] = 101;
  // The move writes the frames into the profile being left before it shows the next; no Post is
  // called here.
  l.CDSProfils.Next();  // Intendance
  EXPECT_EQ(l.CDSProfils.FieldByName("ID").AsInteger(), Profil::Intendance);
  EXPECT_EQ(profil(Profil::Administrateur, "BADGES_JETABLES").toInt(), 11);
  EXPECT_EQ(profil(Profil::Administrateur, "ENCAISSEMENT").toInt(), 101);
  // Unchanged, still written: the Null became the 0 the frame showed.
  EXPECT_FALSE(profil(Profil::Administrateur, "RO").isNull());
  for (const auto& d : TLoginGestion::Domaines())
    EXPECT_EQ(cadres.valeurs.value(d.Colonne), profil(Profil::Intendance, d.Colonne).toInt()) << d.Colonne.toStdString();
}

TEST_F(LoginGestionTest, ProfileDeletionAsksWithTheDesignation) {
  // Without this, the profile would still be in use and the deletion refused before any question.
  exec("update USERS set PROFIL = ? where LOGIN = 'intendant'", {Profil::VieScolaire});  // no login left on it
  TLoginGestion& l = ouvrir();
  l.CDSProfils.Locate("ID", Profil::Intendance);
  ui.answers = {MsgButton::Non};
  EXPECT_FALSE(l.SupprimerProfil());
  EXPECT_EQ(ui.lastText(), TLoginGestion::QuestionSuppression(U("Intendance")));
  EXPECT_EQ(scalar("select count(*) from PROFIL where ID = ?", {Profil::Intendance}).toInt(), 1);
  // The same call with the other answer: only "Oui" deletes the row, and the return value tells
  // the caller whether it was deleted.
  ui.answers = {MsgButton::Oui};
  EXPECT_TRUE(l.SupprimerProfil());
  EXPECT_EQ(scalar("select count(*) from PROFIL where ID = ?", {Profil::Intendance}).toInt(), 0);
}

// A profile still given to a login, or to the not-logged mode, is not
// deleted: its users could no longer log in, and with the last profile
// that manages logins nobody could give them another. Nothing is asked.
TEST_F(LoginGestionTest, AProfileInUseIsNotDeleted) {
  struct Cas {
    int profil;
    const char* designation;
    const char* message;
  };
  for (const Cas& c : {Cas{Profil::Administrateur, "Administrateur",
                           "Suppression impossible : Administrateur est utilisé par 1 enregistrement(s) de USERS"},
                       Cas{Profil::VieScolaire, "Vie scolaire",
                           "Suppression impossible : Vie scolaire est utilisé par 1 enregistrement(s) de USERS"}}) {
    SCOPED_TRACE(c.designation);
    // Each case starts from newly opened data, so nothing carries over from the previous refusal.
    TLoginGestion& l = ouvrir();
    ASSERT_TRUE(l.CDSProfils.Locate("ID", c.profil));
    ui.shown.clear();
    // "Oui" is ready on purpose: if the question were asked, the deletion would go ahead. The
    // single message recorded, the refusal, shows that it is not asked.
    ui.answers = {MsgButton::Oui};
    EXPECT_FALSE(l.SupprimerProfil());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, U(c.message));
    EXPECT_EQ(scalar("select count(*) from PROFIL where ID = ?", {c.profil}).toInt(), 1);
  }
  // Vie scolaire without its login is still the not-logged mode's profile.
  exec("update USERS set PROFIL = ? where LOGIN = 'cpe'", {Profil::Intendance});
  // Opened again after the update, with the profile now used only by the general settings. The
  // message names that table instead of USERS.
  TLoginGestion& l = ouvrir();
  ASSERT_TRUE(l.CDSProfils.Locate("ID", Profil::VieScolaire));
  ui.shown.clear();
  EXPECT_FALSE(l.SupprimerProfil());
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].text,
            U("Suppression impossible : Vie scolaire est utilisé par 1 enregistrement(s) de PARAMETRES_GENERAUX"));
  EXPECT_EQ(scalar("select count(*) from PROFIL where ID = ?", {Profil::VieScolaire}).toInt(), 1);
}

// SuivreLogin puts the profiles on the row named by the current login. Two logins with different
// profiles are tried, since a list that never moved could match one of them by chance, but not
// both.
TEST_F(LoginGestionTest, ProfilesFollowTheLogins) {
  TLoginGestion& l = ouvrir();
  l.CDSLogins.Locate("LOGIN", "intendant");
  l.SuivreLogin();
  EXPECT_EQ(l.CDSProfils.FieldByName("ID").AsInteger(), Profil::Intendance);
  l.CDSLogins.Locate("LOGIN", "cpe");
  l.SuivreLogin();
  EXPECT_EQ(l.CDSProfils.FieldByName("ID").AsInteger(), Profil::VieScolaire);
}

TEST_F(LoginGestionTest, TypedPasswordIsStoredAsAHashAndNeverListed) {
  TLoginGestion& l = ouvrir();
  EXPECT_FALSE(l.CDSLogins.FieldByName("PASS").Visible);
  l.CDSLogins.Locate("LOGIN", "cpe");
  // The typed text is kept aside until Post, which stores its hash and then forgets the text, as
  // the empty PasseSaisi shows.
  l.SaisirPasse("Cantine-2025");
  l.CDSLogins.Post();
  const QString stocke = scalar("select PASS from USERS where LOGIN = 'cpe'").toString();
  EXPECT_TRUE(PasswordHash::IsHash(stocke));
  EXPECT_TRUE(PasswordHash::Verify(stocke, "Cantine-2025"));
  EXPECT_TRUE(l.PasseSaisi().isEmpty());
  // Another post without typing keeps the hash.
  l.CDSLogins.Edit();
  l.CDSLogins.FieldByName("PROFIL").SetAsInteger(Profil::Intendance);
  l.CDSLogins.Post();
  EXPECT_EQ(scalar("select PASS from USERS where LOGIN = 'cpe'").toString(), stocke);

  // The printed list has two fields and PASS is not one of them, so the hash cannot reach the
  // paper.
  DataSet& liste = l.OuvrirImpression();
  EXPECT_EQ(liste.FieldCount(), 2);
  EXPECT_EQ(liste.FindField("PASS"), nullptr);
  liste.First();
  EXPECT_EQ(liste.FieldByName("LOGIN").AsString(), "admin");
}

// The database itself refuses the duplicate when the row is posted. The error must reach the
// caller and leave no trace of the row in the dataset.
TEST_F(LoginGestionTest, DuplicateLoginIsRefusedAndTheRowGoesBack) {
  TLoginGestion& l = ouvrir();
  const int avant = l.CDSLogins.RecordCount();
  l.NouveauLogin();
  l.CDSLogins.FieldByName("LOGIN").SetAsString("admin");
  try {
    l.CDSLogins.Post();
    FAIL() << "the database refuses a second admin";
  } catch (const Error& e) {
    // Either the name of the constraint or the word "unique" is accepted, in any case, so the test
    // does not hang on the exact wording of the message.
    EXPECT_TRUE(e.message().contains("UNQ_USERS_LOGIN", Qt::CaseInsensitive) ||
                e.message().contains("unique", Qt::CaseInsensitive))
        << e.message().toStdString();
  }
  // No change may stay pending: a refused row kept in the dataset would be sent, and refused,
  // again at the next save.
  EXPECT_EQ(l.CDSLogins.ChangeCount(), 0);
  EXPECT_EQ(l.CDSLogins.RecordCount(), avant);
}
