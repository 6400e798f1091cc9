// The statements of the "Informations" reports, of the generic list of
// individuals and of the drink-ticket and suspension lists, on the school
// with their rows (platform/testing/school_informations.h): every variant
// prepared by the server, and the rows the edge cases call for.
#include "reports/informations/etats_informations.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_informations.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
namespace EI = EtatsInformations;
namespace In = Ecole::Informations;

// Gives each test the school with the extra rows and one dataset to query them. The connection
// borrows the attachment the base class opened, so rows written through exec and rows read through
// the dataset meet in the same database.
class EtatsInformationsTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    In::Ajouter(*db);
    sql.UseAttachment(db.get());
    // The order counts: the connection needs its attachment before it becomes the global one, and
    // the dataset is bound last, to whatever connection is global at that moment.
    SetGlobalConnection(&sql);
    BindToGlobalConnection(ds);
  }
  void TearDown() override {
    // Taken down in reverse: the dataset closes while its connection still works, the global
    // pointer is cleared before the connection it designates closes, and the base class ends last
    // because it owns the attachment.
    ds.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // The values of one column, row by row.
  QStringList colonne(const QString& requete, const char* champ) {
    // One dataset serves every call, so the previous result is closed first. Two calls with the
    // same statement run it twice, and their columns can be compared line by line only if the sort
    // is the same.
    ds.Close();
    ds.OpenSQL(requete);
    QStringList l;
    for (ds.First(); !ds.Eof(); ds.Next()) l << ds.FieldByName(S(champ)).AsString();
    return l;
  }
  // Runs the suspension statement for 10 to 20 March 2026 and gives lines such as "DURAND Manon:
  // Cafétéria", which the tests can search as text.
  QStringList suspensions(const QString& where) {
    ds.Close();
    ds.SetCommandText(EI::RequeteSuspensions(where, EI::TrisSuspensions()[0].orderBy));
    // The parameters come from the names in the statement, so they are set after the command text
    // and before Open.
    ds.Params().ParamByName(S("DEBUT_PERIODE")).SetAsDate(DateTime::fromDate(2026, 3, 10));
    ds.Params().ParamByName(S("FIN_PERIODE")).SetAsDate(DateTime::fromDate(2026, 3, 20));
    ds.Open();
    QStringList l;
    // Only reasons beginning with "INFO " are kept, and those five characters are then cut off.
    // Other suspensions of the school therefore cannot disturb the expectations.
    for (ds.First(); !ds.Eof(); ds.Next())
      if (ds.FieldByName(S("MOTIF")).AsString().startsWith(S("INFO ")))
        l << ds.FieldByName(S("NOM")).AsString() + S(" ") + ds.FieldByName(S("PRENOM")).AsString() + S(": ") +
                 ds.FieldByName(S("MOTIF")).AsString().mid(5);
    return l;
  }
  // Declared before the dataset so that it is destroyed after it.
  SqlConnection sql;
  TZylClientDataSet ds;
};
}  // namespace

TEST(EtatsInformationsRegles, JoinersSortsAndTheTable) {
  // Ten definitions for eleven forms: the division report has two lists and its own statement,
  // RequeteDivisions, and is not in this table. Adding a report to the table changes this number.
  ASSERT_EQ(EI::Liste().size(), 10);
  const TEtatInformation& aides = EI::Definition(S("TFEtatInformationsAides"));
  EXPECT_EQ(EI::Where(aides, QString()), QString()) << "every aid or none checked: no WHERE";
  EXPECT_EQ(EI::Where(aides, S("AIDES.ID in (1,2)")), S("where AIDES.ID in (1,2)"));
  const TEtatInformation& bourses = EI::Definition(S("TFEtatInformationsAutresBourses"));
  // This query already has a WHERE, so the condition is joined to it with " and " instead of a
  // second "where". The final space is where the sort would follow; index -1 adds none.
  EXPECT_TRUE(EI::Requete(bourses, S("BOURSES_DEF.ID in (13)"), -1)
                  .endsWith(S("where autre_bourse=1 and BOURSES_DEF.ID in (13) ")))
      << "behind the query's own WHERE, no sort chosen: no ORDER BY";
  EXPECT_EQ(bourses.triInitial, -1);
  // The three spaces are what an empty condition leaves between the table and the sort. "2,1" are
  // column positions, so moving a column in the select list changes the sort without any error.
  EXPECT_TRUE(EI::Requete(aides, QString(), 1).endsWith(S("FROM AIDES   ORDER BY 2,1")));
  // Definition returns a reference and has no empty value to give for an unknown class, so it
  // throws.
  EXPECT_THROW(EI::Definition(S("TFEtatInconnu")), Error);
  // The two payment reports print on one template, which is why the golden text of the first is
  // named after both.
  EXPECT_EQ(EI::Definition(S("TFEtatInformationsReglementsOrganismes")).modele,
            EI::Definition(S("TFEtatInformationsReglementsDomiciliations")).modele);
  EXPECT_TRUE(EI::Definition(S("TFEtatInformationsRegimes")).countRegime);
}

