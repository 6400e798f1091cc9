// The hand-geometry readers on a copy of the school: its two HandKey readers,
// five templates (two without individual), archives of two days and scores.
#include "foundation/data/global_connection.h"
#include "foundation/data/server_module_fixture.h"
#include "individuals/selection/selection_individus.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include <algorithm>
#include "platform/testing/school_db.h"
#include "terminals/devices/handkey.h"
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

namespace HK = Ecole::HandKey;

// The server module is started in SetUp, so the tests work directly on the data classes, without
// windows. They check through `scalar` and `exec` what really reached the database, apart from
// what the datasets hold in memory.
class HandKeyTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    server_module_test::writeSettings(tmp.path(), "BaseName=" + QFile::encodeName(dbPath) +
                                                      "\r\nUserName=SYSDBA\r\nPassword=masterkey\r\n");
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    ini->NoSave = true;
    // The settings must be global before demarrer builds the server module.
    SetGlobalIni(ini.get());
    demarrer();
  }
  void TearDown() override {
    // The reverse of SetUp: the module, then the global pointer, then the object it pointed to,
    // and the copy of the school last.
    serveur.reset();
    SetGlobalIni(nullptr);
    ini.reset();
    SchoolDbTest::TearDown();
  }
  void demarrer() {
    // Builds a module only when there is none; after SetUp a further call keeps the one in place.
    if (!serveur) serveur = std::make_unique<TServeurRDM>();
  }
  int compte(const QString& sql) { return scalar(sql).toInt(); }
  QVariant badge(int individu) { return scalar(U("select BADGE from INDIVIDU where ID = ?"), {individu}); }
  // Sorted, so that the expected lists do not depend on the dataset's order; duplicates are kept.
  // It goes through the displayed rows only, so active filters count. The walk leaves the cursor
  // at the end: a test that needs a given row must locate it again afterwards.
  QList<int> ids(DataSet& ds) {
    QList<int> r;
    for (ds.First(); !ds.Eof(); ds.Next()) r << ds.FieldByName(U("ID")).AsInteger();
    std::sort(r.begin(), r.end());
    return r;
  }
  // The upgrade script as text, for the test that runs it again on a database that has already
  // received it.
  QString schema() {
    QFile f(U(HANDKEY_SCHEMA));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
  }

  RecordingUserInteraction ui;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
  std::unique_ptr<TServeurRDM> serveur;
};

// ------------------------------------------------------------------ schema

TEST_F(HandKeyTest, TheUpgradeTurnsHandReadersOffOnlyForASchoolThatHadNone) {
  EXPECT_EQ(compte(U("select NOT_USE_HANDKEY from PARAMETRES_GENERAUX")), 1);
  // The inner select sets the order of the rows before list() joins them, so that the text can be
  // compared as a whole.
  EXPECT_EQ(scalar(U("select list(DESIGNATION, '|') from (select DESIGNATION from HAND_ACCES order by ID)")).toString(),
            U("Main accepté|Main refusée|Main refusée + bloquage"));

  // A school already using them keeps them on and keeps its templates.
  exec(U("update PARAMETRES_GENERAUX set NOT_USE_HANDKEY = 0"));
  // Running the script again must change nothing for a school that has the table: still 5
  // templates, and 3 access wordings instead of 6.
  Schema::applyScript(*db, schema(), U("29_handkey.sql"));
  EXPECT_EQ(compte(U("select NOT_USE_HANDKEY from PARAMETRES_GENERAUX")), 0);
  EXPECT_EQ(compte(U("select count(*) from HANDKEY_USERS")), 5);
  EXPECT_EQ(compte(U("select count(*) from HAND_ACCES")), 3);

  // Without its templates table the database looks like one that never had hand readers: the
  // script creates the table empty and sets NOT_USE_HANDKEY back to 1.
  exec(U("drop table HANDKEY_USERS"));
  Schema::applyScript(*db, schema(), U("29_handkey.sql"));
  EXPECT_EQ(compte(U("select NOT_USE_HANDKEY from PARAMETRES_GENERAUX")), 1);
  EXPECT_EQ(compte(U("select count(*) from HANDKEY_USERS")), 0);
}

