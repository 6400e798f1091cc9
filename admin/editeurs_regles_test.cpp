// The editors' rules on the school: the fee amounts carried to the
// individuals, the main establishment, the reader's touch panel and
// service settings, the OGIL status and the division's deletion.
#include "admin/editeurs_regles.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include "platform/testing/school_editeurs.h"

namespace {
namespace E = Ecole::Editeurs;

// Fixture that connects `requete` to the school database of the base class through the global
// connection, with the editors' sample rows added. Tests act through `requete` and check the
// stored result with `nombre`.
class EditeursReglesTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this test the next
    // line would go on to use `db` after a failed preparation.
    if (HasFatalFailure()) return;
    E::Ajouter(*db);
    sql.UseAttachment(db.get());
    // The global connection has to be set before `requete` is bound to it on the next line.
    SetGlobalConnection(&sql);
    BindToGlobalConnection(requete);
  }
  void TearDown() override {
    // The teardown undoes the setup in reverse: the dataset is closed first, then the global
    // pointer is cleared before `sql` is closed, and the base class finishes last.
    requete.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  SqlConnection sql;
  // The parameter hides the `sql` connection member; the query runs through the base class's
  // `scalar`.
  int nombre(const QString& sql) { return scalar(sql).toInt(); }
  TZylClientDataSet requete;
};

TEST_F(EditeursReglesTest, NewFeeAmountReachesEveryLineOfTheProductOnly) {
  MettreAJourMontantFraisLien(requete, E::FraisFoyer, Money::fromString(u"12.35"));
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where FRAIS = 800000 and MONTANT = 12.35")), 2);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 1 and MONTANT = 120")), 1) << "another product's line";
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 800000 and MONTANT_REEL = 10")), 1)
      << "the amount actually charged stays";
}

TEST_F(EditeursReglesTest, FirstEstablishmentSavedBecomesMainOnlyWhenNoneIs) {
  EXPECT_FALSE(DevenirEtablissementPrincipal(requete, 2));
  EXPECT_EQ(nombre(U("select MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX")), 1);
  // Both spellings of "no main establishment" are tried, since 0 and null must behave alike.
  for (const char* vide : {"0", "null"}) {
    exec(U("update PARAMETRES_GENERAUX set MAIN_ETABLISSEMENT = ") + QString::fromUtf8(vide));
    EXPECT_TRUE(DevenirEtablissementPrincipal(requete, 2)) << vide;
    EXPECT_EQ(nombre(U("select MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX")), 2);
    // Establishment 2 has just been stored, so a second candidate is refused and the value stays
    // 2.
    EXPECT_FALSE(DevenirEtablissementPrincipal(requete, 1));
    EXPECT_EQ(nombre(U("select MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX")), 2);
  }
}

TEST_F(EditeursReglesTest, TouchPanelAskedToReloadAndAReaderWithoutPanelIsNoError) {
  EXPECT_TRUE(DemanderMajConfigLecteur(requete, E::LecteurPanneau));
  EXPECT_EQ(nombre(U("select DO_MAJ_CONFIG from LECTEUR_TOUCHPANEL where ID = 800000")), 1);
  EXPECT_EQ(nombre(U("select DO_MAJ_CONFIG from LECTEUR_TOUCHPANEL where ID = 3")), 0);
  // The update matches no row here, which is still a successful statement. The false result below
  // needs a real SQL error, obtained by dropping the table.
  EXPECT_TRUE(DemanderMajConfigLecteur(requete, E::LecteurSansPanneau));
  exec(U("drop table LECTEUR_TOUCHPANEL"));
  EXPECT_FALSE(DemanderMajConfigLecteur(requete, E::LecteurPanneau)) << "ignored, reported false";
}

TEST_F(EditeursReglesTest, ReaderGroupsFollowTheService) {
  struct Cas {
    int Service;
    bool Boisson;
    TVisibiliteLecteur Attendu;
  };
  // Service 1 appears with the option on and off because it is the only one that depends on it.
  // Services 7 and 0 have no case of their own and must show nothing.
  const Cas cas[] = {
      {1, true, {false, false, false, true}},  {1, false, {false, false, false, false}},
      {3, true, {true, false, false, false}},  {4, true, {false, true, true, false}},
      {5, true, {false, false, true, false}},  {7, true, {false, false, false, false}},
      {0, true, {false, false, false, false}},
  };
  for (const Cas& c : cas) {
    const TVisibiliteLecteur v = VisibiliteLecteur(c.Service, c.Boisson);
    // Comparing the four flags as one array also catches a group shown in addition to the expected
    // one.
    EXPECT_EQ((std::array{v.Acces, v.Reservation, v.Prestation, v.Boisson}),
              (std::array{c.Attendu.Acces, c.Attendu.Reservation, c.Attendu.Prestation, c.Attendu.Boisson}))
        << c.Service << " " << c.Boisson;
  }
}

