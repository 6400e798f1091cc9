// "Liste générale" and its variants run as the user runs them.
#include "reports/individuals/liste_individus_forms.h"
#include "foundation/ui/result_table.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/testing/school_liste_individus.h"
#include "reports/informations/formes_informations_test_support.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

namespace {
// Base fixture first, then the rows this list needs, so each test runs on the common school with
// its own additions. Tests set data before building the form whose start-up state depends on it.
class ListeGeneraleTest : public FormesInformationsTest {
protected:
  void SetUp() override {
    FormesInformationsTest::SetUp();
    Ecole::ListeIndividus::Ajouter(*db);
  }
  void TearDown() override {
    // AfficherResultat is static and outlives the test. BadgeWindows stores a lambda in it that
    // captures locals by reference, so a later call would write to dead variables if it were not
    // cleared here.
    TFEtatGeneralIndividus::AfficherResultat = {};
    FormesInformationsTest::TearDown();
  }
  static bool ongletVisible(TFEtatGeneralIndividus& f, QWidget* page) {
    return f.Onglets.PageControl->isTabVisible(f.Onglets.PageControl->indexOf(page));
  }
  // The badges of the rows the report was given.
  static QStringList badges(TFEtatGeneralIndividus& f) {
    // Walks dataSDS to its end, so the report or the test must have opened it first, and the
    // cursor is left past the last row. BADGE holds the badge as displayed, mark included.
    QStringList out;
    for (f.dataSDS.First(); !f.dataSDS.Eof(); f.dataSDS.Next()) out << f.dataSDS.FieldByName(U("BADGE")).AsString();
    return out;
  }
};
}  // namespace

TEST_F(ListeGeneraleTest, TheGeneralListMarksEnrolledBadges) {
  exec(U("update PARAMETRES_GENERAUX set NOT_USE_HANDKEY = 0"));
  creer();  // the central module, which knows the hand-key readers
  TFEtatGeneralIndividus f;
  // Goes through the Q_PROPERTY by name, as a menu entry would. A misspelt name still compiles and
  // only creates a dynamic property, leaving the form unchanged.
  f.setProperty("DateBetweenEnabled", false);
  montrer(f, U("etat_liste_generale.png"));
  EXPECT_TRUE(f.AvecHandKey);
  EXPECT_FALSE(f.GroupBoxPeriode->isVisible());
  EXPECT_TRUE(f.PanelEmpreinte->isVisible());
  EXPECT_TRUE(f.Buttonbadgetempo->isVisible()) << "three temporary badges";
  EXPECT_TRUE(f.CheckBoxDisplayGroupe->isVisible()) << "two individuals in groups";
  EXPECT_EQ(f.GetRequestWhere(), U(" where 1 = 1 "));

  // With hand-key readers in use: "1003 #" for DUPONT Chloé, enrolled.
  f.CheckBoxWithHand->click();
  // After the first click "with" is checked; this one checks "without" and clears "with". The
  // third click clears "without", so no hand filter remains and the report can hold both 1003,
  // enrolled, and 1004, not enrolled.
  f.CheckBoxWithoutHand->click();
  EXPECT_FALSE(f.CheckBoxWithHand->isChecked()) << "the boxes uncheck each other";
  f.CheckBoxWithoutHand->click();
  f.CheckBoxDisplayGroupe->click();
  EXPECT_TRUE(ongletVisible(f, f.TabSheetGroupe));
  f.CheckBoxListeDetaillee->setChecked(true);
  f.RadioGroup->SetItemIndex(2);  // "Division"
  f.Onglets.ListBox1->UnCheckAll();
  f.Onglets.ListBox1->CheckID(1);
  verifier(f, visualiser(f, f.Visualiser), U("General/Individus"));
  EXPECT_TRUE(badges(f).contains(U("1003 #")));
  EXPECT_TRUE(badges(f).contains(U("1004")));
}

TEST_F(ListeGeneraleTest, LoginsAndMandateReferences) {
  TFEtatGeneralIndividus l;
  l.setWindowTitle(U("Liste générale"));
  l.setProperty("Mode", U("login"));
  montrer(l, U("etat_liste_logins.png"));
  EXPECT_TRUE(l.PanelLogin->isVisible());
  EXPECT_FALSE(l.AvecHandKey);
  l.CheckBoxAvecLogin->setChecked(true);
  l.CheckBoxSansLogin->setChecked(true);
  // Both boxes stay checked here, unlike the two hand-key boxes, so the condition itself has to
  // choose between them.
  EXPECT_TRUE(l.GetRequestWhere().contains(U("\"SESSION\" is not null"))) << "\"Avec login\" wins";
  EXPECT_FALSE(l.GetRequestWhere().contains(U("\"SESSION\" is null")));
  verifier(l, visualiser(l, l.Visualiser), U("General/login"));
  // The order is by name, not by badge: FOURNIER (1019) comes before MARTIN (1001).
  EXPECT_EQ(badges(l), (QStringList{U("1019"), U("1001")}));

  // Clears every wallet first, so that only individuals 5 and 400 can pass the filter that
  // CheckBoxPreleves applies by default.
  exec(U("update PORTE_MONNAIE set PRELEVEMENT = 0"));
  exec(U("update PORTE_MONNAIE set PRELEVEMENT = 1 where INDIVIDU in (5, 400) and ANNEE = 2024 and TRIMESTRE = 2"));
  TFEtatGeneralIndividus r;
  r.setProperty("Mode", U("rum"));
  montrer(r, U("etat_liste_rum.png"));
  EXPECT_EQ(r.windowTitle(), U("Liste générale RUM"));
  EXPECT_TRUE(r.CheckBoxPreleves->isVisible());
  EXPECT_TRUE(r.CheckBoxPreleves->isChecked());
  EXPECT_FALSE(r.CheckBoxListeDetaillee->isVisible());
  verifier(r, visualiser(r, r.Visualiser), U("General/rum"));
  EXPECT_EQ(badges(r), (QStringList{U("1005"), U("4400")}));
}