// Only the client's bulk deletion, in its own transaction, clears badges:
// another deletion (another workstation, the control program) never does.
TEST_F(HandKeyTest, DeletingATemplateElsewhereKeepsTheBadge) {
  exec(U("delete from HANDKEY_USERS where ID = ?"), {HK::Chloe});
  // The badge number and the template's ID are the same number, so the constant of the deleted
  // template is also the badge expected to remain.
  EXPECT_EQ(badge(Ecole::Individu::DupontChloe).toInt(), HK::Chloe);
}

// ------------------------------------------------------------------ readers

TEST_F(HandKeyTest, ReaderSettingsFollowTheReaderAndAreWrittenTogether) {
  demarrer();
  TLecteursHandKey l;
  l.Ouvrir();
  for (const QString& c : TLecteursHandKey::ColonnesOptionnelles) EXPECT_TRUE(l.ColonneExiste(c)) << c.toStdString();
  EXPECT_EQ(ids(l.Lecteurs()), (QList<int>{HK::LecteurEntree, HK::LecteurSortie}));
  EXPECT_EQ(ids(l.Services()).contains(2), false);
  ASSERT_TRUE(l.Lecteurs().Locate(U("ID"), HK::LecteurSortie));
  // Moving in LECTEUR does not move LECTEUR_HANDKEY: after each Locate or First, Suivre has to be
  // called before HandKey() is read or edited.
  l.Suivre();
  EXPECT_EQ(l.HandKey().FieldByName(U("BUSID")).AsInteger(), 2);
  l.Lecteurs().First();
  l.Suivre();
  EXPECT_EQ(l.HandKey().FieldByName(U("BUSID")).AsInteger(), 1);

  // Ajouter leaves both datasets on the new reader, so the edits that follow need no Suivre.
  const int nouveau = l.Ajouter();
  EXPECT_EQ(l.HandKey().FieldByName(U("ID")).AsInteger(), nouveau);
  l.Lecteurs().Edit();
  l.Lecteurs().FieldByName(U("DESIGNATION")).SetAsString(U("Main self 2"));
  l.HandKey().Edit();
  l.HandKey().FieldByName(U("BUSID")).SetAsInteger(7);
  // The changes made to the new reader stay pending while the cursor goes to another one; they are
  // found in the database after Valider.
  ASSERT_TRUE(l.Lecteurs().Locate(U("ID"), HK::LecteurSortie));
  l.Suivre();
  l.Supprimer();
  EXPECT_TRUE(l.Modifie());
  l.Valider();

  EXPECT_EQ(compte(U("select count(*) from LECTEUR where ID = ") + QString::number(HK::LecteurSortie)), 0);
  EXPECT_EQ(compte(U("select count(*) from LECTEUR_HANDKEY where ID = ") + QString::number(HK::LecteurSortie)), 0);
  EXPECT_EQ(scalar(U("select DESIGNATION || '/' || SERVICE from LECTEUR where ID = ?"), {nouveau}).toString(),
            U("Main self 2/1"));
  // Read "7/1/000-" as BUSID 7 set above, ACTIF 1 by default, the three control flags at 0, and
  // COMNUM null, shown as a dash.
  EXPECT_EQ(scalar(U("select BUSID || '/' || ACTIF || '/' || NO_CONTROL || NO_CONTROL_CREDIT || NO_CONTROL_ACCES || "
                     "coalesce(COMNUM, '-') from LECTEUR_HANDKEY where ID = ?"),
                   {nouveau})
                .toString(),
            U("7/1/000-"));
}

TEST_F(HandKeyTest, ADatabaseWithoutTheOptionalColumnsStillAddsReaders) {
  // The columns go before Ouvrir, which must find them missing; Ajouter then has to leave them
  // alone while still setting ACTIF to 1.
  exec(U("alter table LECTEUR_HANDKEY drop COMNUM, drop NO_CONTROL_CREDIT, drop NO_CONTROL_ACCES, drop NO_CONTROL"));
  demarrer();
  TLecteursHandKey l;
  l.Ouvrir();
  for (const QString& c : TLecteursHandKey::ColonnesOptionnelles) EXPECT_FALSE(l.ColonneExiste(c)) << c.toStdString();
  const int nouveau = l.Ajouter();
  l.Valider();
  EXPECT_EQ(compte(U("select ACTIF from LECTEUR_HANDKEY where ID = ") + QString::number(nouveau)), 1);
}

