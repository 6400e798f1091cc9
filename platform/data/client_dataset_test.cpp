// ClientDataSet over providers on a real database: the registry, both kinds
// of connection, declared fields over optional columns, master and detail.
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/ib_database.h"
#include "platform/data/ib_transaction.h"
#include "platform/data/provider_registry.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/testing/db_fixture.h"
#include <gtest/gtest.h>

namespace {
// Two families and three children, whose balances 1.50, 2.00 and -1.25 add up to 2.25, read
// through two kinds of connection placed on the fixture's own attachment. The tests count on these
// ids and amounts, so a changed row here changes their expected values.
class ProviderTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    exec("create table FAMILLE (ID integer not null primary key, NOM varchar(30))");
    exec("create table ENFANT (ID integer not null primary key, FAMILLE integer, PRENOM varchar(30), "
         "SOLDE numeric(15,2), NOTE blob sub_type text)");
    exec("insert into FAMILLE values (1, 'Durand')");
    exec("insert into FAMILLE values (2, 'Martin')");
    exec("insert into ENFANT values (10, 1, 'Paul', 1.50, 'a')");
    exec("insert into ENFANT values (11, 1, 'Anne', 2.00, null)");
    exec("insert into ENFANT values (12, 2, 'Léa', -1.25, 'b')");
    sql.UseAttachment(db.get());
    ib.UseAttachment(db.get());
    registry.SetConnection(&sql);
  }
  // Undoes SetUp in reverse: the registry drops its providers while their connection still stands,
  // both connections let go of the attachment, and the base class, whose attachment they borrow,
  // comes last.
  void TearDown() override {
    registry.Clear();
    sql.Close();
    ib.Close();
    DbTest::TearDown();
  }
  // A dataset on this test's connection that may send its own text.
  struct Direct {
    // Members are destroyed in reverse order, so the dataset goes before its provider and the
    // provider before its query; keep this order.
    SqlQuery query;
    DataSetProvider provider;
    ClientDataSet ds;
  };
  // Returned by pointer because the provider and the dataset hold addresses inside the struct,
  // which therefore must stay where it was built.
  std::unique_ptr<Direct> direct() {
    auto d = std::make_unique<Direct>();
    d->query.SetConnection(&sql);
    d->provider.SetQuery(&d->query);
    d->provider.ProviderOptions = DataSetProvider::Option::AllowCommandText;
    d->ds.SetProvider(&d->provider);
    return d;
  }
  SqlConnection sql;
  IBDatabase ib;
  ProviderRegistry registry;
};
}  // namespace

TEST_F(ProviderTest, RegisteredProvidersAreMadeOnFirstUseAndShared) {
  // The empty options leave out AllowCommandText, which the refusal further down depends on.
  registry.Register({"EnfantProvider", "select * from ENFANT order by ID", {}, UpdateMode::WhereAll, {}, {}});
  EXPECT_TRUE(registry.Contains("enfantprovider"));
  EXPECT_EQ(registry.Find("Absent"), nullptr);
  ClientDataSet a, b;
  a.SetProviderName("EnfantProvider", &registry);
  b.SetProviderName("EnfantProvider", &registry);
  a.Open();
  b.Open();
  EXPECT_EQ(a.RecordCount(), 3);
  // Two datasets naming the same provider get one shared object, not a copy for each.
  EXPECT_EQ(a.Provider(), b.Provider());
  // Without "allow command text", a client's own text is refused.
  a.Close();
  a.SetCommandText("select * from FAMILLE");
  try {
    a.Open();
    FAIL() << "text accepted";
  } catch (const Error& e) {
    // The error has to name both the provider and the refused text, so that a user's report is
    // enough to find the caller.
    EXPECT_TRUE(e.message().contains("EnfantProvider")) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains("select * from FAMILLE")) << e.message().toStdString();
  }
  // A failed open leaves the dataset closed, because DataSet::Open puts the state back before it
  // rethrows.
  EXPECT_FALSE(a.Active());
  ClientDataSet unknown;
  // An unknown name is accepted here and raises at Open, since the registry is searched at each
  // use.
  unknown.SetProviderName("Absent", &registry);
  EXPECT_THROW(unknown.Open(), Error);
}

