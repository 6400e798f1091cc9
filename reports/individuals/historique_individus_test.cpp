// The badge transfers' and deleted individuals' statements on the school
// with the reference reports' rows: the database records a badge change.
#include "reports/individuals/historique_individus.h"
#include "platform/base/texte_utf8.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_informations.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
namespace HI = HistoriqueIndividus;

// The base SetUp comes first because Ajouter writes its rows through db.
class HistoriqueIndividusTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    Ecole::Informations::Ajouter(*db);
  }
};
}  // namespace

// Gathers 30 statements and prepares them in one call: 8 value lists, 5 transfer sorts and 6
// deletion sorts, each sort with and without conditions.
TEST_F(HistoriqueIndividusTest, EveryVariantIsAStatementTheServerAccepts) {
  QStringList requetes;
  for (const QString& source : {HI::kSourceTransferts, HI::kSourceSuppressions})
    for (const char* c : {"ETABLISSEMENT", "DIVISION", "REGIME", "STATUT"}) requetes << HI::RequeteListe(source, S(c));
  const QString conditions = S(" and ETABLISSEMENT in ('L') and DIVISION in ('2NDE A')");
  for (const auto& [libelle, tri] : HI::TrisTransferts())
    requetes << HI::RequeteTransferts(HI::WhereTransferts(conditions), tri) << HI::RequeteTransferts(HI::WhereTransferts(QString()), tri);
  // Qualified names, as the deletion window passes them; the transfer conditions above are bare.
  const QString suppr = S(" and H_INDIVIDU.ETABLISSEMENT in ('Lycée Jean Moulin') and H_INDIVIDU.DATE_DELETE >= '2026-03-01'");
  for (const auto& [libelle, tri] : HI::TrisSuppressions())
    requetes << HI::RequeteSuppressions(HI::WhereSuppressions(suppr), tri)
             << HI::RequeteSuppressions(HI::WhereSuppressions(QString()), tri);
  // PreparerRequetes returns a list of texts, and an empty one is expected for the whole batch.
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
  // No condition must give no where at all, and the first " and " must become " where ".
  EXPECT_EQ(HI::WhereSuppressions(QString()), QString());
  EXPECT_TRUE(HI::WhereSuppressions(suppr).startsWith(S(" where H_INDIVIDU.ETABLISSEMENT")));
}

// Reads the change already present in the test rows, then checks that an update of another column
// adds none.
TEST_F(HistoriqueIndividusTest, ABadgeChangedFromTheFileIsOneTransferLine) {
  // The doubled quote is SQL's escape for the one in the name. The empty sort leaves out ORDER BY,
  // so the statement can be wrapped as a subquery.
  const QString sql = HI::RequeteTransferts(HI::WhereTransferts(S(" and NOM = 'D''ALEMBERT'")), QString());
  EXPECT_EQ(scalar(S("select count(*) from (") + sql + S(")")).toInt(), 1);
  EXPECT_EQ(scalar(S("select OLD_VALUE || ' -> ' || NEW_VALUE from (") + sql + S(")")).toString(), S("1011 -> 519911"));
  exec(S("update INDIVIDU set NOM = 'D''ALEMBERT' where ID = 11"));
  // The same text is run again, so a line recorded by the update would bring the count to 2.
  EXPECT_EQ(scalar(S("select count(*) from (") + sql + S(")")).toInt(), 1) << "another column: no line";
  // The transfer's list of establishments holds the view's codes.
  EXPECT_EQ(scalar(HI::RequeteListe(HI::kSourceTransferts, S("ETABLISSEMENT"))).toString(), S("C"));
}