TEST_F(EtatsInformationsTest, EveryVariantIsAStatementTheServerAccepts) {
  QStringList requetes;
  for (const TEtatInformation& e : EI::Liste()) {
    const QString condition = e.champ + S(" in (1,2)");
    // Starts at -1 to include the statement without a sort. A report with two sorts gives three
    // turns, each with and without a condition: six statements.
    for (int tri = -1; tri < e.tris.size(); ++tri) {
      requetes << EI::Requete(e, QString(), tri) << EI::Requete(e, condition, tri);
    }
    if (e.countRegime) requetes << EI::RequeteCountRegime(EI::Where(e, condition));
  }
  requetes << EI::RequeteDivisions(QString(), QString())
           << EI::RequeteDivisions(S("ETABLISSEMENT.id in (1)"), S("division.id in (1,2)"));
  // Begins with " and " because it is always put behind an existing WHERE, as the forms' own
  // selection is.
  const QString selection = S(" and INDIVIDU.ETABLISSEMENT in (1) and INDIVIDU.regime in (1,3)");
  for (const TTriEtat& t : EI::TrisIndividus())
    requetes << EI::GetSQLIndividus(QString()) + EI::GetWhereIndividus(S("NO_COURRIER = 1"), selection) +
                    S(" ORDER BY ") + t.orderBy;
  // Covers the other form of the select, with an additional column and neither condition nor sort.
  requetes << EI::GetSQLIndividus(S("INDIVIDU.mail")) + EI::GetWhereIndividus(QString(), QString());
  // Each mode goes through its own list of sorts: the chronological one exists only in detail,
  // where the columns it sorts by are present.
  for (bool cumul : {false, true})
    for (const TTriEtat& t : EI::TrisBoissons(cumul))
      requetes << EI::RequeteBoissons(cumul, selection, S("passage.jour between '2026-03-10' and '2026-03-20'"),
                                      t.orderBy);
  // Both ends are prepared, everything restricted and nothing restricted, because the clause is
  // assembled differently when its parts are empty.
  for (const TTriEtat& t : EI::TrisSuspensions())
    requetes << EI::RequeteSuspensions(EI::WhereSuspensions(selection, S("SUSPENSION.SERVICE in (1,5)")), t.orderBy)
             << EI::RequeteSuspensions(EI::WhereSuspensions(QString(), QString()), t.orderBy);
  requetes << EI::RequeteServicesSuspensions();
  // Compared with an empty list rather than by its size, so that a failure prints the entries
  // returned.
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}

TEST_F(EtatsInformationsTest, PrestationWindowsRegimeCountAndAccountAllocation) {
  const TEtatInformation& p = EI::Definition(S("TFEtatInformationsPrestations"));
  // This local text hides the fixture's connection of the same name until the end of the test.
  const QString sql = EI::Requete(p, S("PRESTATION.ID in (519000,519001)"), 0);
  // Three windows: first-second-third and first-third with no third; two: one line.
  EXPECT_EQ(colonne(sql, "PRESTATION"),
            (QStringList{S("Goûter trois créneaux"), S("Goûter trois créneaux"), S("Étude deux créneaux")}));
  // Two of the three lines lack a third window: the first-and-third line of the three-window
  // service, and the single line of the two-window one.
  EXPECT_EQ(colonne(sql, "HEURE_DEBUT_3").count(QString()), 2);

  const TEtatInformation& r = EI::Definition(S("TFEtatInformationsRegimes"));
  EXPECT_EQ(colonne(EI::RequeteCountRegime(EI::Where(r, S("REGIME.ID in (1,3)"))), "COUNT_REGIME"), QStringList{S("2")});

  const TEtatInformation& c = EI::Definition(S("TFEtatInformationsComptes"));
  // Three shapes of the label: allocated to a service, without allocation, where the dash stays
  // with nothing behind it, and a product with its trip, school and kind. The sort follows the
  // label, not the order of the ids.
  EXPECT_EQ(colonne(EI::Requete(c, S("c.ID in (519000,519001,1)"), 0), "COMPTE"),
            (QStringList{S("RESTAURATION FORFAIT - Restauration - Forfait"), S("SANS AFFECTATION - "),
                         S("VOYAGES INTERNES - Produits - Voyage à Londres - Lycée Jean Moulin - INTERNE")}));
}

