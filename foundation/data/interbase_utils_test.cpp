/*
 * Runs the generated catalogue statements on a live Firebird table whose before-insert trigger
 * raises an exception. A switch is thus seen from two sides: the trigger's flag in the catalogue,
 * and an insert that passes or is refused. The fixture builds the table afresh in SetUp and its
 * helpers read both sides. The guard test adds unwinding after an error, and the text tests cover
 * letter case, nulls, cutting and quotes inside names. The last test needs no database.
 */
#include "foundation/data/interbase_utils.h"
#include "foundation/common/workstation.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
// A table whose trigger refuses every insert, and a check constraint whose
// system triggers must be left alone.
class foundation_settings_Triggers : public DbTest {
protected:
  // The base SetUp comes first because exec works on the database it prepares. The exception is
  // created before the trigger that names it.
  void SetUp() override {
    DbTest::SetUp();
    exec(U("create table T_BULK (ID integer not null primary key, N integer, constraint CK_N check (N >= 0))"));
    exec(U("create exception E_REFUS 'refusé'"));
    exec(U("create trigger T_BULK_BI for T_BULK active before insert as begin exception E_REFUS; end"));
    // The quoted name stays in lower case in the catalogue, unlike T_BULK_BI, so the table switch
    // must also reach a trigger whose name needs quotes.
    exec(U("create trigger \"t_bulk_au\" for T_BULK active after update as begin end"));
  }
  bool active(const char* trigger) { return TIBTriggers::IsTriggerActive(U(trigger), *db); }
  // N is 0, which satisfies CK_N, so the trigger is what can refuse the row. Use a new id for each
  // call: a duplicate key error does not contain E_REFUS and gives false, just as a successful
  // insert does.
  bool insertRefused(int id) {
    try {
      exec(U("insert into T_BULK (ID, N) values (?, 0)"), {id});
      return false;
    } catch (const DbError& e) {
      return e.message().contains(U("E_REFUS"));
    }
  }
  // System flag 3 marks the triggers Firebird itself makes for a check constraint; user triggers
  // are not counted.
  int checkTriggersActive() {
    return scalar(U("select count(*) from rdb$triggers where rdb$relation_name = 'T_BULK' "
                    "and rdb$system_flag = 3 and rdb$trigger_inactive = 0"))
        .toInt();
  }
};
}  // namespace

TEST_F(foundation_settings_Triggers, TableSwitchRunsOnFirebird3) {
  const int checks = checkTriggersActive();
  // Without at least one such trigger, the later comparison of counts would hold at 0 = 0 and
  // prove nothing.
  ASSERT_GT(checks, 0);
  // The table is given in lower case on purpose: the builder must fold it to T_BULK to find the
  // triggers.
  exec(GetSetTableTriggersActiveSQL(U("t_bulk"), false));
  EXPECT_FALSE(active("T_BULK_BI"));
  EXPECT_FALSE(active("t_bulk_au"));
  {
    // The overload taking a dataset reads through an SqlConnection set on the fixture's own
    // attachment. The dataset is closed before the connection it reads through.
    SqlConnection sql;
    sql.UseAttachment(db.get());
    TZylClientDataSet ds;
    ds.SetConnection(&sql);
    EXPECT_FALSE(TIBTriggers::IsTriggerActive(U("T_BULK_BI"), ds));
    ds.Close();
    sql.Close();
  }
  EXPECT_EQ(checkTriggersActive(), checks);
  EXPECT_FALSE(insertRefused(1));
  exec(GetSetTableTriggersActiveSQL(U("T_BULK"), true));
  EXPECT_TRUE(active("T_BULK_BI"));
  EXPECT_TRUE(active("t_bulk_au"));
  EXPECT_TRUE(insertRefused(2));

  // The single-trigger statement takes the exact name and leaves the table's other trigger active.
  exec(GetSetTriggerActiveSQL(U("t_bulk_au"), false));
  EXPECT_FALSE(active("t_bulk_au"));
  EXPECT_TRUE(active("T_BULK_BI"));
}

TEST_F(foundation_settings_Triggers, GuardSwitchesBackWhateverHappens) {
  {
    TableTriggersOff off(*db, U("T_BULK"));
    EXPECT_FALSE(active("T_BULK_BI"));
    EXPECT_FALSE(insertRefused(1));
  }
  EXPECT_TRUE(active("T_BULK_BI"));
  EXPECT_TRUE(insertRefused(2));

  // An error in the middle of the bulk work, with its transaction still open.
  try {
    // Declared before the transaction, so that unwinding destroys work first and the guard's
    // destructor switches the triggers on after it.
    TableTriggersOff off(*db, U("T_BULK"));
    Transaction work(*db);
    executeSql(work, U("insert into T_BULK (ID, N) values (3, 0)"));
    executeSql(work, U("insert into T_BULK (ID, N) values (4, -1)"));  // the check constraint refuses
    work.commit();
    FAIL() << "no error";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains(U("CK_N"))) << e.message().toStdString();
  }
  EXPECT_TRUE(active("T_BULK_BI"));
  EXPECT_TRUE(insertRefused(5));
  // Row 1 is the one left: 2 and 5 met the active trigger, and 3 and 4 belonged to the transaction
  // that never reached its commit.
  EXPECT_EQ(scalar(U("select count(*) from T_BULK")).toInt(), 1);
}

