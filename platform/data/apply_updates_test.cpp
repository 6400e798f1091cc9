// Writing a client's changes: which table and columns, the WHERE of each
// update mode, refusals, several rows touched, values given back.
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/update_resolver.h"
#include "platform/data/write_guard.h"
#include "platform/base/errors.h"
#include "platform/testing/db_fixture.h"
#include <gtest/gtest.h>

// An unquoted name comes back in capitals, a quoted one keeps its case, and a select without a
// table gives an empty string. A "from" inside parentheses, a string literal or a longer word such
// as "fromage" must not be taken for the clause.
TEST(UpdateResolver, FirstTableOfASelect) {
  EXPECT_EQ(UpdateResolver::FirstTableOf("select * from individu where ID = 1"), "INDIVIDU");
  EXPECT_EQ(UpdateResolver::FirstTableOf("select (select count(*) from B) as N, x.* from A x"), "A");
  EXPECT_EQ(UpdateResolver::FirstTableOf("select 'from X' as T from \"Mixte\" m"), "Mixte");
  EXPECT_EQ(UpdateResolver::FirstTableOf("SELECT A.ID\nFROM\n  PASSAGE A join B on 1=1"), "PASSAGE");
  EXPECT_EQ(UpdateResolver::FirstTableOf("select fromage from FROMAGES"), "FROMAGES");
  EXPECT_EQ(UpdateResolver::FirstTableOf("select 1"), "");
}

namespace {
// The chain under test is ds, provider, query, sql, then the attachment of the base fixture.
// Paul's row has a null SOLDE and Anne's has 2.00, which the WHERE tests depend on.
class ApplyUpdatesTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    exec("create table FAMILLE (ID integer not null primary key, NOM varchar(30))");
    exec("create table ENFANT (ID integer not null primary key, FAMILLE integer, PRENOM varchar(30), "
         "SOLDE numeric(15,2), TAUX double precision, NOTE blob sub_type text, "
         "CREE varchar(10) default 'auto')");
    exec("insert into FAMILLE values (1, 'Durand')");
    exec("insert into ENFANT (ID, FAMILLE, PRENOM, SOLDE, TAUX, NOTE) values (10, 1, 'Paul', null, 0.1, 'a')");
    exec("insert into ENFANT (ID, FAMILLE, PRENOM, SOLDE, TAUX, NOTE) values (11, 1, 'Anne', 2.00, null, null)");
    sql.UseAttachment(db.get());
    query.SetConnection(&sql);
    provider.SetQuery(&query);
    // The query gets no SQL of its own here: each select reaches it as the command text of ds.
    provider.ProviderOptions = DataSetProvider::Option::AllowCommandText;
    ds.SetProvider(&provider);
  }
  void TearDown() override {
    // The connection works on the attachment held by the base fixture, so it is closed before that
    // fixture is torn down.
    sql.Close();
    DbTest::TearDown();
  }
  void open(const QString& select) {
    ds.Close();
    ds.SetCommandText(select);
    ds.Open();
  }
  QList<UpdateError> errors;
  void collectErrors() {
    // Answering Skip leaves the refused row in the change log, which is why the tests can count it
    // with ChangeCount and apply it again.
    ds.OnReconcileError = [this](ClientDataSet&, const UpdateError& e) {
      errors << e;
      return ReconcileAction::Skip;
    };
  }

  SqlConnection sql;
  SqlQuery query;
  DataSetProvider provider;
  ClientDataSet ds;
};
}  // namespace

// ENFANT is the first table of the select, so only its columns are written. The edit of
// NOM_FAMILLE, which comes from FAMILLE, is dropped without counting as an error, and so is the
// calculated field.
TEST_F(ApplyUpdatesTest, OnlyTheSelectsTableIsWrittenAndComputedFieldsNever) {
  ds.AddField("ID", FieldType::Integer);
  ds.AddField("PRENOM", FieldType::String, 30);
  ds.AddField("NOM_FAMILLE", FieldType::String, 30);
  ds.AddField("CALCUL", FieldType::String, 30, FieldKind::Calculated);
  ds.OnCalcFields = [](DataSet& d) { d.FieldByName("CALCUL").SetAsString(d.FieldByName("PRENOM").AsString()); };
  open("select e.ID, e.PRENOM, f.NOM as NOM_FAMILLE from ENFANT e join FAMILLE f on f.ID = e.FAMILLE order by e.ID");
  EXPECT_EQ(ds.FieldByName("NOM_FAMILLE").OriginTable(), "FAMILLE");
  ds.Edit();
  ds.FieldByName("PRENOM").SetAsString("Pierre");
  ds.FieldByName("NOM_FAMILLE").SetAsString("Dupont");
  ds.Post();
  EXPECT_EQ(ds.ApplyUpdates(0), 0);
  EXPECT_EQ(scalar("select PRENOM from ENFANT where ID = 10").toString(), "Pierre");
  EXPECT_EQ(scalar("select NOM from FAMILLE where ID = 1").toString(), "Durand");
}

