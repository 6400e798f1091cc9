// TZylClientDataSet against a real database, bound to each kind of connection.
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/zyl_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/ib_transaction.h"
#include "platform/data/sql_query.h"
#include "platform/db/db_error.h"
#include <gtest/gtest.h>

namespace {
// Checks statements, transactions, sorting, searching, record edits and binding of the client
// dataset on a small table T. The parameterized fixture runs each of its tests twice, once with
// the dataset bound to an SqlConnection and once to an IBDatabase, so both paths must give the
// same results except where a test branches on the kind. The plain binding tests start from
// unbound datasets and bind them by hand, because they look at what changes with the binding
// itself. Those that publish global connections clear them again before they end.
enum class Kind { Sql, IB };

class ZylClientDataSetTest : public ZylDbTest, public ::testing::WithParamInterface<Kind> {
protected:
  void SetUp() override {
    ZylDbTest::SetUp();
    bind(ds);
  }
  // Both kinds go through the QObject overload, so its choice by dynamic_cast is exercised by
  // every test of this fixture.
  void bind(TZylClientDataSet& d) {
    if (GetParam() == Kind::Sql) d.SetConnection(static_cast<QObject*>(&sql));
    else d.SetConnection(static_cast<QObject*>(&ib));
  }
  // Lists the rows in the order and under the filter now in force, and leaves the cursor at the
  // end of the dataset.
  QList<int> ids() {
    QList<int> out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName("ID").AsInteger();
    return out;
  }
  TZylClientDataSet ds;
};
}  // namespace

TEST_P(ZylClientDataSetTest, ReadsEveryRowWithBlobsAndKeepsThemAfterTheTransaction) {
  ds.OpenSQL("select * from T order by ID");
  EXPECT_EQ(ds.RecordCount(), 4);
  // The statement was committed by the time OpenSQL returned, yet the fields below, the blob
  // included, are still read from memory.
  EXPECT_EQ(otherTransactions(), 0);  // nothing left running, the rows are in memory
  EXPECT_EQ(ds.FieldByName("note").AsString(), "première note");
  EXPECT_EQ(ds.FieldByName("MONTANT").AsMoney(), Money::fromString(u"10.50"));
  EXPECT_EQ(ds.FieldByName("MONTANT").DataType(), FieldType::Money);
  EXPECT_EQ(ds.FieldByName("JOUR").AsString(), "15/01/2024");
  EXPECT_EQ(ds.FieldByName("NOM").Origin(), "T.NOM");
  EXPECT_TRUE(ds.FieldByName("ID").Required);
  ds.Last();
  EXPECT_EQ(ds.FieldByName("PRENOM").AsString(), "Paul");
}

TEST_P(ZylClientDataSetTest, FirstValueHelpersGiveZeroOrEmptyForNoRowAndNull) {
  // Two different causes are covered: ID 99 matches no row, while row 3 exists with a Null
  // MONTANT.
  EXPECT_EQ(ds.GetSQLInteger("select ID from T where ID = 99"), 0);
  EXPECT_EQ(ds.GetSQLInteger("select MONTANT from T where ID = 3"), 0);
  EXPECT_EQ(ds.GetSQLString("select NOM from T where ID = 99"), "");
  EXPECT_EQ(ds.GetSQLString("select MONTANT from T where ID = 3"), "");
  EXPECT_FALSE(ds.GetSQLValue("select ID from T where ID = 99").isValid());
  EXPECT_EQ(ds.GetSQLFloat("select MONTANT from T where ID = 3"), 0.0);
  EXPECT_EQ(ds.GetSQLInteger("select count(*) from T"), 4);
  EXPECT_EQ(ds.GetSQLInteger("select MONTANT from T where ID = 1"), 10);  // 10.50 rounds half to even
  // Row 3 adds nothing because sum skips Null. Row 1 brings 10.50, so rows 2 and 4 make up the
  // other 102.26.
  EXPECT_EQ(ds.GetSQLMoney("select sum(MONTANT) from T"), Money::fromString(u"112.76"));
  EXPECT_EQ(ds.GetSQLString("select NOM from T where ID = 4"), "Éluard");
  // Text that is not a number raises instead of passing for 0, which would look like an empty
  // result.
  EXPECT_THROW(ds.GetSQLInteger("select NOM from T where ID = 1"), Error);
  EXPECT_EQ(ds.GetSQLStringList("select NOM from T order by ID"), (QStringList{"Durand", "Martin", "durand", "Éluard"}));
  EXPECT_EQ(&ds.SelectSQL("select * from T"), &ds);
  EXPECT_TRUE(ds.Active());
}

