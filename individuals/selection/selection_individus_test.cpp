// The main selection frame's condition on the school, and a stored
// condition read back into check marks.
#include "individuals/selection/selection_individus.h"
#include "app/data/cdm_test_support.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

namespace Ind = Ecole::Individu;
// An individual with no establishment, who must drop out of the results once "Aucun" is unchecked.
constexpr int SansEtablissement = Ecole::Recherche::VidalTom;

// Runs each test on the database prepared by CdmTest, topped up so that the regime list has a
// known length, and offers helpers to read identifiers and set marks.
class SelectionTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
    // Regimes enough for a list written over its unchecked items: 24 in all
    // (25 items with "Aucun"), whatever the fixture holds.
    const int regimes = scalar(U("select count(*) from REGIME")).toInt();
    // With 6 regimes already there, for instance, this adds ids 100 to 117, 18 rows, to reach 24.
    // With 24 or more it adds none.
    for (int id = 100; id < 100 + 24 - regimes; ++id)
      exec(U("insert into REGIME (ID, DESIGNATION) values (?, ?)"), {id, U("REGIME %1").arg(id)});
  }
  // Reads the first column, so the query must select the identifier first, as RequeteSelection
  // does. Sorting makes comparisons independent of row order, and the dataset is left at its end.
  static QList<int> ids(DataSet& ds) {
    QList<int> r;
    for (ds.First(); !ds.Eof(); ds.Next()) r << ds.Fields(0).AsInteger();
    std::sort(r.begin(), r.end());
    return r;
  }
  // The ids must be in the loaded list, because the row found goes straight to SetChecked.
  static void cocher(DatasetCheckList& liste, const QStringList& ids, bool coche) {
    for (const QString& id : ids) liste.Items().SetChecked(liste.Items().IndexOfID(id), coche);
  }
};

TEST_F(SelectionTest, EverythingCheckedRestrictsNothing) {
  SelectionIndividus s;
  s.Charger();
  // Two establishments and "Aucun", which comes first with the identifier -1.
  EXPECT_EQ(s.Etablissements.Items().Count(), 3);
  EXPECT_EQ(s.Etablissements.Items().ID(0), U("-1"));
  EXPECT_TRUE(s.GetSQLCondition(true).isEmpty());
  EXPECT_TRUE(s.IsAllSelected());
  EXPECT_TRUE(s.GetSelectionLabel(U("\r")).isEmpty());
  // Equal counts show that the joins neither drop nor repeat an individual.
  EXPECT_EQ(ids(s.OuvrirSelection()).size(), scalar(U("select count(*) from INDIVIDU")).toInt());
}

TEST_F(SelectionTest, PickedIndividualsWinOutright) {
  SelectionIndividus s;
  s.Charger();
  // The unchecked regime and the free clause would each restrict the result; neither may appear
  // once someone is picked.
  cocher(s.Regimes, {U("3")}, false);
  s.ClauseSQL = U("INDIVIDU.SEXE = 2");
  s.Individus.Items().Add(U("42"), U("X Y 42"));
  EXPECT_EQ(s.GetSQLCondition(false), U(" INDIVIDU.id in (42)"));
  // The second space comes from the list box condition, which itself begins with one.
  EXPECT_EQ(s.GetSQLCondition(true), U(" and  INDIVIDU.id in (42)"));
  QString where = U("a=1");
  s.AppendSQLCondition(where);
  EXPECT_EQ(where, U("a=1 and  INDIVIDU.id in (42)"));
  EXPECT_FALSE(s.IsAllSelected());
}

TEST_F(SelectionTest, NoneUncheckedExcludesTheIndividualWithoutEstablishment) {
  SelectionIndividus s;
  s.Charger();
  cocher(s.Etablissements, {U("-1")}, false);
  // Unchecking "Aucun" needs no "is not null": a null establishment never satisfies an "in" list,
  // so those individuals drop out.
  EXPECT_EQ(s.GetSQLCondition(false), U(" (INDIVIDU.ETABLISSEMENT in (2,1)) "));
  const QList<int> vus = ids(s.OuvrirSelection());
  EXPECT_EQ(vus.size(), scalar(U("select count(*) from INDIVIDU where ETABLISSEMENT is not null")).toInt());
  EXPECT_FALSE(vus.contains(SansEtablissement));
}