// Runs first in the provider's initial mode, where the WHERE compares the columns as they were
// read, then switches to WhereChanged for the row that was refused.
TEST_F(ApplyUpdatesTest, WhereAllComparesNullsAndLeavesBlobsAndFloatsOut) {
  collectErrors();
  open("select * from ENFANT order by ID");
  ds.Edit();  // SOLDE is Null: compared with IS NOT DISTINCT FROM
  ds.FieldByName("PRENOM").SetAsString("Pierre");
  ds.Post();
  // Blob and floating columns changed elsewhere do not stop the update.
  exec("update ENFANT set NOTE = 'changée', TAUX = 0.30000000000000004 where ID = 10");
  EXPECT_EQ(ds.ApplyUpdates(0), 0);
  EXPECT_EQ(scalar("select PRENOM from ENFANT where ID = 10").toString(), "Pierre");

  // A compared column changed elsewhere is a refusal.
  ds.Next();
  ds.Edit();
  ds.FieldByName("PRENOM").SetAsString("Annie");
  ds.Post();
  // Anne's row was read with SOLDE 2.00, so with 3 in the table the WHERE finds no row, and an
  // update that touches nothing is reported as a refusal.
  exec("update ENFANT set SOLDE = 3 where ID = 11");
  EXPECT_EQ(ds.ApplyUpdates(0), 1);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0].message, "L'enregistrement a été modifié par un autre utilisateur");
  EXPECT_EQ(errors[0].tableName, "ENFANT");
  EXPECT_EQ(ds.ChangeCount(), 1);

  // Where-changed compares the key and the changed columns only.
  provider.Mode = UpdateMode::WhereChanged;
  // The edit is still pending, so no new Edit is needed. SOLDE was not changed by this client and
  // is no longer compared, so the row is found.
  EXPECT_EQ(ds.ApplyUpdates(0), 0);
  EXPECT_EQ(scalar("select PRENOM from ENFANT where ID = 11").toString(), "Annie");
}

// The table has no key and two identical rows, so no WHERE can tell them apart and one edited row
// updates both.
TEST_F(ApplyUpdatesTest, TouchingSeveralRowsIsRefusedAndUndoneUnlessAllowed) {
  exec("create table DOUBLON (A integer, B varchar(10))");
  exec("insert into DOUBLON values (1, 'x')");
  exec("insert into DOUBLON values (1, 'x')");
  collectErrors();
  open("select * from DOUBLON");
  ds.Edit();
  ds.FieldByName("B").SetAsString("y");
  ds.Post();
  EXPECT_EQ(ds.ApplyUpdates(-1), 1);
  EXPECT_TRUE(errors[0].message.contains("2 enregistrements")) << errors[0].message.toStdString();
  // The update had already changed both rows when the count was found to be too high; finding no
  // 'y' shows that it was undone.
  EXPECT_EQ(scalar("select count(*) from DOUBLON where B = 'y'").toInt(), 0);
  provider.ProviderOptions |= DataSetProvider::Option::AllowMultiRecordUpdates;
  EXPECT_EQ(ds.ApplyUpdates(-1), 0);
  // The same pending edit now goes through and, although made on one row of the dataset, changes
  // the two rows of the table.
  EXPECT_EQ(scalar("select count(*) from DOUBLON where B = 'y'").toInt(), 2);
}

TEST_F(ApplyUpdatesTest, AutoRefreshGivesBackTheValuesTheDatabaseSet) {
  provider.ProviderOptions |= DataSetProvider::Option::AutoRefresh;
  // The condition is false for every row, so the dataset opens empty but with its fields, ready
  // for an insert.
  open("select * from ENFANT where 1 = 2");
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(20);
  ds.FieldByName("PRENOM").SetAsString("Nina");
  ds.FieldByName("SOLDE").SetAsMoney(Money::fromString(u"4.5"));
  ds.Post();
  // The default 'auto' belongs to the table, so the dataset can't know it until the row has been
  // written and read back.
  EXPECT_TRUE(ds.FieldByName("CREE").IsNull());
  EXPECT_EQ(ds.ApplyUpdates(0), 0);
  EXPECT_EQ(ds.FieldByName("CREE").AsString(), "auto");
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(scalar("select SOLDE from ENFANT where ID = 20").value<Money>(), Money::fromString(u"4.5"));
}

