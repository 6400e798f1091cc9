// The dataset routines: copies, id lookups, sorting, refreshing, deleting,
// and the in-memory datasets of TZylClientDataSet saved and loaded.
#include "foundation/data/dataset_list.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/table_lignes.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/zyl_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A memory dataset of `count` integer fields F0.. and one row of values base+i.
void makeRow(ClientDataSet& ds, int count, int base) {
  for (int i = 0; i < count; ++i) ds.FieldDefs().Add(QStringLiteral("F%1").arg(i), FieldType::Integer);
  ds.CreateDataSet();
  ds.Append();
  for (int i = 0; i < count; ++i) ds.Fields(i).SetAsInteger(base + i);
  ds.Post();
}

void makeNames(ClientDataSet& ds) {
  ds.FieldDefs().Add("ID", FieldType::Integer);
  ds.FieldDefs().Add("NOM", FieldType::String, 20);
  ds.FieldDefs().Add("SOLDE", FieldType::Money, 2);
  ds.CreateDataSet();
  for (auto [id, nom, solde] : {std::tuple{7, "Durand", "1.5"}, std::tuple{8, "Martin", "-2"}, std::tuple{9, "Zola", "0"}}) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(id);
    ds.FieldByName("NOM").SetAsString(nom);
    ds.FieldByName("SOLDE").SetAsString(solde);
    ds.Post();
  }
}
}  // namespace

TEST(DatasetUtils, CopyFieldValuesByIndexWithLastIndexZeroCopiesTheCommonPositions) {
  ClientDataSet five, seven;
  makeRow(five, 5, 100);
  makeRow(seven, 7, 0);
  CopyFieldValuesByIndex(five, seven, 0, 0, 0);  // mode 0: Edit, then Post
  EXPECT_EQ(seven.State(), DataSetState::Browse);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(seven.Fields(i).AsInteger(), 100 + i);
  EXPECT_EQ(seven.Fields(5).AsInteger(), 5);
  EXPECT_EQ(seven.Fields(6).AsInteger(), 6);

  CopyFieldValuesByIndex(five, seven, 1, 2, 1);  // mode 1: a new record
  EXPECT_EQ(seven.RecordCount(), 2);
  EXPECT_TRUE(seven.Fields(0).IsNull());
  EXPECT_EQ(seven.Fields(2).AsInteger(), 102);

  seven.Edit();
  CopyFieldValuesByIndex(five, seven, 3, 0, 2);  // mode 2: the state is the caller's
  EXPECT_EQ(seven.State(), DataSetState::Edit);
  seven.Cancel();
}

TEST(DatasetUtils, CopyByNameSkipsMissingAndRefusingFields) {
  ClientDataSet from, to;
  from.FieldDefs().Add("NOM", FieldType::String, 20);
  from.FieldDefs().Add("AGE", FieldType::String, 5);
  from.FieldDefs().Add("AUTRE", FieldType::Integer);
  from.CreateDataSet();
  from.Append();
  from.FieldByName("NOM").SetAsString("Durand");
  from.FieldByName("AGE").SetAsString("douze");
  from.Post();
  to.FieldDefs().Add("AGE", FieldType::Integer);
  to.FieldDefs().Add("NOM", FieldType::String, 20);
  to.CreateDataSet();
  to.Append();
  CopyFieldValuesByName(from, to);
  to.Post();
  EXPECT_EQ(to.FieldByName("NOM").AsString(), "Durand");
  EXPECT_TRUE(to.FieldByName("AGE").IsNull());  // "douze" is no integer: skipped
}

TEST(DatasetUtils, IdLookupsByFieldValue) {
  ClientDataSet ds;
  makeNames(ds);
  EXPECT_EQ(FindIdByFieldValue(ds, "MARTIN", "NOM"), 8);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 8);
  EXPECT_EQ(FindIdByFieldValue(ds, "Dupont", "NOM"), -1);
  EXPECT_THROW(FindIdByFieldValue(ds, "x", "ABSENT"), Error);
  EXPECT_EQ(LocateIdByFieldValue(ds, "zola", "NOM"), 9);
  EXPECT_EQ(LocateIdByFieldValue(ds, "personne", "NOM"), 0);
  EXPECT_EQ(GetFieldValueById(ds, 7, "NOM"), "Durand");
  EXPECT_EQ(GetFieldValueById(ds, 70, "NOM"), "");
  QStringList ids;
  ListIdsByFieldValue(ids, ds, "durand", "nom");
  EXPECT_EQ(ids, QStringList{"7"});
  EXPECT_EQ(FirstColumnToStringList(ds), (QStringList{"7", "8", "9"}));
}