TEST_F(ProviderTest, ProvidersOnAnIBDatabaseCommitWhatTheyStart) {
  registry.SetConnection(&ib);
  registry.Register({"Familles", "select * from FAMILLE", DataSetProvider::Option::AllowCommandText,
                     UpdateMode::WhereKeyOnly, {}, {}});
  ClientDataSet ds;
  ds.SetProviderName("Familles", &registry);
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 2);
  // Firebird lists the attachment's running transactions in MON$TRANSACTIONS. One of them runs
  // this count and is subtracted, so 0 means the provider left none open after reading.
  EXPECT_EQ(scalar("select count(*) - 1 from MON$TRANSACTIONS where MON$ATTACHMENT_ID = current_connection").toInt(), 0);
  ds.Edit();
  ds.FieldByName("NOM").SetAsString("Dupont");
  ds.Post();
  EXPECT_EQ(ds.ApplyUpdates(0), 0);
  // Read back from the database rather than from the dataset, which would show Dupont even if
  // nothing had been written.
  EXPECT_EQ(scalar("select NOM from FAMILLE where ID = 1").toString(), "Dupont");
}

TEST_F(ProviderTest, DeclaredFieldsOverOptionalColumnsAndOnCalcFields) {
  const std::unique_ptr<Direct> d = direct();
  ClientDataSet& ds = d->ds;
  // One declared data field is enough for SetupFields to bind the declared fields alone, so
  // PRENOM, FAMILLE and NOTE get no field in this test.
  ds.AddField("ID", FieldType::Integer);
  ds.AddField("SOLDE", FieldType::Float);  // the column is NUMERIC: read as money, never as a double
  ds.AddField("INACTIF", FieldType::SmallInt);  // a column older databases lack
  ds.AddField("LIBELLE", FieldType::String, 40, FieldKind::Calculated);
  ds.AddAggregateField("TOTAL", "sum(SOLDE)");
  ds.OnCalcFields = [](DataSet& d) {
    d.FieldByName("LIBELLE").SetAsString(QStringLiteral("%1 (%2)").arg(d.FieldByName("ID").AsInteger()).arg(
        d.FieldByName("INACTIF").IsNull() ? "actif" : "inactif"));
  };
  ds.SetCommandText("select * from ENFANT order by ID");
  ds.Open();
  EXPECT_EQ(ds.FieldCount(), 5);
  EXPECT_EQ(ds.FindField("PRENOM"), nullptr);
  // ENFANT has no INACTIF column, so the declared data field becomes a calculated one that stays
  // null, and the handler above writes "actif".
  EXPECT_EQ(ds.FieldByName("INACTIF").Kind(), FieldKind::Calculated);
  EXPECT_EQ(ds.FieldByName("SOLDE").DataType(), FieldType::Money);
  // Checks the type held in the variant itself, since AsMoney alone could hide a double converted
  // on the way out.
  EXPECT_EQ(ds.FieldByName("SOLDE").Value().typeId(), qMetaTypeId<Money>());
  EXPECT_EQ(ds.FieldByName("SOLDE").AsMoney(), Money::fromString(u"1.5"));
  EXPECT_EQ(ds.FieldByName("LIBELLE").AsString(), "10 (actif)");
  EXPECT_EQ(ds.FieldByName("TOTAL").DataType(), FieldType::Money);
  // 1.50 + 2.00 - 1.25 = 2.25, typed as money because the aggregate follows its source field
  // SOLDE.
  EXPECT_EQ(ds.FieldByName("TOTAL").AsMoney(), Money::fromString(u"2.25"));
  // The filter names a calculated field, in lower case: the computed values must be in the rows
  // before the view is built. Child 11 alone matches.
  ds.SetFilter("libelle like '11%'");
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 1);
}