TEST_F(HandKeyTest, ARefusedReaderSettingWritesNoReaderEither) {
  // A BUSID of 40 breaks this constraint. LECTEUR is written before LECTEUR_HANDKEY, so the new
  // name has already been sent when the second table refuses: only the common transaction can take
  // it back.
  exec(U("alter table LECTEUR_HANDKEY add constraint CHK_BUS check (BUSID < 32)"));
  demarrer();
  TLecteursHandKey l;
  l.Ouvrir();
  l.Lecteurs().Edit();
  l.Lecteurs().FieldByName(U("DESIGNATION")).SetAsString(U("Renommé"));
  l.HandKey().Edit();
  l.HandKey().FieldByName(U("BUSID")).SetAsInteger(40);
  EXPECT_ANY_THROW(l.Valider());
  EXPECT_NE(scalar(U("select DESIGNATION from LECTEUR where ID = 1")).toString(), U("Renommé"));
}

// ------------------------------------------------------------------ templates

TEST_F(HandKeyTest, TemplatesFilteredAndFound) {
  THandKeyUsers u;
  u.Charger();
  DataSet& e = u.Empreintes();
  EXPECT_EQ(ids(e), (QList<int>{HK::Chloe, HK::Emma, HK::Manon, HK::SansIndividu, HK::AdminSansIndividu}));
  ASSERT_TRUE(e.Locate(U("ID"), HK::Emma));
  EXPECT_EQ(e.FieldByName(U("NOM")).AsString(), U("BERNARD"));

  // The two filters combine and come off separately. Administrators alone give 1005 and 12601,
  // both filters leave 12601, and lifting the first gives 12600 and 12601.
  u.FiltrerAdministrateurs(true);
  EXPECT_EQ(ids(e), (QList<int>{HK::Emma, HK::AdminSansIndividu}));
  u.FiltrerSansIndividu(true);
  EXPECT_EQ(ids(e), (QList<int>{HK::AdminSansIndividu}));
  u.FiltrerAdministrateurs(false);
  EXPECT_EQ(ids(e), (QList<int>{HK::SansIndividu, HK::AdminSansIndividu}));
  u.FiltrerSansIndividu(false);
  EXPECT_EQ(e.RecordCount(), 5);

  // "dur" finds DURAND: the start of the name is enough, in any case.
  EXPECT_TRUE(u.AllerANom(U("dur")));
  EXPECT_EQ(e.FieldByName(U("ID")).AsInteger(), HK::Manon);
  // The spaces around the number are ignored, whereas "12a" below is refused whole instead of
  // being read as 12.
  EXPECT_TRUE(u.AllerAId(U(" 12600 ")));
  EXPECT_EQ(e.FieldByName(U("ID")).AsInteger(), HK::SansIndividu);
  EXPECT_FALSE(u.AllerAId(U("12a")));
  EXPECT_EQ(e.FieldByName(U("ID")).AsInteger(), HK::SansIndividu) << "a text that is no number moves nothing";
  // 12601 is the highest current ID, so 12602 is offered. Only the current templates count: the
  // archive already has a 12602.
  EXPECT_EQ(u.IdPropose(), HK::AdminSansIndividu + 1);
}

TEST_F(HandKeyTest, TheSelectionsTemplatesWithItsJoins) {
  THandKeyUsers u;
  // The condition names the division as well as the individual, so it is valid only with the joins
  // passed beside it.
  u.ChargerSelection(SelectionIndividus::GetSQLJoins(),
                     U("individu.ID in (3, 9) and division.ID = ") + QString::number(Ecole::Division::PremiereB));
  EXPECT_EQ(ids(u.Empreintes()), (QList<int>{HK::Chloe, HK::Manon}));
}