TEST(DatasetUtils, ToggleDataSetSortComparesIndexNamesUpperCased) {
  ClientDataSet ds;
  makeNames(ds);
  auto firstId = [&] {
    ds.First();
    return ds.FieldByName("ID").AsInteger();
  };
  ASSERT_TRUE(ToggleDataSetSort(ds, "SOLDE"));
  EXPECT_EQ(firstId(), 8);
  ASSERT_TRUE(ToggleDataSetSort(ds, "solde"));  // the same index, upper-cased: descending
  EXPECT_EQ(firstId(), 7);
  ASSERT_TRUE(ToggleDataSetSort(ds, "NOM"));
  EXPECT_EQ(firstId(), 7);
  EXPECT_FALSE(ToggleDataSetSort(ds, "ABSENT"));
}

TEST(DatasetUtils, DeleteAllRecordsEmptiesAndStopsOnADeleteThatFails) {
  ClientDataSet ds;
  makeNames(ds);
  EXPECT_EQ(DeleteAllRecords(ds), 3);
  EXPECT_TRUE(ds.IsEmpty());

  ClientDataSet guarded;
  makeNames(guarded);
  int attempts = 0;
  guarded.BeforeDelete = [&](DataSet& d) {
    ++attempts;
    if (d.FieldByName("ID").AsInteger() == 8) throw Error("Suppression refusée");
  };
  EXPECT_THROW(DeleteAllRecords(guarded), Error);
  EXPECT_EQ(attempts, 2);  // stopped at the refusal instead of trying again for ever
  EXPECT_EQ(guarded.RecordCount(), 2);
}

// ---------------------------------------------------------------- on a database

using DatasetUtilsDbTest = ZylDbTest;

TEST_F(DatasetUtilsDbTest, ReopenKeepingIdComesBackOnTheSameRecord) {
  TZylClientDataSet ds;
  ds.SetConnection(static_cast<QObject*>(&sql));
  ds.OpenSQL("select * from T order by NOM");
  ASSERT_TRUE(ds.Locate("ID", 2));
  const int recNo = ds.RecNo();
  exec("insert into T (ID, NOM) values (0, 'Aaron')");  // a row before it arrives meanwhile
  int scrolls = 0;
  ds.AfterScroll = [&](DataSet&) { ++scrolls; };
  ReopenKeepingId(ds);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(ds.RecNo(), recNo + 1);
  EXPECT_FALSE(ds.ControlsDisabled());
  EXPECT_GT(scrolls, 0);

  TDatasetList list;
  TZylClientDataSet other;
  other.SetConnection(static_cast<QObject*>(&sql));
  other.SetText("select * from T");
  QStringList order;
  ds.AfterOpen = [&](DataSet&) { order << "ds"; };
  other.AfterOpen = [&](DataSet&) { order << "other"; };
  EXPECT_EQ(list.Add(&other), 0);
  EXPECT_EQ(list.Add(&ds), 1);
  list.OpenAll();  // ds is open already: only other opens
  EXPECT_EQ(order, QStringList{"other"});
  EXPECT_EQ(other.RecordCount(), 5);
  exec("delete from T where ID = 0");
  list.ReopenAll();
  EXPECT_EQ(order, (QStringList{"other", "other", "ds"}));
  EXPECT_EQ(ds.RecordCount(), 4);
  EXPECT_EQ(other.RecordCount(), 4);
}

