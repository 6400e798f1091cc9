// The "Autre sélection" clause read alone, read-only, on the school.
#include "finance/clause_autre_selection.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

class ClauseAutreSelectionTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    sql.UseAttachment(db.get());
    // The function under test takes no connection argument: it asks GetGlobalConnection, which
    // would otherwise give it none.
    SetGlobalConnection(&sql);
  }
  void TearDown() override {
    // Cleared before sql is closed, so the global pointer never refers to a closed connection.
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  SqlConnection sql;
};

TEST_F(ClauseAutreSelectionTest, IdsOfTheClauseWithTheCallersJoins) {
  namespace Ind = Ecole::Individu;
  EXPECT_EQ(IndividusClauseAutreSelection(U("INDIVIDU.NOM = 'MARTIN'"), QString()),
            (QSet<int>{Ind::MartinLea, Ind::MartinHugo}));
  // The expected ids are read from INDIVIDU.RESPONSABLE directly, without the join, so the two
  // sides are obtained by different routes. list() returns them as one comma-separated text.
  QSet<int> sophie;
  for (const QString& id : scalar(U("select list(ID) from INDIVIDU where RESPONSABLE = ?"), {Ecole::Responsable::MartinSophie})
                               .toString()
                               .split(QLatin1Char(',')))
    sophie.insert(id.toInt());
  EXPECT_TRUE(sophie.contains(Ind::MartinLea));
  EXPECT_EQ(IndividusClauseAutreSelection(U("r.RESPONSABLE = 'MARTIN Sophie'"),
                                          U(" left join RESPONSABLE r on INDIVIDU.responsable = r.id ")),
            sophie);
  // A clause that selects nobody is valid and gives an empty set, not an Error.
  EXPECT_TRUE(IndividusClauseAutreSelection(U("1 = 0"), QString()).isEmpty());
}

TEST_F(ClauseAutreSelectionTest, AClauseThatWritesOrDoesNotParseIsRefusedWithTheServersText) {
  // Merely selecting from this procedure inserts a town before it returns its row, so a clause
  // that looks like a plain read would write.
  exec(U("create procedure TEST_ECRIT returns (ID integer) as begin "
         "insert into VILLE (ID, DESIGNATION) values (13999, 'ECRITE'); ID = 1; suspend; end"));
  const int villes = scalar(U("select count(*) from VILLE")).toInt();
  // In turn: a write in a read-only transaction, a syntax error and an unknown column.
  for (const QString& clause : {U("INDIVIDU.ID in (select ID from TEST_ECRIT)"), U("INDIVIDU.NOM = = 'X'"),
                                U("INDIVIDU.INCONNUE = 1")}) {
    try {
      IndividusClauseAutreSelection(clause, QString());
      ADD_FAILURE() << "accepted: " << clause.toStdString();
    } catch (const Error& e) {
      const QString debut = U("Clause « Autre sélection » invalide : ");
      EXPECT_TRUE(e.message().startsWith(debut)) << e.message().toStdString();
      // More than the fixed opening is required, so the server's text must follow it.
      EXPECT_GT(e.message().size(), debut.size() + 5);
    }
  }
  // The count taken before the loop must still hold, which shows that the procedure's insert left
  // nothing.
  EXPECT_EQ(scalar(U("select count(*) from VILLE")).toInt(), villes);
}

}  // namespace