TEST_F(HandKeyTest, ACopyIsNeverAnAdministrator) {
  THandKeyUsers u;
  u.Charger();
  // Emma is an administrator, which makes the 0 expected for the copy meaningful.
  ASSERT_TRUE(u.Empreintes().Locate(U("ID"), HK::Emma));
  u.Copier(12650);
  u.Valider();
  // The copy has authority 0, but the threshold 80 and the values 12, 52 and 92 of its model. It
  // is tied to no individual: the last 0 stands for a null INDIVIDU.
  EXPECT_EQ(scalar(U("select AUTHORITYLEVEL || '/' || REJECTTHRESHOLD || '/' || T0 || ',' || T4 || ',' || T8 || '/' || "
                     "coalesce(INDIVIDU, 0) from HANDKEY_USERS where ID = 12650"))
                .toString(),
            U("0/80/12,52,92/0"));
  ASSERT_TRUE(u.Empreintes().Locate(U("ID"), HK::Emma));
  // The refusal comes before any row is added, so nothing is left pending for a later Valider to
  // write.
  EXPECT_THROW(u.Copier(HK::Chloe), std::exception) << "an ID already taken";
  EXPECT_FALSE(u.Modifie());
}

TEST_F(HandKeyTest, TemplatesWithoutIndividualAreDeleted) {
  THandKeyUsers u;
  u.Charger();
  // 12600 and 12601 go. The dataset itself must show the three others afterwards, without a new
  // Charger by the caller.
  EXPECT_EQ(u.SupprimerSansIndividu(), 2);
  EXPECT_EQ(ids(u.Empreintes()), (QList<int>{HK::Chloe, HK::Emma, HK::Manon}));
}

struct SuppressionCas {
  const char* nom;
  bool effacerBadges;
  bool supprimeeAilleurs;  // Emma's template deleted by another workstation first
  // IDs of individuals, not badge numbers; whoever is not listed must keep the badge.
  QList<int> badgesEffaces;
};

class SuppressionAfficheesTest : public HandKeyTest, public ::testing::WithParamInterface<SuppressionCas> {};

TEST_P(SuppressionAfficheesTest, OnlyTheDisplayedGoAndTheirBadgesWhenAsked) {
  const SuppressionCas& c = GetParam();
  THandKeyUsers u;
  // Two of the five templates are displayed; the three others must survive the deletion in each
  // case.
  u.ChargerSelection(SelectionIndividus::GetSQLJoins(), U("individu.ID in (3, 5)"));
  ASSERT_EQ(u.Empreintes().RecordCount(), 2);
  if (c.supprimeeAilleurs) {
    // The other workstation is a second attachment that commits after the rows were loaded, so
    // Emma's template is still displayed but no longer exists in the database.
    auto autre = attachAgain();
    Transaction tr(*autre);
    executeSql(tr, U("delete from HANDKEY_USERS where ID = ?"), {HK::Emma});
    tr.commit();
  }
  u.SupprimerAffichees(c.effacerBadges);
  EXPECT_EQ(compte(U("select count(*) from HANDKEY_USERS where ID in (1003, 1005)")), 0);
  EXPECT_EQ(compte(U("select count(*) from HANDKEY_USERS")), 3);
  // Manon is never displayed, so her badge must remain in all cases. In the third case Emma keeps
  // hers too: her template went in the other attachment's transaction, where badges are not
  // cleared.
  for (int individu : {Ecole::Individu::DupontChloe, Ecole::Individu::BernardEmma, Ecole::Individu::DurandManon}) {
    const bool efface = c.badgesEffaces.contains(individu);
    EXPECT_EQ(badge(individu).isNull(), efface) << individu;
  }
  // The next transaction of the connection clears nothing.
  exec(U("delete from HANDKEY_USERS where ID = ?"), {HK::Manon});
  EXPECT_FALSE(badge(Ecole::Individu::DurandManon).isNull());
}

// The cases' names become part of the tests' names, for which GoogleTest wants letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cas, SuppressionAfficheesTest,
    ::testing::Values(SuppressionCas{"BadgesKept", false, false, {}},
                      SuppressionCas{"BadgesCleared", true, false,
                                     {Ecole::Individu::DupontChloe, Ecole::Individu::BernardEmma}},
                      SuppressionCas{"DeletedMeanwhileClearsNone", true, true, {Ecole::Individu::DupontChloe}}),
    [](const ::testing::TestParamInfo<SuppressionCas>& i) { return std::string(i.param.nom); });