TEST_P(ZylClientDataSetTest, OpenSQLResetsTheFilterAndTheSortOfAPreviousUse) {
  ds.OpenSQL("select * from T order by ID");
  ds.SetFilter("upper(nom) = 'DURAND'");
  ds.SetFiltered(true);
  ds.SetIndexFieldNames("PRENOM");
  // The filter keeps rows 1 and 3 whatever the case of the name, and the order by PRENOM puts 3
  // first. Both effects must show here, or the checks after the next OpenSQL would prove nothing.
  EXPECT_EQ(ids(), (QList<int>{3, 1}));
  ds.OpenSQL("select * from T order by ID");
  EXPECT_FALSE(ds.Filtered());
  EXPECT_TRUE(ds.Filter().isEmpty());
  EXPECT_TRUE(ds.IndexFieldNames().isEmpty());
  EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4}));
  // ToggleSort sorts by a named index rather than by field names, so this second round covers
  // IndexName and IndexDefs.
  ASSERT_TRUE(ds.ToggleSort("NOM"));
  ds.OpenSQL("select * from T order by ID");
  EXPECT_TRUE(ds.IndexName().isEmpty());
  EXPECT_EQ(ds.IndexDefs().Count(), 0);
  EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4}));
}

TEST_P(ZylClientDataSetTest, ToggleSortAscendingThenDescendingAnotherFieldAscending) {
  ds.OpenSQL("select * from T order by ID");
  ASSERT_TRUE(ds.ToggleSort("NOM"));
  // É sorts with E, between D and M; by plain character codes it would come after Martin.
  EXPECT_EQ(ids(), (QList<int>{1, 3, 4, 2}));  // Durand, durand, Éluard, Martin
  ASSERT_TRUE(ds.ToggleSort("NOM"));
  EXPECT_EQ(ids(), (QList<int>{2, 4, 3, 1}));
  ASSERT_TRUE(ds.ToggleSort("MONTANT"));
  EXPECT_EQ(ids(), (QList<int>{3, 2, 1, 4}));  // Null first
  // NOM was last sorted descending, but a sort on MONTANT came in between, so it starts ascending
  // again instead of flipping.
  ASSERT_TRUE(ds.ToggleSort("NOM"));
  EXPECT_EQ(ids(), (QList<int>{1, 3, 4, 2}));
  EXPECT_FALSE(ds.ToggleSort("NOTE"));  // a blob cannot be sorted on
  EXPECT_FALSE(ds.ToggleSort("ABSENT"));
}

TEST_P(ZylClientDataSetTest, LocateCaseInsensitivePartialAndOnTwoFields) {
  ds.OpenSQL("select * from T order by ID");
  EXPECT_TRUE(ds.Locate("NOM", "MAR", LocateOptions(LocateOption::CaseInsensitive) | LocateOption::PartialKey));
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
  // Without PartialKey the whole value must match, and "MAR" is not "Martin".
  EXPECT_FALSE(ds.Locate("NOM", "MAR", LocateOption::CaseInsensitive));
  EXPECT_TRUE(ds.LocateTwoFields("NOM", "PRENOM", "DURAND", "anne", LocateOption::CaseInsensitive));
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
  // With case respected, no single row has both values: row 3 is spelled "durand" and row 1 has
  // another first name. The failed search leaves the cursor on row 3.
  EXPECT_FALSE(ds.LocateTwoFields("NOM", "PRENOM", "Durand", "Anne"));
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
}