TEST_F(ProviderTest, ColumnsOfOneNameEachGetAField) {
  const std::unique_ptr<Direct> d = direct();
  ClientDataSet& ds = d->ds;
  // A join naming "NOM" twice, and a column already called NOM_1.
  ds.SetCommandText("select e.PRENOM as NOM, f.NOM, 'x' as NOM_1, f.NOM from ENFANT e join FAMILLE f on f.ID = e.FAMILLE "
                    "where e.ID = 12");
  ds.Open();
  // The second NOM cannot become NOM_1, a name the third column already has, so it takes NOM_2 and
  // the last one NOM_3. A real column keeps its own name even when it comes later.
  EXPECT_EQ(ds.FieldNames(), (QStringList{"NOM", "NOM_2", "NOM_1", "NOM_3"}));
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), QStringLiteral("Léa"));
  EXPECT_EQ(ds.FieldByName("NOM_2").AsString(), "Martin");
  EXPECT_EQ(ds.FieldByName("NOM_1").AsString(), "x");
}

// A dataset reopened over and over keeps its fields when the columns are the
// same, and never answers by a name the new text no longer has.
TEST_F(ProviderTest, ReopeningKeepsOrRenamesItsFields) {
  const std::unique_ptr<Direct> d = direct();
  ClientDataSet& ds = d->ds;
  const QString parEnfant = QStringLiteral("select ID, PRENOM, SOLDE from ENFANT where ID = :ID");
  ds.SetCommandText(parEnfant);
  ds.Params().ParamByName("ID").SetAsInteger(10);
  ds.Open();
  // The address is kept across the close to prove that the field object itself is reused, not
  // replaced by an equal one.
  Field* prenom = &ds.FieldByName("PRENOM");
  ds.Close();
  ds.SetCommandText(parEnfant);
  ds.Params().ParamByName("ID").SetAsInteger(12);
  ds.Open();
  EXPECT_EQ(&ds.FieldByName("PRENOM"), prenom);
  EXPECT_EQ(ds.FieldByName("PRENOM").AsString(), QStringLiteral("Léa"));
  EXPECT_EQ(ds.FieldByName("SOLDE").AsMoney(), Money::fromString(u"-1.25"));

  // Same places and types, other names: the old names are gone.
  ds.Close();
  // The cast gives MONTANT the type SOLDE had, so position and type match the previous text and
  // the names alone tell the fields apart.
  ds.SetCommandText("select ID, NOM as PRENOM_FAMILLE, cast(ID as numeric(15,2)) as MONTANT from FAMILLE where ID = 2");
  ds.Open();
  EXPECT_EQ(ds.FieldNames(), (QStringList{"ID", "PRENOM_FAMILLE", "MONTANT"}));
  EXPECT_EQ(ds.FindField("PRENOM"), nullptr);
  EXPECT_EQ(ds.FindField("SOLDE"), nullptr);
  EXPECT_EQ(ds.FieldByName("PRENOM_FAMILLE").AsString(), "Martin");
  EXPECT_EQ(ds.Fields(1).FieldName(), "PRENOM_FAMILLE");

  // And back: each name finds its own column again.
  ds.Close();
  ds.SetCommandText(parEnfant);
  ds.Params().ParamByName("ID").SetAsInteger(11);
  ds.Open();
  EXPECT_EQ(ds.FindField("PRENOM_FAMILLE"), nullptr);
  EXPECT_EQ(ds.FieldByName("PRENOM").AsString(), "Anne");
  // The position is checked along with the name, because the index is rewritten when the name
  // table is rebuilt.
  EXPECT_EQ(ds.FieldByName("PRENOM").Index(), 1);
}