TEST_F(EditeursReglesTest, OgilStatusRules) {
  EXPECT_TRUE(StatutOgilVisible(true, false));
  EXPECT_FALSE(StatutOgilVisible(true, true));
  EXPECT_FALSE(StatutOgilVisible(false, false));
  EXPECT_TRUE(StatutOgilRequis(true, U("2NDE B"), false));
  // "TEMPO_2025" turns the requirement off even though the link is on and the establishment is not
  // a college.
  EXPECT_FALSE(StatutOgilRequis(true, U("TEMPO_2025"), false));
  EXPECT_FALSE(StatutOgilRequis(true, U("2NDE B"), true)) << "a college";
  EXPECT_FALSE(StatutOgilRequis(false, U("2NDE B"), false));
}

TEST_F(EditeursReglesTest, BankCodeChoice) {
  EXPECT_EQ(ChoisirCodeBanque(QString(), 30004), ChoixCodeBanque::Prendre);
  // Spaces alone count as no code, so the choice is taken without a question.
  EXPECT_EQ(ChoisirCodeBanque(U("  "), 30004), ChoixCodeBanque::Prendre);
  EXPECT_EQ(ChoisirCodeBanque(U("30004"), 30004), ChoixCodeBanque::Rien);
  EXPECT_EQ(ChoisirCodeBanque(U("20041"), 30004), ChoixCodeBanque::Demander);
  // Zero means that nothing was chosen, and the existing code is left alone.
  EXPECT_EQ(ChoisirCodeBanque(U("20041"), 0), ChoixCodeBanque::Rien);
  EXPECT_EQ(ChoisirCodeBanque(QString(), 1234), ChoixCodeBanque::Prendre);
  EXPECT_EQ(CodeBanqueTexte(1234), U("01234"));
  EXPECT_TRUE(EstModePrelevement(U("<PRELEVEMENT>")));
  // The comparison with the protected mode is exact, case included.
  EXPECT_FALSE(EstModePrelevement(U("<prelevement>")));
}

TEST_F(EditeursReglesTest, DivisionDeletedWithItsRowsAndNothingElse) {
  // A rule of the division on a reader: it goes with the division, leaving
  // no row naming a division no longer there.
  exec(U("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, DEBUT, FIN) values (800000, 1, 1, "
         "2, 800000, 1, '1899-12-30 11:00:00', '1899-12-30 14:00:00')"));
  exec(U("insert into ACCES_LECTEURS (ID, ACCES, LECTEUR) values (800000, 800000, 1)"));
  // Both totals are taken after the insertions above and before the deletion, so the differences
  // checked below measure what the deletion removed: one rule and two individuals.
  const int individus = nombre(U("select count(*) from INDIVIDU"));
  const int regles = nombre(U("select count(*) from ACCES"));
  SupprimerDivision(requete, E::Division);
  EXPECT_EQ(nombre(U("select count(*) from ACCES where REGROUPEMENT = 2 and VALEUR = 800000")), 0);
  EXPECT_EQ(nombre(U("select count(*) from ACCES_LECTEURS where ACCES = 800000")), 0);
  EXPECT_EQ(nombre(U("select count(*) from ACCES")), regles - 1) << "the other owners' rules stay";
  EXPECT_EQ(nombre(U("select count(*) from DIVISION where ID = 800000")), 0);
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU where DIVISION = 800000")), 0);
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU")), individus - 2);
  EXPECT_EQ(nombre(U("select count(*) from SUSPENSION where ID = 800000")), 0);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 800000")), 0);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 1")), 1) << "another division's line";
  // The expected text is written out in full, accents and the space before the final full stop
  // included, so a change in the log line shows here.
  EXPECT_EQ(LigneJournalSuppressionDivision(800000),
            U("-Suppression, par l'utilisateur, de la division 800000 et des individus associés ."));
}

// Proves that the deletion is a single transaction: an error in its last statement must bring back
// the rows removed by the earlier ones.
TEST_F(EditeursReglesTest, DivisionDeletionFailingAfterTheIndividualsKeepsEverything) {
  exec(U("create exception E_DIVISION 'division protégée'"));
  // The trigger fires on the DIVISION delete, which SupprimerDivision runs last, so suspensions,
  // fee lines and individuals have already been deleted when the exception is raised.
  exec(U("create trigger T_DIVISION for DIVISION before delete as begin exception E_DIVISION; end"));
  // The exception must also reach the caller and not be swallowed.
  EXPECT_ANY_THROW(SupprimerDivision(requete, E::Division));
  EXPECT_EQ(nombre(U("select count(*) from DIVISION where ID = 800000")), 1);
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU where DIVISION = 800000")), 2);
  EXPECT_EQ(nombre(U("select count(*) from SUSPENSION where ID = 800000")), 1);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 800000")), 1);
}