TEST_F(HandKeyTest, TheSelectionsTemplatesAndBadgesGoTogetherOrNotAtAll) {
  THandKeyUsers u;
  // Emma's badge is locked while VERROU has a row.
  exec(U("create table VERROU (ID integer)"));
  exec(U("insert into VERROU values (1)"));
  exec(U("create exception NO_BADGE_CHANGE 'badge verrouillé'"));
  // Refuses to clear the badge of individual 5, Emma, and lets Chloé's through, so the operation
  // fails although part of its work is acceptable.
  exec(U("create trigger T_NO_BADGE for INDIVIDU before update as begin if (new.BADGE is null and old.ID = 5 and "
         "exists(select 1 from VERROU)) then exception NO_BADGE_CHANGE; end"));
  try {
    u.SupprimerSelection(SelectionIndividus::GetSQLJoins(), U("individu.ID in (3, 5)"));
    // FAIL returns from the test without throwing, so the catch below only sees the error of
    // SupprimerSelection.
    FAIL() << "refused";
  } catch (const std::exception& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(U("Mise à jour impossible : "))) << e.what();
  }
  // Both templates and Chloé's badge are back: the rollback covers the two tables.
  EXPECT_EQ(compte(U("select count(*) from HANDKEY_USERS")), 5);
  EXPECT_EQ(badge(Ecole::Individu::DupontChloe).toInt(), HK::Chloe);

  exec(U("delete from VERROU"));
  // The same object and the same selection succeed once the lock is gone: the failure left nothing
  // that blocks a second attempt.
  u.SupprimerSelection(SelectionIndividus::GetSQLJoins(), U("individu.ID in (3, 5)"));
  EXPECT_EQ(compte(U("select count(*) from HANDKEY_USERS where ID in (1003, 1005)")), 0);
  EXPECT_TRUE(badge(Ecole::Individu::DupontChloe).isNull());
  EXPECT_TRUE(badge(Ecole::Individu::BernardEmma).isNull());
  EXPECT_FALSE(badge(Ecole::Individu::DurandManon).isNull());
}

TEST_F(HandKeyTest, SavedTemplatesLoadBackAndADamagedFileChangesNothing) {
  const QString fichier = tmp.filePath(U("empreintes.xml"));
  {
    THandKeyUsers u;
    u.Charger();
    u.FiltrerSansIndividu(true);  // only the displayed rows
    u.SauvegarderFichier(fichier);
  }
  // The two rows that the file contains, read before the load. The query after the load has no
  // condition on the ID, so equality means that these rows came back with their values and that
  // every other one was removed.
  const QString avant = scalar(U("select list(ID || ':' || T0 || ':' || T8, ',') from (select * from HANDKEY_USERS "
                                 "where ID >= 12600 order by ID)"))
                            .toString();
  THandKeyUsers u;
  u.Charger();
  u.ChargerFichier(fichier);
  EXPECT_EQ(ids(u.Empreintes()), (QList<int>{HK::SansIndividu, HK::AdminSansIndividu}));
  EXPECT_EQ(scalar(U("select list(ID || ':' || T0 || ':' || T8, ',') from (select * from HANDKEY_USERS order by ID)"))
                .toString(),
            avant);
  // 12601 is an administrator and stays one: unlike Copier, loading a file keeps the authority
  // level.
  EXPECT_EQ(compte(U("select AUTHORITYLEVEL from HANDKEY_USERS where ID = 12601")), 1);

  const QString abime = tmp.filePath(U("abime.xml"));
  {
    QFile f(fichier), g(abime);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // Half of a file that was just proved loadable, so its cut is the only reason for the refusal.
    g.write(f.readAll().left(int(f.size() / 2)));
  }
  const QString autre = tmp.filePath(U("autre.txt"));
  {
    QFile g(autre);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("ID;T0\r\n1;2\r\n");
  }
  for (const QString& f : {abime, autre}) {
    EXPECT_ANY_THROW(u.ChargerFichier(f)) << f.toStdString();
    // The two templates remain after each refusal, although a load normally begins by replacing
    // them all.
    EXPECT_EQ(compte(U("select count(*) from HANDKEY_USERS")), 2);
  }
}

// ------------------------------------------------------------------ archive

