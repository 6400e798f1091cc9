// The division list of reports and its TEMPO rule, on the school: TEMPO_2024
// (division 6) is the temporary division of MOREAU Arthur; SIMON Camille and
// LAURENT Paul have no division.
#include "reports/liste_divisions.h"
#include "app/data/cdm_test_support.h"
#include "foundation/ui/dataset_check_list.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include "reports/dm.h"
#include <gtest/gtest.h>

namespace {

namespace Ind = Ecole::Individu;
namespace Div = Ecole::Division;

// Written out in full instead of being built by ConditionSansTempo, so that a change in the
// produced text shows up. The leading space belongs to it, as the comparisons are exact.
const QString kSansTempo = U(" (INDIVIDU.DIVISION is null or INDIVIDU.DIVISION not in (select id from DIVISION where "
                             "designation like 'TEMPO%'))");

class DivisionsTest : public CdmTest {
protected:
  // The report module reads the rule when it is created.
  void regle(int roza3, int sansTempo) {
    exec(U("update PARAM_APPLI set ROZA3 = ?, ETAT_NO_DISPLAY_TEMPO = ?"), {roza3, sansTempo});
    demarrer();
  }
  // Runs a condition against the real rows, which shows that the text is valid SQL and keeps the
  // right people. An empty condition gives the whole table, the reference for the counts.
  QList<int> individus(const QString& condition) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(U("select ID from INDIVIDU") + (condition.isEmpty() ? QString() : U(" where ") + condition));
    QList<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.Fields(0).AsInteger();
    return ids;
  }
  // Reads the setting from the table rather than from the module, to tell a stored choice from one
  // merely held in memory.
  int parametre() { return scalar(U("select ETAT_NO_DISPLAY_TEMPO from PARAM_APPLI")).toInt(); }
  // The list's lines: every division of the school and the line of the
  // individuals without one; without TEMPO, one less.
  int toutes() { return scalar(U("select count(*) from DIVISION")).toInt() + 1; }
};

// Two settings and the state of the box go in; the last three fields are what must come out. The
// name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct CasTempo {
  const char* nom;
  int roza3, sansTempo;
  bool caseCochee;
  bool caseVisible;
  bool tempoDansLaListe;
  bool conditionTempo;
};

class TempoTest : public DivisionsTest, public ::testing::WithParamInterface<CasTempo> {};