// What the editor shows of a division: its own rows, no other division's.
TEST_F(EditeursReglesTest, DivisionEditorReadsItsOwnIndividualsAndFeeLines) {
  // One dataset serves the three openings in turn, which also checks that a query with a bound
  // division can be followed by another, and then by one without a parameter.
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  OuvrirIndividusDivision(ds, E::Division);
  EXPECT_EQ(ds.RecordCount(), 2);
  OuvrirFraisDivision(ds, E::Division);
  ASSERT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(ds.FieldByName(U("ID")).AsInteger(), 800000);
  OuvrirEtablissementsDivision(ds);
  // The expected count comes from the database itself, so the check does not depend on how many
  // establishments the sample holds.
  EXPECT_EQ(ds.RecordCount(), nombre(U("select count(*) from ETABLISSEMENT where ID > 0")));
}

}  // namespace

namespace {

// Writes known values into the three settings tables, then reads them back through
// LireContexteDivision, first as an ordinary workstation and then as a school-life one.
TEST_F(EditeursReglesTest, DivisionEditorContextReadFromTheSettings) {
  // BOURSE_NOT_ACTIF = 0 must come out as BoursesGerees true, the one setting whose sense is
  // inverted.
  exec(U("update PARAM_APPLI set LIMITE_CONSO = 1, SUSPENSION_NOT_ACTIF = 1, BOURSE_NOT_ACTIF = 0"));
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL_OGIL = 1"));
  exec(U("update PARAM_VIE_SCOLAIRE set NOT_ACCES = 1, NOT_SUSPENSION = 0, NOT_MODIF_DIVISION = 1"));
  TContexteDivision c = LireContexteDivision(requete, {1, 2}, false);
  EXPECT_TRUE(c.LimiteConso);
  EXPECT_TRUE(c.SuspensionNotActif);
  EXPECT_TRUE(c.BoursesGerees);
  EXPECT_TRUE(c.OgilActif);
  // NOT_ACCES is 1 in the table at this point, so false shows that the switch was not read.
  EXPECT_FALSE(c.NotAcces) << "only read on a school-life workstation";
  c = LireContexteDivision(requete, {1, 2}, true);
  EXPECT_TRUE(c.NotAcces);
  // Left at 0 between two switches set to 1, it would reveal a column read into the wrong field.
  EXPECT_FALSE(c.NotSuspension);
  EXPECT_TRUE(c.NotModifDivision);
  // With the column gone the query throws and the default 0 is used, so the suspensions are not
  // turned off.
  exec(U("alter table PARAM_APPLI drop SUSPENSION_NOT_ACTIF"));
  EXPECT_FALSE(LireContexteDivision(requete, {}, false).SuspensionNotActif) << "an older database";
}

// Works on contexts built by hand, changing a few fields at a time; no setting is read from the
// database.
TEST_F(EditeursReglesTest, DivisionEditorPagesAndRestrictions) {
  TContexteDivision c;
  // The default context has no service in use, so 1 and 2 are added to make the scholarships and
  // products pages appear.
  c.ServicesUtilises = {1, 2};
  TVisibiliteDivision v = VisibiliteDivision(c);
  EXPECT_TRUE(v.PageSuspensions && v.PageBourses && v.PageProduits && v.Ajouter && v.Supprimer && v.Modifier);
  EXPECT_FALSE(v.LimiteConso);
  EXPECT_EQ(v.TitreBourses, U("Bourses"));
  c.LimiteConso = true;
  c.SuspensionNotActif = true;
  v = VisibiliteDivision(c);
  EXPECT_EQ(v.TitreBourses, U("Bourses - Limite conso"));
  EXPECT_TRUE(v.LimiteConso);
  EXPECT_FALSE(v.PageSuspensions);
  // Returning to the defaults drops the switches set above, so that the missing service 1 is the
  // only reason left for hiding the scholarships page.
  c = {};
  c.ServicesUtilises = {2};
  EXPECT_FALSE(VisibiliteDivision(c).PageBourses) << "no restaurant";
  c.ServicesUtilises = {1};
  c.BoursesGerees = false;
  EXPECT_FALSE(VisibiliteDivision(c).PageBourses);
  // Service 2 is absent from this context, which hides the products page whatever the scholarships
  // setting.
  EXPECT_FALSE(VisibiliteDivision(c).PageProduits);
  // School life: no addition, deletion, scholarships nor fees; the switches.
  c = {};
  c.ServicesUtilises = {1, 2};
  c.VieScolaire = true;
  v = VisibiliteDivision(c);
  EXPECT_FALSE(v.Ajouter || v.Supprimer || v.PageBourses || v.PageProduits);
  // School life alone does not forbid modifying or make a page read-only; that takes the three
  // switches set below.
  EXPECT_TRUE(v.Modifier);
  EXPECT_FALSE(v.SuspensionsLectureSeule || v.AccesLectureSeule);
  c.NotAcces = c.NotSuspension = c.NotModifDivision = true;
  v = VisibiliteDivision(c);
  EXPECT_FALSE(v.Modifier);
  EXPECT_TRUE(v.SuspensionsLectureSeule && v.AccesLectureSeule);
  // Covers the four valid pages in tab order.
  EXPECT_EQ((std::array{AideDivisionPage(0), AideDivisionPage(1), AideDivisionPage(2), AideDivisionPage(3)}),
            (std::array{15, 13, 20, 31}));
}

}  // namespace