TEST_P(ZylClientDataSetTest, ExecSQLWritesAndDatabaseErrorsReachTheCaller) {
  ds.ExecSQL("update T set NOM = 'Dupont' where ID = 1");
  EXPECT_EQ(scalar("select NOM from T where ID = 1").toString(), "Dupont");
  EXPECT_EQ(otherTransactions(), 0);
  EXPECT_THROW(ds.ExecSQL("insert into T (ID) values (1)"), DbError);
  EXPECT_THROW(ds.OpenSQL("select * from NO_SUCH_TABLE"), DbError);
  // OpenSQL closes the dataset in Reset before it tries the new text, so the rows of an earlier
  // result do not survive a failed open.
  EXPECT_FALSE(ds.Active());
  // The next statement works: a failed one leaves nothing in the way.
  EXPECT_EQ(ds.GetSQLInteger("select count(*) from T"), 4);
  // A statement that raises does not reach afterAction. On an IBDatabase a transaction it left
  // running is committed by beforeAction of the count above, so none remains.
  EXPECT_EQ(otherTransactions(), 0);
}

TEST_P(ZylClientDataSetTest, AnExplicitTransactionRolledBackLeavesNoRow) {
  TZylClientDataSet other;
  bind(other);
  // Left on, this setting would make ExecSQL commit the insert on an IBDatabase, and the Rollback
  // below would have nothing to undo.
  ds.CommitEachAction = false;
  other.CommitEachAction = false;
  ds.StartTransaction();
  ds.ExecSQL("insert into T (ID, NOM) values (10, 'A')");
  if (GetParam() == Kind::Sql) {
    // Datasets of an SqlConnection share its transaction.
    other.ExecSQL("insert into T (ID, NOM) values (11, 'B')");
    EXPECT_TRUE(sql.InTransaction());
  }
  // The count runs inside the open transaction and so sees rows not yet committed: 10 and 11 on
  // the shared SqlConnection, only 10 on the IBDatabase, where the other dataset inserted nothing.
  EXPECT_EQ(ds.GetSQLInteger("select count(*) from T where ID >= 10"), GetParam() == Kind::Sql ? 2 : 1);
  ds.Rollback();
  EXPECT_EQ(scalar("select count(*) from T where ID >= 10").toInt(), 0);
  EXPECT_EQ(otherTransactions(), 0);
  ds.Rollback();  // nothing in progress: nothing to do

  ds.StartTransaction();
  ds.ExecSQL("insert into T (ID, NOM) values (12, 'C')");
  ds.Commit();
  EXPECT_EQ(scalar("select count(*) from T where ID = 12").toInt(), 1);
}

TEST_P(ZylClientDataSetTest, RecordOperations) {
  ds.OpenSQL("select * from T order by ID");
  EXPECT_EQ(ds.GetFieldString("nom"), "Durand");
  EXPECT_EQ(ds.GetFieldString("ABSENT"), "");
  ds.SetFieldValue("NOM", "Dupont");  // Edit and Post around it
  EXPECT_EQ(ds.State(), DataSetState::Browse);
  // The posted edit is held as one pending change in the dataset; nothing here applies it to the
  // table.
  EXPECT_EQ(ds.ChangeCount(), 1);
  EXPECT_THROW(ds.SetFieldValue("ID", "un"), Error);
  EXPECT_EQ(ds.State(), DataSetState::Browse);  // the refused value ends the edit it began
  int deleted = 0;
  // No Next is needed: each deletion brings the following record under the cursor, and deleting
  // the last one moves on to Eof. Calling Next as well would skip every second row.
  for (ds.First(); !ds.Eof(); ++deleted) ds.DeleteCurrent();
  EXPECT_EQ(deleted, 4);
  EXPECT_TRUE(ds.IsEmpty());
}