// One point around the switch between the two ways of writing a list: how many regimes stay
// checked, and the text that must follow the field name.
struct CasSeuil {
  int coches;  // of the 25 regime items ("Aucun" included)
  const char* forme;
};

class SeuilTest : public SelectionTest, public ::testing::WithParamInterface<CasSeuil> {};

TEST_P(SeuilTest, ManyCheckedWrittenOverTheUnchecked) {
  SelectionIndividus s;
  s.Charger();
  ASSERT_EQ(s.Regimes.Items().Count(), 25);
  // Unchecks from row `coches` to the end: with 22, rows 22, 23 and 24 lose their marks, and
  // "Aucun" in row 0 stays checked.
  for (int i = GetParam().coches; i < 25; ++i) s.Regimes.Items().SetChecked(i, false);
  const QString condition = s.GetSQLCondition(false);
  // The other lists are fully checked and write nothing, so the regime condition opens the text.
  EXPECT_TRUE(condition.startsWith(U(" (INDIVIDU.regime") + QString::fromUtf8(GetParam().forme))) << condition.toStdString();
}

// The form changes between 20 and 21 checked of 25: five unchecked items still give "in", four
// give "not in".
INSTANTIATE_TEST_SUITE_P(Regimes, SeuilTest,
                         ::testing::Values(CasSeuil{22, " not in ("}, CasSeuil{21, " not in ("}, CasSeuil{20, " in ("},
                                           CasSeuil{12, " in ("}));

TEST_F(SelectionTest, MasquerStatutsKeepsThePupils) {
  SelectionIndividus s;
  s.Charger();
  s.MasquerStatuts();
  EXPECT_FALSE(s.StatutsVisibles);
  // Only status 1 is left, so an individual with another status is not returned.
  EXPECT_EQ(s.GetSQLCondition(false), U(" (INDIVIDU.statut in (1)) "));
  EXPECT_FALSE(ids(s.OuvrirSelection()).contains(Ind::SimonCamille));
}

TEST_F(SelectionTest, FreeClauseLastAndOnlyInTheCondition) {
  SelectionIndividus s;
  s.Charger();
  // Sets the example text only. The condition checked below must carry the SEXE = 2 typed in
  // ClauseSQL, not this SEXE = 1.
  s.AfficherClauseSQL(U("INDIVIDU.SEXE = 1"));
  EXPECT_TRUE(s.ClauseSQLVisible);
  s.ClauseSQL = U("INDIVIDU.SEXE = 2");
  EXPECT_EQ(s.GetSQLCondition(false), U("INDIVIDU.SEXE = 2"));
  cocher(s.Divisions, {U("-1")}, false);
  // Makes sure the division list really restricts something before its text is used as the
  // expected value.
  ASSERT_TRUE(s.Divisions.GetSQLCondition(false).startsWith(U(" (INDIVIDU.DIVISION in (")));
  EXPECT_EQ(s.GetSQLCondition(false), s.Divisions.GetSQLCondition(false) + U(" and INDIVIDU.SEXE = 2"));
  QString where;
  s.AppendSQLCondition(where);
  // AppendSQLCondition goes through GetConditionListes, so the typed clause is absent here
  // although GetSQLCondition has just returned it.
  EXPECT_EQ(where, s.Divisions.GetSQLCondition(false));
  for (int id : ids(s.OuvrirSelection())) EXPECT_NE(id, Ind::SimonCamille);
}