// The same text reopened keeps its fields' layout, unless a field was
// declared or the declared ones removed while it was closed; what a caller
// changed on a field (Required) comes back from the columns.
TEST_F(ProviderTest, ReopeningTheSameTextLaysTheFieldsOutAgainAfterADeclaration) {
  const std::unique_ptr<Direct> d = direct();
  ClientDataSet& ds = d->ds;
  const QString parEnfant = QStringLiteral("select ID, PRENOM, SOLDE from ENFANT where ID = :ID");
  // Goes through the whole cycle with the same text, so that what differs between two calls is the
  // parameter and whatever the test changed in between.
  const auto ouvrir = [&](int id) {
    ds.Close();
    ds.SetCommandText(parEnfant);
    ds.Params().ParamByName("ID").SetAsInteger(id);
    ds.Open();
  };
  ouvrir(10);
  // ID is declared not null, which makes its field required.
  EXPECT_TRUE(ds.FieldByName("ID").Required);
  ds.FieldByName("ID").Required = false;
  ouvrir(11);
  EXPECT_TRUE(ds.FieldByName("ID").Required);
  EXPECT_EQ(ds.FieldByName("PRENOM").AsString(), "Anne");

  ds.Close();
  // A calculated field alone does not switch off the fields made from columns: the three columns
  // keep theirs and LIBELLE comes after them.
  ds.AddField("LIBELLE", FieldType::String, 40, FieldKind::Calculated);
  ds.OnCalcFields = [](DataSet& c) { c.FieldByName("LIBELLE").SetAsString(c.FieldByName("PRENOM").AsString() + "!"); };
  ouvrir(12);
  EXPECT_EQ(ds.FieldNames(), (QStringList{"ID", "PRENOM", "SOLDE", "LIBELLE"}));
  EXPECT_EQ(ds.FieldByName("LIBELLE").AsString(), QStringLiteral("Léa!"));
  EXPECT_EQ(ds.FieldByName("SOLDE").AsMoney(), Money::fromString(u"-1.25"));
  // Nothing was declared since the last open, so the layout may be reused as it stands; the row
  // must still have room for LIBELLE after the three columns.
  ouvrir(10);
  EXPECT_EQ(ds.FieldByName("LIBELLE").AsString(), "Paul!");

  ds.Close();
  // The handler goes first: it asks for LIBELLE by name, and FieldByName would raise at the next
  // open once that field is removed.
  ds.OnCalcFields = nullptr;
  ds.ClearDeclaredFields();
  ouvrir(11);
  EXPECT_EQ(ds.FieldNames(), (QStringList{"ID", "PRENOM", "SOLDE"}));
  EXPECT_EQ(ds.FieldByName("PRENOM").AsString(), "Anne");
}

TEST_F(ProviderTest, DetailFollowsItsMaster) {
  SqlQuery query;
  query.SetConnection(&sql);
  DataSetProvider provider;
  provider.SetQuery(&query);
  provider.ProviderOptions = DataSetProvider::Option::AllowCommandText;
  ClientDataSet master, detail;
  master.SetProvider(&provider);
  // ID is renamed so that the master has a field called like the detail's parameter, :FAMILLE.
  master.SetCommandText("select ID as FAMILLE, NOM from FAMILLE order by ID");
  detail.SetProvider(&provider);
  detail.SetCommandText("select * from ENFANT where FAMILLE = :FAMILLE order by ID");
  detail.SetMasterSource(&master, "FAMILLE");
  // The detail is not opened by the test: opening the master does it, with FAMILLE = 1 and so
  // children 10 and 11.
  master.Open();
  EXPECT_TRUE(detail.Active());
  EXPECT_EQ(detail.RecordCount(), 2);
  master.Next();
  EXPECT_EQ(detail.RecordCount(), 1);
  EXPECT_EQ(detail.FieldByName("PRENOM").AsString(), "Léa");
  master.Close();
  EXPECT_FALSE(detail.Active());
}

TEST_F(ProviderTest, ExecuteAndRefresh) {
  SqlQuery query;
  query.SetConnection(&sql);
  DataSetProvider provider;
  provider.SetQuery(&query);
  provider.ProviderOptions = DataSetProvider::Option::AllowCommandText;
  ClientDataSet ds;
  ds.SetProvider(&provider);
  ds.SetCommandText("update ENFANT set SOLDE = 0 where FAMILLE = :F");
  ds.Params().ParamByName("F").SetAsInteger(1);
  // The returned count is that of the rows changed: children 10 and 11 belong to family 1.
  EXPECT_EQ(ds.Execute(), 2);
  ds.SetCommandText("select * from ENFANT order by ID");
  ds.Open();
  ds.Last();
  // Changes the row outside the dataset, so that "Lou" can appear only if Refresh reads the
  // database again.
  exec("update ENFANT set PRENOM = 'Lou' where ID = 12");
  ds.Refresh();
  // Refresh closes and reopens, yet the current record is still the third.
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_EQ(ds.FieldByName("PRENOM").AsString(), "Lou");
  EXPECT_EQ(ds.FieldByName("SOLDE").AsMoney(), Money::fromString(u"-1.25"));
}