TEST_P(ZylClientDataSetTest, ParametersAreTypedAndSetBeforeOpen) {
  // SetText leaves the dataset closed, so the parameters can be filled before Open; OpenSQL would
  // run the text at once.
  ds.SetText("select * from T where NOM = :NOM and MONTANT > :MINI order by ID");
  ds.Params().ParamByName("nom").SetAsString("Durand");
  ds.Params().ParamByName("MINI").SetAsMoney(Money::fromString(u"10.49"));
  ds.Open();
  // Row 1 passes because 10.50 is above 10.49. Row 3 fails twice, as its name is "durand" and its
  // amount is Null.
  EXPECT_EQ(ids(), (QList<int>{1}));
  EXPECT_THROW(ds.Params().ParamByName("AUTRE"), Error);
  EXPECT_EQ(ds.GetText(), "select * from T where NOM = :NOM and MONTANT > :MINI order by ID");
}

// The generator names the two runs after their connection instead of 0 and 1. Test names may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothKinds, ZylClientDataSetTest, ::testing::Values(Kind::Sql, Kind::IB),
                         [](const auto& info) { return info.param == Kind::Sql ? "SqlConnection" : "IBDatabase"; });

// ---------------------------------------------------------------- binding

using ZylBindingTest = ZylDbTest;

TEST_F(ZylBindingTest, CommitEachActionLeavesNoTransactionOpenOnAnIBDatabase) {
  TZylClientDataSet ds;
  ds.BindIBDatabase(&ib);
  ds.OpenSQL("select * from T");
  EXPECT_FALSE(ds.InternalTransaction()->InTransaction());
  ds.ExecSQL("update T set NOM = NOM");
  EXPECT_FALSE(ds.InternalTransaction()->InTransaction());
  EXPECT_EQ(otherTransactions(), 0);
  // Without it, the transaction stays until Commit; the next action commits it first.
  ds.CommitEachAction = false;
  // beforeAction starts a transaction, but afterAction now leaves it running, so the update is
  // still uncommitted when it is counted below.
  ds.ExecSQL("update T set NOM = 'X' where ID = 2");
  EXPECT_TRUE(ds.InternalTransaction()->InTransaction());
  EXPECT_EQ(otherTransactions(), 1);
  ds.CommitEachAction = true;
  // With the setting on again, beforeAction commits the update left from the earlier statement
  // before the select gets its own transaction.
  ds.OpenSQL("select * from T");
  EXPECT_EQ(otherTransactions(), 0);
  EXPECT_EQ(scalar("select NOM from T where ID = 2").toString(), "X");
  // Reopen calls Close and Open without beforeAction or afterAction, so here the commit depends on
  // CommitStartedTransaction, set in InternalOpen.
  ds.Reopen();  // a plain open commits what it started too
  EXPECT_EQ(otherTransactions(), 0);
}

// Work left in a dataset's own transaction ends the same way whether the
// dataset is bound again or destroyed: committed.
TEST_F(ZylBindingTest, AnOwnTransactionLeftRunningIsCommittedOnRebindingAndOnDestruction) {
  auto nomOf = [&](int id) { return scalar(QStringLiteral("select NOM from T where ID = %1").arg(id)).toString(); };
  {
    TZylClientDataSet rebound;
    rebound.BindIBDatabase(&ib);
    rebound.CommitEachAction = false;
    rebound.ExecSQL("update T set NOM = 'Rebound' where ID = 1");
    // Makes sure the update is still uncommitted; otherwise the checks below would pass without
    // the rebinding having done anything.
    ASSERT_TRUE(rebound.InternalTransaction()->InTransaction());
    // Even the same database goes through unbind, which commits the old transaction and replaces
    // it with a new one.
    rebound.BindIBDatabase(&ib);
    EXPECT_EQ(otherTransactions(), 0);
    EXPECT_EQ(nomOf(1), "Rebound");
    rebound.CommitEachAction = false;
    rebound.ExecSQL("update T set NOM = 'ToSql' where ID = 1");
    rebound.BindSQLConnection(&sql);
    EXPECT_EQ(otherTransactions(), 0);
    EXPECT_EQ(nomOf(1), "ToSql");
  }
  {
    TZylClientDataSet destroyed;
    destroyed.BindIBDatabase(&ib);
    destroyed.CommitEachAction = false;
    destroyed.ExecSQL("update T set NOM = 'Destroyed' where ID = 2");
    ASSERT_TRUE(destroyed.InternalTransaction()->InTransaction());
  }
  EXPECT_EQ(otherTransactions(), 0);
  EXPECT_EQ(nomOf(2), "Destroyed");
  {
    // An explicit Rollback before it goes is kept.
    TZylClientDataSet undone;
    undone.BindIBDatabase(&ib);
    undone.CommitEachAction = false;
    undone.ExecSQL("update T set NOM = 'Undone' where ID = 3");
    undone.Rollback();
  }
  EXPECT_EQ(nomOf(3), "durand");
}