TEST_F(SelectionTest, LabelsOfTheChoice) {
  SelectionIndividus s;
  s.Charger();
  s.Etablissements.Items().UnCheckAll();
  cocher(s.Etablissements, {U("2")}, true);
  EXPECT_EQ(s.GetSelectionLabel(U("\r")), U("Individus sélectionnés : \rEtablissements : Collège Les Tilleuls\r"));
  // The form by lines puts the title on a line of its own with a rule beneath it, and drops the
  // "Individus sélectionnés" heading.
  EXPECT_EQ(s.GetSelectionLabelLines(U("\r\r")),
            U("Etablissements : \r---------------------\rCollège Les Tilleuls\r\r"));
  s.Individus.Items().Add(U("5"), U("BERNARD Emma 1005"));
  // One picked individual replaces the establishment label, although that list is still
  // restricted.
  EXPECT_EQ(s.GetSelectionLabelLines(U("\r")), s.Individus.GetSelectionLabel(U("\r")));
}

TEST_F(SelectionTest, TempoExclusionFollowsTheListAndIsNotARestriction) {
  SelectionIndividus s;
  s.Charger();
  // CaseTempoCochee stays off, so showing the box is enough to switch the exclusion on.
  s.DivisionsTempo.CaseTempoVisible = true;
  // The condition leaves out every individual of a TEMPO division (Arthur
  // Moreau among them) and keeps the others, those without a division too.
  exec(U("update INDIVIDU set DIVISION = null where ID = ?"), {Ind::MartinLea});
  // Asks the database whether one individual passes the current condition. No space is needed
  // after "and" because the condition begins with one.
  const auto retenu = [&](int id) {
    return scalar(U("select count(*) from INDIVIDU where ID = ? and") + s.GetSQLCondition(false), {id}).toInt() == 1;
  };
  EXPECT_FALSE(retenu(Ind::MoreauArthur));
  // Her division was just set to null; a plain "not in" over divisions would lose her, since
  // comparing null is never true.
  EXPECT_TRUE(retenu(Ind::MartinLea));
  EXPECT_TRUE(retenu(Ind::DupontChloe));
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU join DIVISION d on d.ID = INDIVIDU.DIVISION "
                     "where d.DESIGNATION starting with 'TEMPO' and") + s.GetSQLCondition(false))
                .toInt(),
            0);
  // The other half of the check: the count with the condition must equal the count without it, so
  // no individual of another division is lost.
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU join DIVISION d on d.ID = INDIVIDU.DIVISION "
                     "where d.DESIGNATION not starting with 'TEMPO' and") + s.GetSQLCondition(false))
                .toInt(),
            scalar(U("select count(*) from INDIVIDU join DIVISION d on d.ID = INDIVIDU.DIVISION "
                     "where d.DESIGNATION not starting with 'TEMPO'"))
                .toInt());
  EXPECT_TRUE(s.IsAllSelected());
  EXPECT_FALSE(ids(s.OuvrirSelection()).contains(Ind::MoreauArthur));
  // Checking the box lets the TEMPO divisions back in, and no condition remains.
  s.DivisionsTempo.CaseTempoCochee = true;
  EXPECT_TRUE(s.GetSQLCondition(false).isEmpty());
}

// ---------------------------------------------------------------- round trip

struct CasRetour {
  // Becomes part of the test name, so it may hold only letters, digits and underscores.
  const char* nom;
  // Identifiers to uncheck in each list; everything else stays checked after Charger.
  QStringList etabDecoches, divisionsDecochees, regimesDecoches, statutsDecoches;
  bool tempo;
};

class RetourTest : public SelectionTest, public ::testing::WithParamInterface<CasRetour> {};

TEST_P(RetourTest, StoredConditionChecksAFreshFrameTheSameWay) {
  const CasRetour& c = GetParam();
  SelectionIndividus s;
  s.Charger();
  cocher(s.Etablissements, c.etabDecoches, false);
  cocher(s.Divisions, c.divisionsDecochees, false);
  cocher(s.Regimes, c.regimesDecoches, false);
  cocher(s.Statuts, c.statutsDecoches, false);
  s.DivisionsTempo.CaseTempoVisible = c.tempo;
  const QString condition = s.GetSQLCondition(false);

  SelectionIndividus relu;
  relu.Charger();
  // The TEMPO setting is not read back from the condition, so both frames must be given the same
  // one for the texts to match.
  relu.DivisionsTempo.CaseTempoVisible = c.tempo;
  relu.SelectionnerDepuisCondition(condition);
  EXPECT_EQ(relu.GetSQLCondition(false), condition);
  // Equal conditions are not proof enough: a list with nothing checked and one with everything
  // checked both write nothing, so the marks are compared as well.
  for (auto [a, b] : {std::pair{&s.Etablissements, &relu.Etablissements}, std::pair{&s.Divisions, &relu.Divisions},
                      std::pair{&s.Regimes, &relu.Regimes}, std::pair{&s.Statuts, &relu.Statuts}})
    EXPECT_EQ(b->Items().GetCheckedIDs(), a->Items().GetCheckedIDs()) << a->Fieldname.toStdString() << " in "
                                                                      << condition.toStdString();
}