TEST_P(TempoTest, BoxListAndConditionFollowTheSetting) {
  const CasTempo& c = GetParam();
  regle(c.roza3, c.sansTempo);
  DatasetCheckList liste;
  ListeDivisionsTempo d(liste);
  // Ticked before Creer because loading looks at the box: ticked afterwards, the list would
  // already have been filled without the TEMPO divisions.
  d.CaseTempoCochee = c.caseCochee;
  d.Creer();
  EXPECT_EQ(d.CaseTempoVisible, c.caseVisible);
  EXPECT_EQ(liste.Items().ID(0), U("-1"));
  EXPECT_EQ(liste.Items().Caption(0), U("Aucun"));
  EXPECT_TRUE(liste.Items().IsAllChecked());
  // A missing id gives a negative index, so the comparison turns the position into "is it in the
  // list".
  EXPECT_EQ(liste.Items().IndexOfID(QString::number(Div::Tempo)) >= 0, c.tempoDansLaListe);
  EXPECT_EQ(liste.Items().Count(), c.tempoDansLaListe ? toutes() : toutes() - 1);
  // Every division checked: only the TEMPO rule can restrict.
  EXPECT_EQ(d.GetWhere(false), c.conditionTempo ? kSansTempo : QString());
  EXPECT_TRUE(d.EstToutOuRien());
  const QList<int> vus = individus(d.GetWhere(false));
  // The same rule seen in the rows: the pupil of the TEMPO division disappears with the condition,
  // while the one without a division stays thanks to its "is null" part.
  EXPECT_EQ(vus.contains(Ind::MoreauArthur), !c.conditionTempo);
  EXPECT_TRUE(vus.contains(Ind::SimonCamille));
  const int tempo = individus(QStringLiteral("DIVISION = %1").arg(Div::Tempo)).size();
  // Exactly the individuals of the TEMPO division may be missing. A condition that also dropped
  // those without a division would give a smaller number.
  EXPECT_EQ(vus.size(), individus(QString()).size() - (c.conditionTempo ? tempo : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Reglages, TempoTest,
    ::testing::Values(CasTempo{"HiddenBoxUnticked", 1, 1, false, true, false, true},
                      CasTempo{"HiddenBoxTicked", 1, 1, true, true, true, false},
                      CasTempo{"NotHidden", 1, 0, false, false, true, false},
                      // Without the version-3 behaviour the setting is not read.
                      CasTempo{"HiddenWithoutVersion3", 0, 1, false, false, true, false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(DivisionsTest, ConditionLabelsAndChecks) {
  regle(1, 1);
  DatasetCheckList liste;
  ListeDivisionsTempo d(liste);
  d.Creer();
  EXPECT_EQ(liste.Fieldname, U("INDIVIDU.DIVISION"));
  d.SetIDsCoches(U("2,1"));
  // Division 2 is "1ERE B" and 1 is "2NDE A", so "2,1" is also the order of the lines on screen,
  // and the labels below follow it.
  EXPECT_EQ(d.GetIDsCoches(), (QStringList{U("2"), U("1")}));
  EXPECT_FALSE(d.EstToutOuRien());
  // The list's condition has a space at each end, and the joining " and " brings its own. The
  // doubled spaces in the expected texts come from there.
  const QString liste21 = U(" (INDIVIDU.DIVISION in (2,1)) ");
  EXPECT_EQ(d.GetWhere(false), liste21 + U(" and ") + kSansTempo);
  EXPECT_EQ(d.GetWhere(true), U(" and ") + liste21 + U(" and ") + kSansTempo);
  QString where = U("a=1");
  d.AjouterWhere(where);
  EXPECT_EQ(where, U("a=1 and ") + liste21 + U(" and ") + kSansTempo);
  where.clear();
  d.AjouterWhere(where);
  EXPECT_EQ(where, liste21 + U(" and ") + kSansTempo);
  EXPECT_EQ(d.GetSelectionLabel(U("\r")), U("Divisions : 1ERE B,2NDE A\r"));
  EXPECT_EQ(d.GetSelectionLabelLignes(U("\r\r")), U("Divisions : \r---------------------\r1ERE B,2NDE A\r\r"));
  EXPECT_EQ(U("---------------------").size(), 21);
  d.CheckAll();
  // With everything checked the label is empty although the condition still excludes the TEMPO
  // divisions: the label speaks of the checks only.
  EXPECT_TRUE(d.GetSelectionLabelLignes(U("\r")).isEmpty());
  EXPECT_EQ(d.GetWhere(false), kSansTempo);
  // Another field set by the host form stays.
  DatasetCheckList autre;
  // Set before the rules object is built, since its constructor fills in the field only when it is
  // empty. The exclusion must then use this field too, not INDIVIDU.DIVISION.
  autre.Fieldname = U("d.id");
  ListeDivisionsTempo a(autre);
  a.Creer();
  EXPECT_EQ(a.GetWhere(false), U(" (d.id is null or d.id not in (select id from DIVISION where designation like 'TEMPO%'))"));
}

TEST_F(DivisionsTest, WorkstationEstablishmentsNarrowTheList) {
  regle(1, 0);
  selectionner(QString::number(Ecole::Etablissement::College), true);
  DatasetCheckList liste;
  ListeDivisionsTempo d(liste);
  d.Creer();
  // The line without a division stays in front whatever the establishment. Division 6, the TEMPO
  // one, is present because the rule is off in this test.
  EXPECT_EQ(liste.Items().GetIDs(), (QStringList{U("-1"), U("2"), U("1"), U("14200"), U("12500"), U("12501"), U("6"), U("3")}));
}

TEST_F(DivisionsTest, CancelledChoiceChangesNothing) {
  regle(1, 1);
  DatasetCheckList liste;
  ListeDivisionsTempo d(liste);
  d.Creer();
  liste.Items().SetChecked(1, false);
  const QString avant = d.GetWhere(false);
  // 2 is the third button, "Annuler", and -1 is the index of no button at all. Both must count as
  // a refusal.
  for (int reponse : {2, -1}) {
    ui.answers = {reponse};
    EXPECT_FALSE(d.ChoisirAffichage());
    EXPECT_EQ(ui.shown.last().kind, U("choose"));
    EXPECT_EQ(ui.lastText(), U("Choisir d'afficher ou non les divisions TEMPO dans tous les états\n"
                               "AFFICHER les divisions TEMPO dans tous les états\n"
                               "NE PAS AFFICHER les divisions TEMPO dans tous les états\nAnnuler"));
    EXPECT_TRUE(d.CaseTempoVisible);
    EXPECT_TRUE(dm->SansDivisionsTempo());
    EXPECT_EQ(d.GetWhere(false), avant);
    EXPECT_EQ(liste.Items().Count(), toutes() - 1);
    EXPECT_EQ(parametre(), 1);
  }
}

TEST_F(DivisionsTest, ChoiceIsStoredAndTheListReloads) {
  regle(1, 0);
  DatasetCheckList liste;
  ListeDivisionsTempo d(liste);
  d.Creer();
  // One line is unticked so that finding everything checked afterwards proves that the list was
  // reloaded, not merely shortened.
  liste.Items().SetChecked(1, false);
  ASSERT_FALSE(d.CaseTempoVisible);
  ui.answers = {1};  // "NE PAS AFFICHER les divisions TEMPO dans tous les états"
  EXPECT_TRUE(d.ChoisirAffichage());
  EXPECT_EQ(parametre(), 1);
  EXPECT_TRUE(dm->SansDivisionsTempo());
  EXPECT_TRUE(d.CaseTempoVisible);
  EXPECT_EQ(liste.Items().Count(), toutes() - 1);
  EXPECT_TRUE(liste.Items().IsAllChecked());
  EXPECT_EQ(d.GetWhere(false), kSansTempo);
  // A module created later reads the stored rule.
  TDM relu;
  // The first module could answer from memory; a second one, created after the choice, has only
  // the database to read from.
  EXPECT_TRUE(relu.SansDivisionsTempo());

  ui.answers = {0};  // "AFFICHER ..."
  // The way back: the box is hidden again, the TEMPO line returns, and with every line checked and
  // no exclusion the condition is empty.
  EXPECT_TRUE(d.ChoisirAffichage());
  EXPECT_EQ(parametre(), 0);
  EXPECT_FALSE(d.CaseTempoVisible);
  EXPECT_EQ(liste.Items().Count(), toutes());
  EXPECT_TRUE(d.GetWhere(false).isEmpty());
}

TEST(TDMSansConnexion, NoDatabaseMeansNoRule) {
  TDM dm;
  // The module must also work without a database, and then it reports no rule, so that the TEMPO
  // divisions stay visible.
  EXPECT_FALSE(dm.SansDivisionsTempo());
  EXPECT_EQ(TDM::RequeteDivisions(QString(), true),
            U(" SELECT DIVISION.id, DIVISION.designation, ETABLISSEMENT.designation, DIVISION.cycle,  "
              "DIVISION.primeentree, DIVISION.primequalif, DIVISION.primeequip FROM DIVISION  left join ETABLISSEMENT on "
              "DIVISION.etablissement = ETABLISSEMENT.id  order by DIVISION.designation"));
  // Passing false adds the TEMPO filter. With an establishment condition already there, it follows
  // behind "AND" in the same WHERE.
  EXPECT_TRUE(TDM::RequeteDivisions(U("DIVISION.etablissement in (1)"), false)
                  .endsWith(U(" where DIVISION.etablissement in (1) AND  DIVISION.designation not like 'TEMPO%' order by "
                              "DIVISION.designation")));
}

}  // namespace
