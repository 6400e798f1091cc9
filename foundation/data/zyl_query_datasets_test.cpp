// The four classes behind IZylDataset: the same statements, different Reset.
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/zyl_ib_query.h"
#include "foundation/data/zyl_simple_dataset.h"
#include "foundation/data/zyl_sql_query.h"
#include "foundation/data/zyl_test_support.h"
#include "platform/data/ib_transaction.h"
#include <gtest/gtest.h>

namespace {
// Puts the four dataset classes on one test database: three through the SqlConnection, the IB
// query through the IBDatabase and a transaction that the fixture owns and commits.
class ZylDatasetsTest : public ZylDbTest {
protected:
  void SetUp() override {
    // The base creates table T and attaches both connections, so it runs before the datasets are
    // bound.
    ZylDbTest::SetUp();
    client.SetConnection(static_cast<QObject*>(&sql));
    simple.SetConnection(&sql);
    query.SetSQLConnection(&sql);
    ibQuery.SetDatabase(&ib, &ibTransaction);
    ibTransaction.SetDefaultDatabase(&ib);
  }
  std::vector<IZylDataset*> all() { return {&client, &simple, &query, &ibQuery}; }

  TZylClientDataSet client;
  TZylSimpleDataSet simple;
  TZylSQLQuery query;
  // Declared before ibQuery, hence destroyed after the query that was given its address.
  IBTransaction ibTransaction;
  TZyl_IBQuery ibQuery;
};

// Leaves a filter, named and plain sort orders on the dataset, then resets it.
struct AfterReset {
  bool filtered;
  bool filterText;
  int indexDefs;
  bool indexName;
  bool indexFieldNames;
};

AfterReset resetState(IZylDataset& z) {
  DataSet& ds = z.GetDataSet();
  z.OpenSQL("select * from T");
  ds.SetFilter("ID > 1");
  ds.SetFiltered(true);
  ds.IndexDefs().Add("BYNOM", "NOM");
  ds.SetIndexName("BYNOM");
  ds.SetIndexFieldNames("PRENOM");
  // Set again after IndexFieldNames, so that the last order given before Reset is the named one.
  ds.SetIndexName("BYNOM");
  z.Reset();
  const AfterReset after{ds.Filtered(), !ds.Filter().isEmpty(), ds.IndexDefs().Count(), !ds.IndexName().isEmpty(),
                         !ds.IndexFieldNames().isEmpty()};
  EXPECT_FALSE(ds.Active());
  return after;
}
}  // namespace

TEST_F(ZylDatasetsTest, EveryKindRunsTheInterfaceStatements) {
  // The IDs start clear of the fixture's rows 1 to 4, and each dataset inserts its own: 20, 21,
  // 22, then 23.
  int next = 20;
  for (IZylDataset* z : all()) {
    SCOPED_TRACE(typeid(*z).name());
    z->ExecSQL(QStringLiteral("insert into T (ID, NOM) values (%1, 'Z')").arg(next));
    if (z == &ibQuery) ibTransaction.Commit();  // the IB query's owner commits
    EXPECT_EQ(z->GetSQLInteger(QStringLiteral("select count(*) from T where ID = %1").arg(next)), 1);
    // Row 3 exists but its MONTANT is null, which reads as 0 just as a missing row does.
    EXPECT_EQ(z->GetSQLInteger("select MONTANT from T where ID = 3"), 0);
    EXPECT_FALSE(z->GetSQLValue("select ID from T where ID = 99").isValid());
    // The dataset is still open on the query for ID 99, so the count is that of its empty result.
    EXPECT_EQ(z->GetDataSet().RecordCount(), 0);
    z->SetText("select NOM from T where ID = 1");
    EXPECT_FALSE(z->GetDataSet().Active());
    EXPECT_EQ(z->GetText(), "select NOM from T where ID = 1");
    z->GetDataSet().Open();
    EXPECT_EQ(z->GetDataSet().Fields(0).AsString(), "Durand");
    ++next;
  }
  // The IB query read again after its commit in the loop, which can leave a transaction open; it
  // is ended before the final count.
  if (ibTransaction.InTransaction()) ibTransaction.Commit();
  EXPECT_EQ(scalar("select count(*) from T where ID >= 20").toInt(), 4);
}

TEST_F(ZylDatasetsTest, ResetClearsWhatEachKindClears) {
  const AfterReset c = resetState(client);
  EXPECT_FALSE(c.filtered);
  EXPECT_FALSE(c.filterText);
  EXPECT_EQ(c.indexDefs, 0);
  EXPECT_FALSE(c.indexName);
  EXPECT_FALSE(c.indexFieldNames);

  const AfterReset s = resetState(simple);
  EXPECT_FALSE(s.filtered);
  EXPECT_EQ(s.indexDefs, 0);
  EXPECT_FALSE(s.indexName);

  const AfterReset q = resetState(query);
  EXPECT_FALSE(q.filtered);
  EXPECT_FALSE(q.filterText);
  EXPECT_EQ(q.indexDefs, 0);
  EXPECT_FALSE(q.indexName);  // its definition is gone with the others

  const AfterReset i = resetState(ibQuery);
  EXPECT_FALSE(i.filtered);
  EXPECT_FALSE(i.filterText);
  // The definition left is the BYNOM that resetState added.
  EXPECT_EQ(i.indexDefs, 1);  // the IB query keeps its sort orders
  EXPECT_TRUE(i.indexName);
  if (ibTransaction.InTransaction()) ibTransaction.Commit();
}