TEST_F(HandKeyTest, ArchivesOfADayByReaderAndNumber) {
  THandKeyArchive a;
  EXPECT_EQ(ids(a.Lecteurs()).size(), 2);
  const DateTime jour = DateTime::fromDate(2025, 1, 10);
  // A 0 lifts the condition: here no template number and no reader is set, so the whole day is
  // listed.
  a.Afficher(jour, 0, 0);
  EXPECT_EQ(ids(a.Archives()), (QList<int>{HK::Chloe, HK::Emma, HK::ArchiveSansIndividu}));
  a.Afficher(jour, 0, HK::LecteurSortie);
  EXPECT_EQ(ids(a.Archives()), (QList<int>{HK::ArchiveSansIndividu}));
  a.Afficher(jour, HK::Emma, 0);
  EXPECT_EQ(ids(a.Archives()), (QList<int>{HK::Emma}));
  // The walk in ids ends on the only row displayed, so the field read here is Emma's.
  EXPECT_EQ(a.Archives().FieldByName(U("LECTEURDES")).AsString(), U("Self entrée"));
  a.Afficher(DateTime::fromDate(2025, 1, 14), 0, 0);
  EXPECT_EQ(ids(a.Archives()), (QList<int>{HK::Chloe}));
  a.AfficherSelection(SelectionIndividus::GetSQLJoins(), U("individu.ID = 3"), 0);
  // A selection is not limited to a day: Chloé appears twice, once for each of the two archived
  // days.
  EXPECT_EQ(ids(a.Archives()), (QList<int>{HK::Chloe, HK::Chloe}));
}

TEST_F(HandKeyTest, ArchivingCopiesEveryTemplateAtOneTime) {
  THandKeyArchive a;
  EXPECT_EQ(a.Archiver(), 5);
  // The school's archives date from January 2025, so this limit isolates the rows just added. A
  // single distinct time means that they form one archive.
  EXPECT_EQ(compte(U("select count(distinct DATE_TIME) from HANDKEY_USERS_ARCHIVE where DATE_TIME > '2025-06-01'")), 1);
  EXPECT_EQ(compte(U("select count(*) from HANDKEY_USERS_ARCHIVE a join HANDKEY_USERS u on u.ID = a.ID and "
                     "u.T8 = a.T8 and u.AUTHORITYLEVEL = a.AUTHORITYLEVEL where a.DATE_TIME > '2025-06-01'")),
            5);
}

TEST_F(HandKeyTest, TheDisplayedArchiveReplacesTheCurrentTemplates) {
  THandKeyArchive a;
  // That day holds 1003, 1005 and 12602. The first two exist and are edited, the third is added,
  // hence 5 + 1 = 6 templates.
  a.Afficher(DateTime::fromDate(2025, 1, 10), 0, 0);
  a.RemplacerAffichees(true);
  EXPECT_EQ(compte(U("select count(*) from HANDKEY_USERS")), 6) << "12602 comes back";
  EXPECT_EQ(compte(U("select T0 from HANDKEY_USERS where ID = 1003")), 1);
  EXPECT_EQ(compte(U("select REJECTTHRESHOLD from HANDKEY_USERS where ID = 1005")), 70);
  EXPECT_EQ(compte(U("select T0 from HANDKEY_USERS where ID = 1009")), 13) << "not displayed, kept";
  // T0 goes from 11 to 1 for 1003; finding 11 in the new archive shows that it was taken before
  // the replacement.
  EXPECT_EQ(compte(U("select count(*) from HANDKEY_USERS_ARCHIVE where DATE_TIME > '2025-06-01' and ID = 1003 and "
                     "T0 = 11")),
            1)
      << "archived first";
}

TEST_F(HandKeyTest, AFailingReplacementChangesNothing) {
  // The threshold of 12602 breaks this constraint, while the other two rows could be written.
  exec(U("alter table HANDKEY_USERS add constraint CHK_REJET check (REJECTTHRESHOLD > 65)"));
  THandKeyArchive a;
  a.Afficher(DateTime::fromDate(2025, 1, 10), 0, 0);
  EXPECT_ANY_THROW(a.RemplacerAffichees(true));  // 12602 has 60
  EXPECT_EQ(compte(U("select T0 from HANDKEY_USERS where ID = 1003")), 11);
  // The three rows of 10 January and the one of 14 January: the archive asked for belongs to the
  // same transaction and goes with it.
  EXPECT_EQ(compte(U("select count(*) from HANDKEY_USERS_ARCHIVE")), 4) << "nor the archive before it";
}