TEST_F(EtatsInformationsTest, GenericListSortedByDivision) {
  const QString sql = EI::GetSQLIndividus(QString()) +
                      EI::GetWhereIndividus(QString(), S(" and INDIVIDU.id in (1,4,6)")) + S(" ORDER BY ") +
                      EI::TrisIndividus()[2].orderBy;
  // Column 4 is the division and comes first, then the name columns. Sorted by name alone, DUPONT
  // would lead; here he comes last because his division does.
  EXPECT_TRUE(sql.endsWith(S("ORDER BY 4,2,3")));
  EXPECT_EQ(colonne(sql, "NOM"), (QStringList{S("MARTIN"), S("PETIT"), S("DUPONT")}));  // 2NDE A, then TERM C
}

TEST_F(EtatsInformationsTest, DrinksCumulatedAndInDetail) {
  const QString dates = S("passage.jour between '2026-03-01' and '2026-03-31'");
  const QString cumul = EI::RequeteBoissons(true, QString(), dates, EI::TrisBoissons(true)[0].orderBy);
  EXPECT_EQ(colonne(cumul, "NOMPRENOM"), (QStringList{S("DUPONT Nathan"), S("MARTIN Léa")}));
  // Read with the same sort as the names above, so the positions match: Nathan has one drink and
  // Léa two.
  EXPECT_EQ(colonne(cumul, "NOMBRE"), (QStringList{S("1"), S("2")}));
  const QString detail = EI::RequeteBoissons(false, S(" and INDIVIDU.id in (1)"), dates, S("6,7,1"));
  EXPECT_EQ(colonne(detail, "JOUR").size(), 2) << "one row per passage with a drink, the one without left out";
  // Cut to five characters so that only hours and minutes are compared.
  EXPECT_EQ(colonne(detail, "HEURE").first().left(5), S("12:10"));
  EXPECT_EQ(EI::TrisBoissons(true).size(), 4) << "no chronological order for the cumul";
  EXPECT_EQ(EI::TrisBoissons(false).last().libelle, S("Chronologique"));
}

// Two pupils of one name, in one division, neither with a badge: the
// cumulated drinks give each his own line.
TEST_F(EtatsInformationsTest, CumulatedDrinksKeepHomonymsApart) {
  // Everything printed about the two pupils is identical, and only the ID differs. Grouping on the
  // printed columns alone would merge them into one line.
  for (int id : {519050, 519051})
    exec(S("insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, DIVISION, REGIME, STATUT, ETABLISSEMENT, SEXE) "
           "values (?, 'HOMONYME', 'Léa', null, 0, 1, 1, 1, 1, 2)"),
         {id});
  int passage = 519050;
  // The first pupil gets one passage and the second two. The passage number advances by itself,
  // from 519050 to 519052, since a pupil's id appears twice and could not serve as key.
  for (int id : {519050, 519051, 519051})
    exec(S("insert into PASSAGE (ID, JOUR, HEURE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, TYPEBADGE, TYPE_PASSAGE, "
           "FORCED, REGIME, BOISSONADD) values (?, '2026-03-16', '1899-12-30 12:10:00', 1, 1, 0, ?, 0, 0, 0, 0, 1, 1)"),
         {passage++, id});
  const QString cumul = EI::RequeteBoissons(true, S(" and INDIVIDU.id in (519050, 519051)"),
                                            S("passage.jour between '2026-03-01' and '2026-03-31'"),
                                            EI::TrisBoissons(true)[0].orderBy);
  QStringList nombres = colonne(cumul, "NOMBRE");
  // Nothing visible orders the two homonyms, so the counts are sorted before comparing. Merged
  // pupils would give a single "3".
  nombres.sort();
  EXPECT_EQ(nombres, (QStringList{S("1"), S("2")}));
}

TEST_F(EtatsInformationsTest, SuspensionsOverlappingThePeriod) {
  const QStringList toutes = suspensions(EI::WhereSuspensions(QString(), QString()));
  // Division 2NDE A (open-ended): every pupil of the division but PETIT Lucas.
  for (const char* attendu : {"MARTIN Léa: Cuisine fermée", "RICHARD Louis: Cuisine fermée", "DUPONT Nathan: Tous services",
                              "DURAND Manon: Cafétéria", "DURAND Manon: Sans début"})
    EXPECT_TRUE(toutes.contains(S(attendu))) << attendu << "\n" << toutes.join(S("\n")).toStdString();
  EXPECT_FALSE(toutes.contains(S("PETIT Lucas: Cuisine fermée"))) << "switched off for him";
  EXPECT_TRUE(toutes.filter(S("Fin la veille")).isEmpty()) << "ended the day before the period";

  // With service 1 alone, the pupil suspended from all services must remain, while the cafeteria
  // suspension, present in the full list above, must go.
  const QStringList restauration = suspensions(EI::WhereSuspensions(QString(), S("SUSPENSION.SERVICE in (1)")));
  EXPECT_TRUE(restauration.contains(S("DUPONT Nathan: Tous services"))) << "service 6 always matches";
  EXPECT_FALSE(restauration.contains(S("DURAND Manon: Cafétéria")));
}