TEST_F(DatasetUtilsDbTest, MemoryDatasetSavedLoadedAndAppendedByName) {
  QTemporaryDir dir;
  const QString file = dir.filePath("lignes.vds");
  TZylClientDataSet source;
  source.SetConnection(static_cast<QObject*>(&sql));
  source.OpenSQL("select ID, NOM, MONTANT from T order by ID");
  source.SaveToFile(file);

  // Another layout: fields matched by name, the extra one left empty.
  TZylClientDataSet target;
  target.FieldDefs().Add("MONTANT", FieldType::Money, 2);
  target.FieldDefs().Add("NOM", FieldType::String, 40);
  target.FieldDefs().Add("COMMENTAIRE", FieldType::String, 10);
  target.LoadRecordsFromFile(file);
  ASSERT_EQ(target.RecordCount(), 4);
  target.Last();
  EXPECT_EQ(target.FieldByName("NOM").AsString(), "Éluard");
  EXPECT_EQ(target.FieldByName("MONTANT").AsMoney(), Money::fromString(u"100.01"));
  EXPECT_TRUE(target.FieldByName("COMMENTAIRE").IsNull());

  target.AppendRecordsFrom(source);
  EXPECT_EQ(target.RecordCount(), 8);

  // A missing or damaged file leaves the dataset empty, on its fields.
  target.LoadRecordsFromFile(dir.filePath("absent.vds"));
  EXPECT_TRUE(target.Active());
  EXPECT_EQ(target.RecordCount(), 0);
  QFile bad(dir.filePath("bad.vds"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a dataset");
  bad.close();
  target.LoadRecordsFromFile(bad.fileName());
  EXPECT_EQ(target.RecordCount(), 0);
  EXPECT_EQ(target.FieldCount(), 3);
}

// The in-memory tables of the reports: declared again at each fill (the
// earlier columns and rows gone), a row's invalid values left null, the
// values given in the columns' order, the table back on its first row.
TEST(TableLignes, RemplirTableDeclaresAgainAndLeavesInvalidValuesNull) {
  struct Total {
    QString bourse;
    Money montant;
    QVariant nombre;
  };
  ClientDataSet t;
  makeRow(t, 3, 1);
  const QList<Total> totaux{{QStringLiteral("Nationale"), Money::fromScaled(12550, 2), 3},
                            {QStringLiteral("Prime"), Money::fromInt(-2), QVariant()}};
  const QList<ColonneTable> colonnes{{"bourse", FieldType::String, 50}, {"montant", FieldType::Money}, {"nombre", FieldType::Integer}};
  RemplirTable(t, colonnes, totaux, [](const Total& x) {
    return QVariantList{x.bourse, QVariant::fromValue(x.montant), x.nombre};
  });
  ASSERT_EQ(t.FieldCount(), 3);
  EXPECT_EQ(t.FindField(QStringLiteral("F0")), nullptr);
  ASSERT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.FieldByName(QStringLiteral("bourse")).AsString(), QStringLiteral("Nationale"));  // on the first row
  EXPECT_EQ(t.FieldByName(QStringLiteral("montant")).AsMoney(), Money::fromScaled(12550, 2));
  EXPECT_EQ(t.FieldByName(QStringLiteral("nombre")).AsInteger(), 3);
  t.Next();
  EXPECT_EQ(t.FieldByName(QStringLiteral("montant")).AsMoney(), Money::fromInt(-2));
  EXPECT_TRUE(t.FieldByName(QStringLiteral("nombre")).IsNull());
  // Filled again with nothing: the same columns, no row.
  RemplirTable(t, colonnes, QList<Total>{}, [](const Total&) { return QVariantList{}; });
  EXPECT_EQ(t.FieldCount(), 3);
  EXPECT_EQ(t.RecordCount(), 0);
}

// AjouterLignes fills only the fields it names, in the order it names them;
// an invalid value leaves its field null, and so are the fields not named.
TEST(TableLignes, AjouterLignesFillsTheNamedFieldsOnly) {
  ClientDataSet t;
  DefinirTable(t, {{"service", FieldType::String, 100}, {"solde", FieldType::Money}, {"bourses", FieldType::Money}});
  const QList<QStringList> lignes{{QStringLiteral("Cantine"), QStringLiteral("4.5")}, {QStringLiteral("Photocopie")}};
  AjouterLignes(t, {QStringLiteral("solde"), QStringLiteral("service")}, lignes, [](const QStringList& l) {
    QVariantList v;
    if (l.size() > 1) v << QVariant::fromValue(Money::fromScaled(45, 1));
    else v << QVariant();
    v << l[0];
    return v;
  });
  ASSERT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.FieldByName(QStringLiteral("service")).AsString(), QStringLiteral("Cantine"));
  EXPECT_EQ(t.FieldByName(QStringLiteral("solde")).AsMoney(), Money::fromScaled(45, 1));
  EXPECT_TRUE(t.FieldByName(QStringLiteral("bourses")).IsNull());
  t.Next();
  EXPECT_EQ(t.FieldByName(QStringLiteral("service")).AsString(), QStringLiteral("Photocopie"));
  EXPECT_TRUE(t.FieldByName(QStringLiteral("solde")).IsNull());
}