TEST_F(HandKeyTest, OneArchivedTemplateReplacesItsCurrentOne) {
  THandKeyArchive a;
  a.Afficher(DateTime::fromDate(2025, 1, 14), 0, 0);
  // The day has one row, which is therefore the current one. The archive made first covers that
  // template alone, so one new archive row is expected below, not five.
  a.RemplacerSelectionnee(true);
  EXPECT_EQ(compte(U("select T8 from HANDKEY_USERS where ID = 1003")), 108);
  EXPECT_EQ(compte(U("select T8 from HANDKEY_USERS where ID = 1005")), 92);
  EXPECT_EQ(compte(U("select count(*) from HANDKEY_USERS_ARCHIVE where DATE_TIME > '2025-06-01'")), 1);
}

TEST_F(HandKeyTest, WithoutControlKeepsTheFirstValue) {
  THandKeyArchive::PasserSansControle();
  EXPECT_EQ(compte(U("select count(*) from HANDKEY_USERS where T1 = 255 and T2 = 255 and T3 = 255 and T4 = 255 and "
                     "T5 = 255 and T6 = 255 and T7 = 255 and T8 = 255")),
            5);
  // T0 keeps its value of 12; only the eight values after it become 255.
  EXPECT_EQ(compte(U("select T0 from HANDKEY_USERS where ID = 1005")), 12);
}

// ------------------------------------------------------------------ scores

struct ScoreCas {
  const char* nom;
  TFiltreScore filtre;
  // The badges in the order the query returns them, one entry for each passage, so a badge may
  // appear twice.
  QList<int> badges;
};

class ScoreTest : public HandKeyTest, public ::testing::WithParamInterface<ScoreCas> {};

TEST_P(ScoreTest, Filters) {
  // The SQL is opened directly, without the score window, so what is tested is the query alone.
  TZylClientDataSet q;
  BindToGlobalConnection(q);
  q.OpenSQL(THandKeyScore::Requete(GetParam().filtre));
  QList<int> badges;
  // Not sorted, unlike ids: the query's own order is part of what is expected.
  for (q.First(); !q.Eof(); q.Next()) badges << q.FieldByName(U("BADGE")).AsInteger();
  EXPECT_EQ(badges, GetParam().badges);
}

const DateTime J14 = DateTime::fromDate(2025, 1, 14);
const DateTime J15 = DateTime::fromDate(2025, 1, 15);

// Both days are included, and J15 to J15 covers the whole of that day. The three access values
// share out the five passages of the period: 2 refused, 1 blocked and 2 accepted. The last case
// shows that spaces around the number are accepted.
INSTANTIATE_TEST_SUITE_P(
    Cas, ScoreTest,
    ::testing::Values(ScoreCas{"Period", {J14, J15, -1, 0, {}}, {1003, 1005, 1005, 1009, 12600}},
                      ScoreCas{"OneDay", {J15, J15, -1, 0, {}}, {1009, 12600}},
                      ScoreCas{"Refused", {J14, J15, 1, 0, {}}, {1005, 12600}},
                      ScoreCas{"Blocked", {J14, J15, 2, 0, {}}, {1005}},
                      ScoreCas{"Accepted", {J14, J15, 0, 0, {}}, {1003, 1009}},
                      ScoreCas{"ScoreAbove", {J14, J15, -1, 90, {}}, {1005, 1005}},
                      ScoreCas{"Number", {J14, J15, -1, 0, U(" 1005 ")}, {1005, 1005}}),
    [](const ::testing::TestParamInfo<ScoreCas>& i) { return std::string(i.param.nom); });

TEST_F(HandKeyTest, AScoreNumberMustBeANumber) {
  // The text begins with a valid number but is refused whole, while the SQL is being built and
  // before anything is sent to the database.
  EXPECT_ANY_THROW(THandKeyScore::Requete({J14, J15, -1, 0, U("1005 or 1=1")}));
}

}  // namespace