TEST_F(ZylBindingTest, ConnectionsOfAnotherKindLeaveTheDatasetUnbound) {
  // A plain QObject fails both casts in SetConnection, as a connection of an unsupported kind
  // would.
  struct OtherConnection : QObject {};
  OtherConnection other;
  TZylClientDataSet ds;
  ds.SetConnection(&other);
  EXPECT_FALSE(ds.HasInternalProvider());
  EXPECT_EQ(ds.GetInternalProvider(), nullptr);
  // A bare nullptr picks the nullptr_t overload; without that overload it would be ambiguous
  // between QObject and Attachment. The cast on the next line reaches the QObject overload
  // instead.
  ds.SetConnection(nullptr);
  ds.SetConnection(static_cast<QObject*>(nullptr));
  EXPECT_FALSE(ds.HasInternalProvider());
  EXPECT_THROW(ds.OpenSQL("select * from T"), Error);

  std::unique_ptr<TZylClientDataSet> bound(TZylClientDataSet::CreateWithConnection(nullptr, &sql));
  EXPECT_TRUE(bound->HasInternalProvider());
  EXPECT_EQ(bound->GetSQLInteger("select count(*) from T"), 4);
  // Binding again: the last one wins.
  bound->SetConnection(&ib);
  EXPECT_EQ(bound->BoundIBDatabase(), &ib);
  EXPECT_EQ(bound->BoundSQLConnection(), nullptr);
  EXPECT_EQ(bound->GetSQLInteger("select count(*) from T"), 4);
}

TEST_F(ZylBindingTest, GlobalBindingRoutines) {
  TZylClientDataSet a, b, c;
  SetGlobalConnection(static_cast<SqlConnection*>(nullptr));
  SetGlobalIBDatabase(static_cast<IBDatabase*>(nullptr));
  BindToGlobalConnection(a);
  BindToGlobalServer(a);
  EXPECT_FALSE(a.HasInternalProvider());

  SetGlobalIBDatabase(&ib);
  EXPECT_EQ(GetGlobalConnectionObject(), &ib);
  BindToGlobalConnection(a);
  EXPECT_EQ(a.BoundIBDatabase(), &ib);

  // The IBDatabase is still published at this point, so the checks below also show that the
  // SqlConnection takes precedence over it.
  SetGlobalConnection(&sql);
  EXPECT_EQ(GetGlobalConnectionObject(), &sql);
  BindToGlobalServer(b);
  EXPECT_EQ(b.BoundSQLConnection(), &sql);
  // The shared attachment published by the setters binds too.
  c.SetConnection(&sql.attachment());
  EXPECT_EQ(c.BoundSQLConnection(), &sql);
  EXPECT_EQ(c.GetSQLInteger("select count(*) from T"), 4);

  // The global pointers refer to this fixture's connections and would outlast the test, so they
  // are cleared.
  SetGlobalConnection(static_cast<SqlConnection*>(nullptr));
  SetGlobalIBDatabase(static_cast<IBDatabase*>(nullptr));
}