// The regime cases cover both forms: "InOnly" unchecks 5 of 25 and is written with "in", while
// "NotIn" unchecks 3 and is written with "not in". Ids such as 101 and 117 are rows added by
// SetUp. The TEMPO cases check that the sub-select disturbs no marks, alone or after a division
// list.
INSTANTIATE_TEST_SUITE_P(
    Etats, RetourTest,
    ::testing::Values(CasRetour{"InOnly", {}, {}, {U("-1"), U("1"), U("2"), U("4"), U("6")}, {}, false},
                      CasRetour{"NotIn", {}, {}, {U("3"), U("101"), U("102")}, {}, false},
                      CasRetour{"NotInWithoutNone", {}, {}, {U("-1"), U("3")}, {}, false},
                      CasRetour{"NoneUncheckedIn", {U("-1")}, {U("6")}, {}, {U("2")}, false},
                      CasRetour{"TempoOnly", {}, {}, {}, {}, true},
                      CasRetour{"TempoAfterList", {U("2")}, {U("4"), U("5")}, {U("-1"), U("117")}, {}, true}),
    [](const ::testing::TestParamInfo<CasRetour>& info) { return std::string(info.param.nom); });

// What a run that puts a clause of its own beside the choice reads: the
// picked individuals, else the lists, and never the typed clause.
TEST_F(SelectionTest, ConditionListesLeavesTheFreeClauseOut) {
  SelectionIndividus s;
  s.Charger();
  s.AfficherClauseSQL(QString());
  s.ClauseSQL = U("INDIVIDU.ID = 1");
  QString vide;
  s.GetConditionListes(vide);
  // Every list is checked, so nothing is written even though ClauseSQL is filled.
  EXPECT_TRUE(vide.isEmpty());

  cocher(s.Statuts, {U("1")}, false);
  QString listes = U("x=1");
  s.GetConditionListes(listes);
  EXPECT_EQ(listes, U("x=1 and ") + s.Statuts.GetSQLCondition(false));
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // Starts from an empty text because "x=1" above only tests the joining and names no real column.
  QString seule;
  s.GetConditionListes(seule);
  ds.OpenSQL(U("select INDIVIDU.ID from INDIVIDU where ") + seule);
  const QList<int> commensaux = ids(ds);
  EXPECT_TRUE(commensaux.contains(Ind::SimonCamille));
  EXPECT_FALSE(commensaux.contains(Ind::MartinLea));  // the clause would have kept only her

  s.Individus.Items().Add(U("5"), U("BERNARD Emma 1005"));
  s.Individus.Items().Add(U("9"), U("DURAND Manon 1009"));
  QString choisis;
  s.GetConditionListes(choisis);
  // The status list is still restricted, but the two picks replace it.
  EXPECT_EQ(choisis, U(" INDIVIDU.id in (5,9)"));
}

TEST_F(SelectionTest, ToutDecocherEmptiesEverything) {
  SelectionIndividus s;
  s.Charger();
  s.Individus.Items().Add(U("5"), U("BERNARD Emma 1005"));
  s.ToutDecocher();
  EXPECT_EQ(s.Individus.Items().Count(), 0);
  EXPECT_TRUE(s.Regimes.Items().IsNoneChecked());
  // Nothing checked counts as no restriction, just like everything checked.
  EXPECT_TRUE(s.GetSQLCondition(false).isEmpty());
}

}  // namespace