TEST_F(ListeGeneraleTest, DeletedRecordsOfTheLastNinetyDays) {
  TFEtatGeneralIndividus f;
  f.setProperty("Mode", U("supprimesRestaurables"));
  montrer(f, U("etat_fiches_supprimees.png"));
  EXPECT_EQ(f.windowTitle(), U("Fiches supprimées"));
  EXPECT_TRUE(f.GroupBoxPeriode->isVisible());
  EXPECT_EQ(f.GroupBoxPeriode->title(), U("Date de suppression"));
  EXPECT_EQ(f.DateBetweenPanel->EditDebut()->Date().toQDate(), QDate::currentDate().addDays(-90));
  // Position 5 of the sorts is "Date création" in the other lists; with deleted records the same
  // position is labelled for the deletion.
  EXPECT_EQ(f.RadioGroup->Items().at(5), U("Date suppression"));
  EXPECT_FALSE(ongletVisible(f, f.TabSheetTranches));
  EXPECT_FALSE(f.PanelOptions->isVisible());
  EXPECT_FALSE(f.Buttonbadgetempo->isVisible()) << "they read the individuals in use";
  EXPECT_TRUE(f.CheckBoxListeDetaillee->isChecked());
  // The default period moves with the day of the run. Fixed dates keep the expected row the same
  // whenever the test runs.
  periode(f.DateBetweenPanel, QDate(2026, 11, 1), QDate(2026, 11, 30));
  // Takes the place of showing the report: it checks the variable handed to it and opens dataSDS,
  // which badges() reads after the click.
  f.MontrerEtat = [&f](Report& r) {
    EXPECT_EQ(r.variable(U("TitreDate")).toString(), U("Suppression"));
    f.dataSDS.Open();
  };
  f.Visualiser->click();
  EXPECT_EQ(badges(f), QStringList{U("950001")});
}

TEST_F(ListeGeneraleTest, BadgeWindows) {
  QStringList vus;
  int lignes = 0;
  // Captures vus and lignes by reference: each click appends its caption and overwrites the row
  // count, so lignes is checked after each click and the captions once at the end.
  TFEtatGeneralIndividus::AfficherResultat = [&](const ResultTable& t, const QString& titre) {
    vus << titre;
    lignes = t.rowCount();
  };
  TFEtatGeneralIndividus f;
  f.setWindowTitle(U("Badge tempo et table badge"));
  f.setProperty("Mode", U("badgesTempo"));
  montrer(f, U("etat_badges_tempo.png"));
  f.Buttonbadgetempo->click();
  EXPECT_EQ(lignes, 3);
  f.RadioGroup->SetItemIndex(5);  // "Date création": a column of the list, not of the window
  f.ButtonTableBadge->click();
  EXPECT_GT(lignes, 40);
  EXPECT_EQ(vus, (QStringList{U("Badge tempo et table badge"), U("Table badge")}));

  // Exactly one temporary badge: the button stays hidden.
  exec(U("update INDIVIDU set BADGE_TEMPO = null where ID <> 3"));
  TFEtatGeneralIndividus un;
  // isHidden and not isVisible: this form is never shown, so isVisible would be false for any of
  // its children. It also proves that the constructor decides on the button.
  EXPECT_TRUE(un.Buttonbadgetempo->isHidden());
}

TEST_F(ListeGeneraleTest, ScholarshipExcessDeducted) {
  TFEtatGeneralIndividus f;
  f.setWindowTitle(U("Individus dont \"excédent bourse\" est déduit "));
  f.setProperty("Mode", U("deductionExcedent"));
  f.setProperty("DateBetweenEnabled", false);
  montrer(f, U("etat_excedent_bourse.png"));
  // The report itself is not examined; opening the dataset is enough to read the rows the
  // variant's statement gives.
  f.MontrerEtat = [&f](Report&) { f.dataSDS.Open(); };
  f.Visualiser->click();
  EXPECT_EQ(badges(f), QStringList{U("4400")});
}