TEST_F(ZylBindingTest, AGivenConnectionWinsOverTheProgramsOne) {
  SqlConnection autre;
  // A second connection object on the same database: results would look alike, so the checks tell
  // the two apart by address.
  autre.UseAttachment(db.get());
  enum Lien { Aucun, Sql, Ib, Autre };
  const struct {
    const char* nom;
    Lien donnee, programme, attendu;
  } cas[] = {
      {"given_sql_over_the_programs", Autre, Sql, Autre},
      {"given_ib_over_the_programs_sql", Ib, Sql, Ib},
      {"given_sql_without_program", Sql, Aucun, Sql},
      {"none_given_takes_the_programs_sql", Aucun, Sql, Sql},
      {"none_given_takes_the_programs_ib", Aucun, Ib, Ib},
      {"neither_leaves_it_unbound", Aucun, Aucun, Aucun},
  };
  const auto objet = [&](Lien l) -> QObject* {
    switch (l) {
      case Sql: return &sql;
      case Ib: return &ib;
      case Autre: return &autre;
      default: return nullptr;
    }
  };
  // For example, given_ib_over_the_programs_sql publishes sql and passes ib, then expects ib as
  // the bound database and null as the bound SqlConnection.
  for (const auto& c : cas) {
    SetGlobalConnection(c.programme == Sql ? &sql : static_cast<SqlConnection*>(nullptr));
    SetGlobalIBDatabase(c.programme == Ib ? &ib : static_cast<IBDatabase*>(nullptr));
    TZylClientDataSet ds;
    BindToConnectionOrGlobal(ds, objet(c.donnee));
    EXPECT_EQ(static_cast<QObject*>(ds.BoundSQLConnection()), c.attendu == Sql || c.attendu == Autre ? objet(c.attendu)
                                                                                                      : nullptr)
        << c.nom;
    EXPECT_EQ(ds.BoundIBDatabase(), c.attendu == Ib ? &ib : nullptr) << c.nom;
    EXPECT_EQ(ds.HasInternalProvider(), c.attendu != Aucun) << c.nom;
  }
  SetGlobalConnection(static_cast<SqlConnection*>(nullptr));
  SetGlobalIBDatabase(static_cast<IBDatabase*>(nullptr));
  autre.Close();
}

TEST_F(ZylBindingTest, AnAttachedProviderIsSharedAndOwnsTheTransactionQuestions) {
  // Declared before the provider, which comes before the datasets, so destruction runs the other
  // way and nothing points to an object already gone.
  SqlQuery query;
  query.SetConnection(&sql);
  query.SQL = "select * from T";
  DataSetProvider provider;
  provider.SetQuery(&query);
  TZylClientDataSet a, b;
  a.AttachProvider(&provider);
  b.AttachProvider(&provider);
  EXPECT_TRUE(a.HasInternalProvider());
  // Neither dataset has a command text of its own, so both receive the four rows of the SQL set on
  // the shared query.
  a.Open();
  b.Open();
  EXPECT_EQ(a.RecordCount(), 4);
  EXPECT_EQ(b.RecordCount(), 4);
  // Without "allow command text" a client's own text is refused.
  try {
    a.OpenSQL("select * from T where ID = 1");
    FAIL() << "accepted a command text";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().contains("n'accepte pas de texte de commande")) << e.message().toStdString();
  }
  provider.ProviderOptions = DataSetProvider::Option::AllowCommandText;
  a.OpenSQL("select * from T where ID = 1");
  EXPECT_EQ(a.RecordCount(), 1);
  // With neither an SqlConnection nor an IBDatabase bound, both branches of StartTransaction are
  // passed over, although the provider's query does run on sql.
  a.StartTransaction();  // bound by provider: transactions are the provider's business
  EXPECT_FALSE(sql.InTransaction());
}