// The statements built for a table, a column, a trigger or an index, run
// on the test's table.
TEST_F(foundation_settings_Triggers, TextsRunOnTheTable) {
  EXPECT_TRUE(ColonneExiste(*db, U("t_bulk"), U("n")));
  EXPECT_FALSE(ColonneExiste(*db, U("t_bulk"), U("nom")));
  // The text is later put straight after "select" with no space added, so it must begin with
  // something that separates it from the keyword.
  const QString concat = TInterbaseSQL::GetConcatFieldsSQL(U("NOM"), U("PRENOM"), U("NOMPRENOM"), 60);
  // The arguments are SQL expressions, not values: strings bring their own quotes, and null can be
  // passed. The arg call applies to the "from" part alone, so a percent sign in the tested text
  // would not be replaced.
  const auto nomPrenom = [&](const char* nom, const char* prenom) {
    return scalar(U("select") + concat + U(" from (select cast(%1 as varchar(80)) NOM, cast(%2 as varchar(80)) PRENOM "
                                         "from rdb$database)")
                                             .arg(U(nom), U(prenom)))
        .toString();
  };
  EXPECT_EQ(nomPrenom("'DUPONT'", "'Chloé'"), U("DUPONT Chloé"));
  EXPECT_EQ(nomPrenom("'DUPONT'", "null"), U("DUPONT "));
  EXPECT_EQ(nomPrenom("null", "'Chloé'"), U(" Chloé"));
  // 70 X, the space and 5 letters make 76 characters; cut to 60, X alone remains.
  EXPECT_EQ(nomPrenom("lpad('', 70, 'X')", "'Chloé'"), QString(60, QLatin1Char('X')))
      << "cut at the length given";
  // This text is inspected and not run, since the fixture has no such table.
  const QString sql = GetSetTableTriggersActiveSQL(U("individu"), false);
  EXPECT_TRUE(sql.contains(U("rdb$relation_name = 'INDIVIDU'")));
  EXPECT_TRUE(sql.contains(U("inactive")));
  EXPECT_TRUE(sql.startsWith(U("execute block")));
  // A name with a quote in it switches that trigger and that index.
  exec(U("create trigger \"Mon\"\"Trig\" for T_BULK active after insert as begin end"));
  exec(U("create index \"Mon\"\"Index\" on T_BULK (N)"));
  const auto inactif = [&](const char* requete) { return scalar(U(requete)).toInt(); };
  // The name is passed as the catalogue stores it, with one quote; the builder must double it
  // inside the quoted identifier.
  exec(GetSetTriggerActiveSQL(U("Mon\"Trig"), false));
  EXPECT_EQ(inactif("select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = 'Mon\"Trig'"), 1);
  exec(GetSetTriggerActiveSQL(U("Mon\"Trig"), true));
  EXPECT_EQ(inactif("select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = 'Mon\"Trig'"), 0);
  exec(GetSetIndexActiveSQL(U("Mon\"Index"), false));
  EXPECT_EQ(inactif("select rdb$index_inactive from rdb$indices where rdb$index_name = 'Mon\"Index'"), 1);
  // The apostrophe is doubled for the SQL literal and the name put in upper case, giving 'O''NEIL'
  // exactly once.
  EXPECT_EQ(GetSetTableTriggersActiveSQL(U("O'Neil"), true).count(U("'O''NEIL'")), 1);
}

TEST_F(foundation_settings_Triggers, CatalogueQueriesRun) {
  Transaction tr(*db, Isolation::ReadOnly);
  for (const QString& sql : {GetInactiveIndicesSQL(), GetInactiveUniqueIndicesSQL(), GetInactiveTriggersSQL(),
                             TIBUtils::GetProceduresSQL(), TIBUtils::GetViewsSQL(), TIBUtils::GetTablesSQL()}) {
    Statement st(tr, sql);
    EXPECT_NO_THROW(st.open()) << sql.toStdString();
  }
  Statement tables(tr, TIBUtils::GetTablesSQL());
  tables.open();
  // Names are trimmed because the catalogue pads them with spaces.
  QStringList names;
  while (tables.next()) names << tables.value(0).toString().trimmed();
  EXPECT_TRUE(names.contains(U("T_BULK")));
  EXPECT_FALSE(names.contains(U("RDB$DATABASE")));
  EXPECT_TRUE(ColonneExiste(tr, U("t_bulk"), U("n")));
  EXPECT_FALSE(ColonneExiste(tr, U("t_bulk"), U("absent")));
  // Literals serve as fields here: "Durand", a space and an empty text, cut to 4, give "Dura".
  Statement concat(tr, U("select") + TInterbaseSQL::GetConcatFieldsSQL(U("'Durand'"), U("cast(null as varchar(5))"), U("X"), 4) +
                           U(" from rdb$database"));
  concat.open();
  ASSERT_TRUE(concat.next());
  EXPECT_EQ(concat.value(0).toString(), U("Dura"));
}

TEST(foundation_settings_InterbaseSQL, IsLocal) {
  EXPECT_TRUE(TFBConnectionString::IsLocal(QString()));
  // Neither upper case nor a port after the slash may hide a local name.
  EXPECT_TRUE(TFBConnectionString::IsLocal(U("LOCALHOST/3050")));
  EXPECT_TRUE(TFBConnectionString::IsLocal(U("127.0.0.1")));
  EXPECT_TRUE(TFBConnectionString::IsLocal(GetNomOrdinateur().toLower()));
  EXPECT_FALSE(TFBConnectionString::IsLocal(U("serveur-de-l-intendance")));
  // An empty address would pass as an empty server name does, without testing the address.
  if (!GetAdresseIPLocale().isEmpty()) {
    EXPECT_TRUE(TFBConnectionString::IsLocal(GetAdresseIPLocale()));
  }
}