TEST_F(ApplyUpdatesTest, ADatabaseErrorIsARefusalAndTheOthersStillApply) {
  collectErrors();
  open("select * from ENFANT order by ID");
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(10);  // duplicate key
  ds.Post();
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(30);
  ds.Post();
  // Row 10 is refused first; with -1 the apply carries on to row 30, and the result counts the one
  // refusal.
  EXPECT_EQ(ds.ApplyUpdates(-1), 1);
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0].kind, UpdateKind::Insert);
  EXPECT_EQ(scalar("select count(*) from ENFANT where ID = 30").toInt(), 1);
  // Row 30 was accepted and left the change log; only the duplicate is still pending.
  EXPECT_EQ(ds.ChangeCount(), 1);
}

// Applied inside a guard that then rolls back (a later statement of the same
// routine fails): nothing is written, the change log is as before the apply,
// and the retry writes each row once. Inserts, edits and deletions alike.
TEST_F(ApplyUpdatesTest, AnApplyInARolledBackGuardStaysPendingAndTheRetryWritesEachRowOnce) {
  // One kind of change: how to make it in the dataset, and the table expected after the successful
  // retry.
  struct Step {
    const char* name;
    std::function<void(ClientDataSet&)> edit;
    const char* written;  // the table once applied and committed
  };
  const Step steps[] = {
      {"inserts",
       [](ClientDataSet& d) {
         for (int id : {20, 21}) {
           d.Append();
           d.FieldByName("ID").SetAsInteger(id);
           d.FieldByName("PRENOM").SetAsString(QStringLiteral("Nouveau"));
           d.Post();
         }
       },
       "10 Paul,11 Anne,20 Nouveau,21 Nouveau"},
      {"edits",
       [](ClientDataSet& d) {
         for (d.First(); !d.Eof(); d.Next()) {
           d.Edit();
           d.FieldByName("PRENOM").SetAsString(d.FieldByName("PRENOM").AsString() + QStringLiteral("-bis"));
           d.Post();
         }
       },
       "10 Paul-bis,11 Anne-bis"},
      {"deletions",
       [](ClientDataSet& d) {
         d.First();
         d.Delete();
       },
       "11 Anne"},
  };
  // Gives the whole table as one string in ID order, such as "10 Paul,11 Anne", so that one
  // comparison catches a missing, doubled or altered row.
  auto table = [&] {
    return scalar("select list(ID || ' ' || PRENOM, ',') from (select ID, PRENOM from ENFANT order by ID)").toString();
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Each step commits its changes, so the table is put back first: added rows go, names are
    // restored, and row 10 returns if it was deleted.
    exec("delete from ENFANT where ID > 11");
    exec("update ENFANT set PRENOM = iif(ID = 10, 'Paul', 'Anne')");
    exec("update or insert into ENFANT (ID, FAMILLE, PRENOM) values (10, 1, 'Paul') matching (ID)");
    const QString before = table();
    open("select ID, FAMILLE, PRENOM from ENFANT order by ID");
    step.edit(ds);
    const int pending = ds.ChangeCount();
    // With nothing pending, the checks below would pass without testing anything.
    ASSERT_GT(pending, 0);
    // The apply itself succeeds inside the guard; the error thrown after it causes the rollback
    // and must still reach the caller.
    EXPECT_THROW(WriteGuard::run(sql,
                                 [&] {
                                   EXPECT_EQ(ds.ApplyUpdates(0), 0);
                                   throw Error(QStringLiteral("échec d'une écriture suivante"));
                                 }),
                 Error);
    EXPECT_EQ(table(), before);
    // The applied rows are accepted only at commit, so after the rollback they are all still in
    // the change log.
    EXPECT_EQ(ds.ChangeCount(), pending);
    // The retry uses the same dataset without reopening it, so it sends exactly the changes that
    // were rolled back.
    WriteGuard::run(sql, [&] { EXPECT_EQ(ds.ApplyUpdates(0), 0); });
    // The guard has committed by now, and the acceptance that waited for it has emptied the change
    // log.
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(table(), QString::fromLatin1(step.written));
  }
}
