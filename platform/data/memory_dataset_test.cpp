// In-memory datasets: fields, navigation, editing and the change log, sorts,
// locate, computed fields, events and links.
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_link.h"
#include "platform/testing/test_support.h"
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// One source row. The amount is kept as text so that it reaches the Money field without passing
// through a double.
struct Person {
  int id;
  const char* nom;
  const char* prenom;
  const char* montant;
};

// Rows 1 and 3 have names that differ by case alone, row 4 starts with an accented letter, and
// Paul appears twice. The amounts add up to exactly 120.00. The tests below count on these
// details.
const Person kPeople[] = {
    {1, "Durand", "Paul", "10.50"},
    {2, "Martin", "Hélène", "2.25"},
    {3, "durand", "Anne", "7"},
    {4, "Éluard", "Paul", "100.01"},
    {5, "Zola", "Émile", "0.24"},
};

// Creates the dataset in memory and fills it through the ordinary Append and Post, so any handler
// set beforehand runs for each row.
void makePeople(ClientDataSet& ds) {
  ds.FieldDefs().Add("ID", FieldType::Integer, 0, true);
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("PRENOM", FieldType::String, 40);
  ds.FieldDefs().Add("MONTANT", FieldType::Money, 2);
  ds.CreateDataSet();
  for (const Person& p : kPeople) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(p.id);
    ds.FieldByName("NOM").SetAsString(QString::fromUtf8(p.nom));
    ds.FieldByName("PRENOM").SetAsString(QString::fromUtf8(p.prenom));
    ds.FieldByName("MONTANT").SetAsString(p.montant);
    ds.Post();
  }
  // Makes the five rows the original state. Without it they would count as five insertions, and
  // CancelUpdates would remove them.
  ds.MergeChangeLog();
  ds.First();
}

// Collects the IDs in the visible order. The walk moves the cursor and leaves it at Eof, so a test
// that depends on the current record must check it before calling this.
QList<int> ids(DataSet& ds) {
  QList<int> out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName("id").AsInteger();
  return out;
}
}  // namespace

TEST(MemoryDataSet, NavigationFollowsTheClassicEofBofRules) {
  ClientDataSet ds;
  makePeople(ds);
  EXPECT_EQ(ds.RecordCount(), 5);
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 1);
  // Already on the first record: the cursor does not move and no error is raised.
  ds.Prior();
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), 1);
  ds.Last();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 5);
  ds.Next();  // past the end: stays on the last record
  EXPECT_EQ(ds.RecNo(), 5);
  // MoveBy returns the distance really covered: from record 5 back to record 1 is -4, although -10
  // was asked.
  EXPECT_EQ(ds.MoveBy(-10), -4);
  EXPECT_TRUE(ds.Bof());
  ds.SetRecNo(3);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
  EXPECT_EQ(ids(ds), (QList<int>{1, 2, 3, 4, 5}));
}

TEST(MemoryDataSet, EmptyDatasetIsAtBothEnds) {
  ClientDataSet ds;
  ds.FieldDefs().Add("ID", FieldType::Integer);
  ds.CreateDataSet();
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.Bof());
  // Records are numbered from 1, so 0 means that there is no current one. Reading a field is still
  // allowed then and gives Null, or 0 as an integer.
  EXPECT_EQ(ds.RecNo(), 0);
  EXPECT_TRUE(ds.FieldByName("ID").IsNull());
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 0);
}

TEST(MemoryDataSet, FieldAccessIsCaseInsensitiveAndRaisesWhenMissing) {
  ClientDataSet ds;
  makePeople(ds);
  // The addresses are compared, to show that both spellings reach the same Field object and not
  // two equal ones.
  EXPECT_EQ(&ds.FieldByName("nom"), &ds.FieldByName("NOM"));
  EXPECT_EQ(ds.FindField("absent"), nullptr);
  try {
    ds.FieldByName("ABSENT");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().contains("Champ 'ABSENT' non trouvé")) << e.message().toStdString();
  }
  EXPECT_THROW(ds.Fields(17), Error);
}

TEST(MemoryDataSet, MoneyFieldsAreExact) {
  ClientDataSet ds;
  makePeople(ds);
  Money total;
  for (ds.First(); !ds.Eof(); ds.Next()) total += ds.FieldByName("MONTANT").AsMoney();
  EXPECT_EQ(total, Money::fromString(u"120.00"));
  ds.First();
  // The text form drops trailing zeros: 10.50 reads "10.5".
  EXPECT_EQ(ds.FieldByName("MONTANT").AsString(), "10.5");
  ds.Edit();
  // As a double this sum is slightly more than 0.3; the amount stored must be exactly 0.30.
  ds.FieldByName("MONTANT").SetAsFloat(0.1 + 0.2);
  EXPECT_EQ(ds.FieldByName("MONTANT").AsMoney(), Money::fromString(u"0.3"));
  EXPECT_THROW(ds.FieldByName("MONTANT").SetAsString("dix"), Error);
  ds.FieldByName("MONTANT").SetAsString("");  // a blank amount is Null
  EXPECT_TRUE(ds.FieldByName("MONTANT").IsNull());
  ds.Cancel();
}

TEST(MemoryDataSet, WritingNeedsEditOrInsertAndPostChecksRequiredFields) {
  ClientDataSet ds;
  makePeople(ds);
  // The dataset is still browsing here, so a write is refused before it can touch the row.
  EXPECT_THROW(ds.FieldByName("NOM").SetAsString("X"), Error);
  ds.Append();
  ds.FieldByName("NOM").SetAsString("Sans id");
  try {
    ds.Post();
    FAIL() << "posted without ID";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "Le champ 'ID' doit avoir une valeur");
  }
  // The failed Post leaves the record open, so the missing ID can be filled in and Post called
  // again on the same record.
  EXPECT_EQ(ds.State(), DataSetState::Insert);
  ds.FieldByName("ID").SetAsInteger(6);
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 6);
  EXPECT_EQ(ds.RecNo(), 6);
  // The five rows of makePeople were merged, which leaves the posted insertion as the one change.
  EXPECT_EQ(ds.ChangeCount(), 1);
}

TEST(MemoryDataSet, InsertGoesBeforeTheCurrentRecordAndDeleteMovesToTheNext) {
  ClientDataSet ds;
  makePeople(ds);
  ds.SetRecNo(2);
  ds.Insert();
  ds.FieldByName("ID").SetAsInteger(10);
  ds.Post();
  EXPECT_EQ(ids(ds), (QList<int>{1, 10, 2, 3, 4, 5}));
  // ID 10 took position 2, which pushed ID 2 to position 3.
  ds.SetRecNo(3);  // ID 2
  ds.Delete();
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
  ds.Last();
  ds.Delete();  // the last one: the new last becomes current
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
  // The cursor sits on a real record after the deletion, so Eof is false even though that record
  // is now the last.
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(ids(ds), (QList<int>{1, 10, 3, 4}));
}

TEST(MemoryDataSet, ChangeLogCountsAndCancelUpdatesRestoresEverything) {
  ClientDataSet ds;
  makePeople(ds);
  ds.First();
  ds.Edit();
  ds.FieldByName("NOM").SetAsString("Dupont");
  ds.Post();
  ds.Edit();  // a second edit of the same row stays one change
  ds.FieldByName("PRENOM").SetAsString("Pierre");
  ds.Post();
  // OldValue goes back to the value before the first edit, not to the one before the latest Post.
  EXPECT_EQ(ds.FieldByName("NOM").OldValue().toString(), "Durand");
  ds.Edit();  // an edit that changes nothing is not logged
  ds.FieldByName("NOM").SetAsString("Dupont");
  ds.Post();
  EXPECT_EQ(ds.ChangeCount(), 1);
  ds.SetRecNo(3);
  ds.Delete();
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(9);
  ds.Post();
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(8);
  ds.Post();
  ds.Delete();  // an inserted row deleted leaves no trace
  // One modified row (ID 1), one deleted (ID 3) and one inserted (ID 9). ID 8 was inserted and
  // then deleted, so it adds nothing.
  EXPECT_EQ(ds.ChangeCount(), 3);
  // Deleting ID 8, the last row, made ID 9 current, and that one is an insertion.
  EXPECT_EQ(ds.GetUpdateStatus(), UpdateStatus::Inserted);
  ds.CancelUpdates();
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(ids(ds), (QList<int>{1, 2, 3, 4, 5}));
  ds.First();
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "Durand");
  EXPECT_EQ(ds.FieldByName("PRENOM").AsString(), "Paul");
}

TEST(MemoryDataSet, EditOfAnEmptyDatasetInsertsAndCheckBrowseModeDropsAnUntouchedRecord) {
  ClientDataSet ds;
  ds.FieldDefs().Add("ID", FieldType::Integer);
  ds.CreateDataSet();
  // Values set by this handler are defaults: they do not count as typed, which is what lets First
  // drop the record below. The second record has its ID set after Append, so the same move posts
  // it.
  ds.OnNewRecord = [](DataSet& d) { d.FieldByName("ID").SetAsInteger(1); };
  ds.Edit();
  EXPECT_EQ(ds.State(), DataSetState::Insert);
  ds.First();  // nothing typed: the defaults alone are not kept
  EXPECT_EQ(ds.RecordCount(), 0);
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(2);
  ds.First();  // moving posts a record that was typed into
  EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(MemoryDataSet, IndexFieldNamesSortsStablyWithAccentsFoldedAndKeepsTheRecord) {
  ClientDataSet ds;
  makePeople(ds);
  ds.SetRecNo(4);  // Éluard
  ds.SetIndexFieldNames("NOM");
  // Sorting changes the position but not the current record. This is checked before ids, which
  // moves the cursor.
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
  // Durand < durand (exact form breaks the tie), Éluard sorts as ELUARD.
  EXPECT_EQ(ids(ds), (QList<int>{1, 3, 4, 2, 5}));
  ds.SetIndexFieldNames("PRENOM;NOM");
  // Anne, Émile, Hélène, then the two Pauls, where NOM decides: Durand (1) comes before Éluard
  // (4).
  EXPECT_EQ(ids(ds), (QList<int>{3, 5, 2, 1, 4}));
  ds.IndexDefs().Add("DESC", "MONTANT", IndexOption::Descending);
  ds.SetIndexName("DESC");
  // The two ways to choose an order exclude each other: setting IndexName empties IndexFieldNames.
  EXPECT_TRUE(ds.IndexFieldNames().isEmpty());
  EXPECT_EQ(ids(ds), (QList<int>{4, 1, 3, 2, 5}));
  // A posted record moves to its place in the order.
  ds.First();
  // The current row is ID 4, first with 100.01. At 0.01 it becomes the smallest amount, so in
  // descending order it ends at position 5 and the cursor goes with it.
  ds.Edit();
  ds.FieldByName("MONTANT").SetAsString("0.01");
  ds.Post();
  EXPECT_EQ(ds.RecNo(), 5);
  EXPECT_THROW(ds.SetIndexFieldNames("NOPE"), Error);
  // An unknown field is refused before the order changes, so the previous index stays in force.
  EXPECT_EQ(ds.IndexName(), "DESC");
}

namespace {
// Namesakes: MARTIN twice, ZOLA, then Martin (equal to them when case is
// ignored); equal amounts.
void makeNamesakes(ClientDataSet& ds) {
  ds.FieldDefs().Add("ID", FieldType::Integer, 0, true);
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("PRENOM", FieldType::String, 40);
  ds.FieldDefs().Add("MONTANT", FieldType::Money, 2);
  ds.CreateDataSet();
  const char* noms[] = {"MARTIN", "MARTIN", "ZOLA", "Martin"};
  for (int i = 0; i < 4; ++i) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(i + 1);
    ds.FieldByName("NOM").SetAsString(QString::fromLatin1(noms[i]));
    ds.FieldByName("PRENOM").SetAsString(QStringLiteral("P%1").arg(i + 1));
    // Equal amounts keep the two MARTIN rows tied even under the order "NOM;MONTANT".
    ds.FieldByName("MONTANT").SetAsString("1");
    ds.Post();
  }
  ds.MergeChangeLog();
}
}  // namespace

// A loop that walks an ordered dataset and edits a field outside the order
// meets every row once: an edited row keeps its place among its equals.
TEST(MemoryDataSet, EditingAnotherFieldWhileWalkingAnOrderVisitsEveryRow) {
  // An order, given by its fields and options, and a column outside that order to edit during the
  // walk.
  struct Case {
    const char* name;
    const char* fields;
    IndexOptions options;
    const char* edited;
  };
  const Case cases[] = {
      {"un champ", "NOM", {}, "MONTANT"},
      {"plusieurs champs", "NOM;MONTANT", {}, "PRENOM"},
      {"décroissant", "NOM", IndexOption::Descending, "MONTANT"},
      {"sans la casse", "NOM", IndexOption::CaseInsensitive, "MONTANT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dataset for each case, so the edits of one do not affect the next.
    ClientDataSet ds;
    makeNamesakes(ds);
    ds.IndexDefs().Add("IDX", QString::fromLatin1(c.fields), c.options);
    ds.SetIndexName("IDX");
    const QList<int> before = ids(ds);
    QList<int> visited;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      visited << ds.FieldByName("ID").AsInteger();
      ds.Edit();
      // "2" is valid both as an amount and as a text, so one value serves every edited column.
      ds.FieldByName(QString::fromLatin1(c.edited)).SetAsString("2");
      // If Post put the row after its equals, ID 1 would jump behind ID 2 during the walk, and
      // Next would then miss a row or meet one twice.
      ds.Post();
    }
    EXPECT_EQ(visited, before);
    EXPECT_EQ(ids(ds), before);
    // One change for each of the four rows, which shows that the edits were really recorded and
    // not skipped as unchanged.
    EXPECT_EQ(ds.ChangeCount(), 4);
  }
}

// A row whose key changes goes among its new equals in the order the rows were read.
TEST(MemoryDataSet, ARowWhoseKeyChangesGoesAmongItsEqualsInTheirNaturalOrder) {
  ClientDataSet ds;
  makeNamesakes(ds);
  ds.IndexDefs().Add("IDX", "NOM", IndexOption::CaseInsensitive);
  ds.SetIndexName("IDX");
  // With case ignored, 1, 2 and 4 are equal and keep the order they were added in; ZOLA follows.
  EXPECT_EQ(ids(ds), (QList<int>{1, 2, 4, 3}));
  ASSERT_TRUE(ds.Locate("ID", 3));
  ds.Edit();
  ds.FieldByName("NOM").SetAsString("Martin");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
  // ID 3 now equals the other three. It was added before ID 4, so it goes between 2 and 4 and not
  // at the end of the group.
  EXPECT_EQ(ids(ds), (QList<int>{1, 2, 3, 4}));
  // Leaving the group: after the others, among its new equals.
  ASSERT_TRUE(ds.Locate("ID", 1));
  ds.Edit();
  ds.FieldByName("NOM").SetAsString("ZOLA");
  ds.Post();
  EXPECT_EQ(ds.RecNo(), 4);
  // ID 1 is now the single ZOLA and comes after the three Martins.
  EXPECT_EQ(ids(ds), (QList<int>{2, 3, 4, 1}));
  // A row inserted among equals follows the natural order too (before the current one).
  ASSERT_TRUE(ds.Locate("ID", 4));
  ds.Insert();
  ds.FieldByName("ID").SetAsInteger(5);
  ds.FieldByName("NOM").SetAsString("MARTIN");
  ds.Post();
  // Inserted before ID 4, ID 5 comes between 3 and 4 in the natural order, and it takes the same
  // place among its equals in the sorted one.
  EXPECT_EQ(ids(ds), (QList<int>{2, 3, 5, 4, 1}));
}

TEST(MemoryDataSet, SortKeepsTheFilter) {
  ClientDataSet ds;
  makePeople(ds);
  ds.SetFilter("upper(nom) = 'DURAND'");
  ds.SetFiltered(true);
  ds.SetIndexFieldNames("PRENOM");
  // The filter keeps Durand Paul (1) and durand Anne (3); sorted by first name, Anne comes first.
  EXPECT_EQ(ids(ds), (QList<int>{3, 1}));
  ds.SetFiltered(false);
  EXPECT_EQ(ds.RecordCount(), 5);
}

TEST(MemoryDataSet, LocateOnOneOrTwoFieldsWithOptions) {
  ClientDataSet ds;
  makePeople(ds);
  // Without options the comparison is exact, and the names are written "Durand" and "durand".
  EXPECT_FALSE(ds.Locate("NOM", "DURAND"));
  EXPECT_TRUE(ds.Locate("NOM", "DURAND", LocateOption::CaseInsensitive));
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);
  // PartialKey accepts a key that is the beginning of the value: "mar" finds Martin.
  EXPECT_TRUE(ds.Locate("NOM", "mar", LocateOptions(LocateOption::CaseInsensitive) | LocateOption::PartialKey));
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
  EXPECT_TRUE(ds.Locate("NOM;PRENOM", QVariantList{"durand", "Anne"}));
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
  // Both values exist, but not in the same row: the "durand" in lower case is Anne.
  EXPECT_FALSE(ds.Locate("NOM;PRENOM", QVariantList{"durand", "Paul"}));
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);  // not found: the cursor stays
  EXPECT_TRUE(ds.Locate("ID", "4"));               // a key is read as the field's type
  // A key that cannot be read as the field's type means not found, and does not raise.
  EXPECT_FALSE(ds.Locate("ID", "quatre"));
  EXPECT_TRUE(ds.Locate("MONTANT", QVariant::fromValue(Money::fromString(u"0.24"))));
  EXPECT_EQ(ds.Lookup("ID", 2, "NOM").toString(), "Martin");
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 5);  // Lookup does not move
}

TEST(MemoryDataSet, CalculatedLookupAndAggregateFields) {
  // Declared before ds, whose lookup field keeps reading this dataset, so it is destroyed after
  // it.
  ClientDataSet towns;
  towns.FieldDefs().Add("CODE", FieldType::Integer);
  towns.FieldDefs().Add("NOM", FieldType::String, 30);
  towns.CreateDataSet();
  for (auto [code, nom] : {std::pair{1, "Lyon"}, std::pair{2, "Nantes"}}) {
    towns.Append();
    towns.FieldByName("CODE").SetAsInteger(code);
    towns.FieldByName("NOM").SetAsString(nom);
    towns.Post();
  }

  ClientDataSet ds;
  ds.FieldDefs().Add("ID", FieldType::Integer);
  ds.FieldDefs().Add("VILLE", FieldType::Integer);
  ds.FieldDefs().Add("PRIX", FieldType::Money, 2);
  ds.FieldDefs().Add("QTE", FieldType::Integer);
  ds.AddField("TOTAL", FieldType::Money, 2, FieldKind::Calculated);
  ds.AddLookupField("NOM_VILLE", FieldType::String, 30, "VILLE", &towns, "CODE", "NOM");
  ds.AddAggregateField("SOMME", "sum(TOTAL)");
  ds.AddAggregateField("NB", "count(*)");
  int calcCalls = 0;
  // TOTAL is derived from PRIX and QTE of the row passed in. The number of calls is left open: the
  // test checks that there was at least one.
  ds.OnCalcFields = [&](DataSet& d) {
    ++calcCalls;
    d.FieldByName("TOTAL").SetAsMoney(d.FieldByName("PRIX").AsMoney() * d.FieldByName("QTE").AsInteger());
  };
  ds.CreateDataSet();
  for (auto [id, ville, prix, qte] : {std::tuple{1, 1, "1.10", 3}, std::tuple{2, 2, "0.05", 7}, std::tuple{3, 9, "2", 1}}) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(id);
    ds.FieldByName("VILLE").SetAsInteger(ville);
    ds.FieldByName("PRIX").SetAsString(prix);
    ds.FieldByName("QTE").SetAsInteger(qte);
    ds.Post();
  }
  EXPECT_GT(calcCalls, 0);
  ds.First();
  EXPECT_EQ(ds.FieldByName("TOTAL").AsMoney(), Money::fromString(u"3.30"));
  EXPECT_EQ(ds.FieldByName("NOM_VILLE").AsString(), "Lyon");
  ds.Last();
  // The last row has VILLE 9, a code no town has, so the lookup gives Null instead of an error.
  EXPECT_TRUE(ds.FieldByName("NOM_VILLE").IsNull());
  // The sum runs over a calculated field: 1.10 x 3 + 0.05 x 7 + 2 x 1 = 3.30 + 0.35 + 2.00 = 5.65.
  EXPECT_EQ(ds.FieldByName("SOMME").AsMoney(), Money::fromString(u"5.65"));
  EXPECT_EQ(ds.FieldByName("NB").AsInteger(), 3);
  // Aggregates follow edits and the filter; lookups follow their source.
  ds.First();
  ds.Edit();
  ds.FieldByName("QTE").SetAsInteger(1);
  EXPECT_EQ(ds.FieldByName("TOTAL").AsMoney(), Money::fromString(u"1.10"));  // recomputed while editing
  ds.Post();
  // The first total fell from 3.30 to 1.10, so the sum is 1.10 + 0.35 + 2.00 = 3.45.
  EXPECT_EQ(ds.FieldByName("SOMME").AsMoney(), Money::fromString(u"3.45"));
  ds.SetFilter("TOTAL > 1");
  ds.SetFiltered(true);
  // Totals 1.10 and 2.00 pass the filter and 0.35 does not, so the count covers the visible rows.
  EXPECT_EQ(ds.FieldByName("NB").AsInteger(), 2);
  towns.First();
  towns.Edit();
  towns.FieldByName("NOM").SetAsString("Lyon 3e");
  towns.Post();
  ds.First();
  EXPECT_EQ(ds.FieldByName("NOM_VILLE").AsString(), "Lyon 3e");
  // An aggregate is computed from the rows and cannot be written.
  EXPECT_THROW(ds.FieldByName("SOMME").SetAsInteger(1), Error);
}

TEST(MemoryDataSet, EventsAreSingleHandlersThatCanBeSavedAndRestored) {
  ClientDataSet ds;
  QStringList log;
  ds.AfterScroll = [&](DataSet&) { log << "scroll"; };
  ds.BeforePost = [&](DataSet&) { log << "beforePost"; };
  ds.AfterPost = [&](DataSet&) { log << "afterPost"; };
  ds.AfterInsert = [&](DataSet&) { log << "afterInsert"; };
  ds.AfterOpen = [&](DataSet&) { log << "afterOpen"; };
  makePeople(ds);
  // Filling the dataset fired these handlers too; the log starts again from here.
  log.clear();

  // A copy of the handler, so it survives the assignment below. The new handler calls it, which
  // chains the two.
  const DataSet::NotifyEvent saved = ds.AfterScroll;
  int progress = 0;
  ds.AfterScroll = [&](DataSet& d) {
    ++progress;
    if (saved) saved(d);
  };
  ds.Next();
  ds.Next();
  ds.AfterScroll = saved;
  ds.Next();
  EXPECT_EQ(progress, 2);
  // The old handler ran for all three moves, twice through the wrapper and once after being
  // restored, while progress counted two.
  EXPECT_EQ(log, (QStringList{"scroll", "scroll", "scroll"}));

  log.clear();
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(7);
  ds.Post();
  // The exact list also shows that appending and posting a record fires no AfterScroll.
  EXPECT_EQ(log, (QStringList{"afterInsert", "beforePost", "afterPost"}));

  // A BeforePost that raises keeps the record in editing.
  ds.BeforePost = [](DataSet&) { throw AbortError(); };
  ds.Edit();
  ds.FieldByName("NOM").SetAsString("X");
  // The exception reaches the caller and the Post is abandoned, so the typed value is still
  // pending until Cancel.
  EXPECT_THROW(ds.Post(), AbortError);
  EXPECT_EQ(ds.State(), DataSetState::Edit);
  ds.Cancel();
}

TEST(MemoryDataSet, DisableControlsSuspendsLinksAndSendsOneChangeAtTheEnd) {
  // A link that counts the notifications it gets, by kind.
  struct Counter : DataLink {
    int changed = 0, scrolled = 0, record = 0;
    void DataSetChanged() override { ++changed; }
    void DataSetScrolled() override { ++scrolled; }
    void RecordChanged(Field*) override { ++record; }
  };
  ClientDataSet ds;
  makePeople(ds);
  Counter link;
  link.SetDataSet(&ds);
  ds.Next();
  EXPECT_EQ(link.scrolled, 1);
  ds.DisableControls();
  EXPECT_TRUE(ds.ControlsDisabled());
  // Five edits, posts and moves: without DisableControls each would reach the link.
  for (ds.First(); !ds.Eof(); ds.Next()) {
    ds.Edit();
    ds.FieldByName("PRENOM").SetAsString("x");
    ds.Post();
  }
  EXPECT_EQ(link.scrolled, 1);
  EXPECT_EQ(link.record, 0);
  EXPECT_EQ(link.changed, 0);
  ds.EnableControls();
  // The whole loop is summed up in one DataSetChanged, sent when the controls are enabled again.
  EXPECT_EQ(link.changed, 1);
}

TEST(MemoryDataSet, DeclaredFieldsKeepTheirSettingsAndAMissingColumnBecomesCalculated) {
  ClientDataSet ds;
  // Fields declared before CreateDataSet, which keeps these objects instead of making new ones
  // from FieldDefs. The references therefore stay valid below.
  Field& id = ds.AddField("ID", FieldType::Integer);
  Field& optional = ds.AddField("OPTIONNEL", FieldType::String, 10);
  id.DisplayLabel = "Numéro";
  ds.FieldDefs().Add("ID", FieldType::Integer);
  ds.FieldDefs().Add("AUTRE", FieldType::String, 5);
  ds.CreateDataSet();
  // Declared data fields are the fields: AUTRE is not one of them.
  EXPECT_EQ(ds.FieldCount(), 2);
  EXPECT_EQ(ds.FindField("AUTRE"), nullptr);
  EXPECT_EQ(&ds.FieldByName("ID"), &id);
  // FieldDefs has no column for OPTIONNEL, so the field becomes calculated and OnCalcFields
  // supplies its value.
  EXPECT_EQ(optional.Kind(), FieldKind::Calculated);
  ds.OnCalcFields = [](DataSet& d) { d.FieldByName("OPTIONNEL").SetAsString("off"); };
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(1);
  ds.Post();
  EXPECT_EQ(optional.AsString(), "off");
  ds.Close();
  // Closing drops the rows but not the declared fields, so the label set before opening is still
  // there.
  EXPECT_EQ(id.Title(), "Numéro");
}

TEST(MemoryDataSet, DisplayTextUsesTheDisplayFormat) {
  // The decimal comma and the thousands separator expected below come from this locale, not from
  // the machine's settings.
  const LocaleScope french;
  ClientDataSet ds;
  ds.FieldDefs().Add("M", FieldType::Money, 2);
  ds.FieldDefs().Add("D", FieldType::DateTime);
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("M").SetAsString("1234.5");
  ds.FieldByName("D").SetAsDateTime(DateTime::fromDateTime(2024, 3, 7, 8, 5, 0));
  ds.Post();
  EXPECT_EQ(ds.FieldByName("M").DisplayText(), "1234,5");
  ds.FieldByName("M").DisplayFormat = "#,##0.00 €";
  // The format groups thousands and forces two decimals. The separator is a narrow no-break space,
  // written as an escape because it looks like an ordinary blank.
  EXPECT_EQ(ds.FieldByName("M").DisplayText(), QString("1\u202f234,50 €"));
  EXPECT_EQ(ds.FieldByName("D").AsString(), "07/03/2024 08:05:00");
  ds.FieldByName("D").DisplayFormat = "dd/mm/yyyy hh:nn";
  EXPECT_EQ(ds.FieldByName("D").DisplayText(), "07/03/2024 08:05");
}

TEST(MemoryDataSet, OnGetTextReadsTheRowItShowsAndThePendingEdit) {
  ClientDataSet ds;
  makePeople(ds);
  Field& nom = ds.FieldByName("NOM");
  // A text made of two columns of the same row: each row shows its own.
  nom.OnGetText = [](const Field& f, int row) {
    // Both columns are read with ValueAt(row). Reading the current record instead would show its
    // first name on every row.
    return f.ValueAt(row).toString() + " / " + f.Dataset().FieldByName("PRENOM").ValueAt(row).toString();
  };
  ds.First();
  EXPECT_EQ(nom.DisplayText(), "Durand / Paul");
  // Rows are counted from 0 here, unlike RecNo, so 1 is the second person.
  EXPECT_EQ(nom.DisplayTextAt(1), QString("Martin / Hélène"));
  EXPECT_EQ(nom.DisplayTextAt(4), QString("Zola / Émile"));
  // The value alone never goes through the hook (it lacks the row).
  EXPECT_EQ(nom.DisplayTextOf(QVariant("X")), "X");
  // The record being edited shows its pending values, on its row as current.
  ds.Edit();
  ds.FieldByName("PRENOM").SetAsString("Pierre");
  // The handler also sees pending values of other columns: PRENOM was edited, and the text of NOM
  // changes. Row 1 is not being edited and keeps its own.
  EXPECT_EQ(nom.DisplayText(), "Durand / Pierre");
  EXPECT_EQ(nom.DisplayTextAt(0), "Durand / Pierre");
  EXPECT_EQ(nom.DisplayTextAt(1), QString("Martin / Hélène"));
  ds.Cancel();
  EXPECT_EQ(nom.DisplayTextAt(0), "Durand / Paul");
  nom.OnGetText = nullptr;
  EXPECT_EQ(nom.DisplayTextAt(0), "Durand");
}

TEST(MemoryDataSet, SaveAndLoadKeepFieldsAndExactValues) {
  QTemporaryDir dir;
  ClientDataSet ds;
  makePeople(ds);
  ds.SetFilter("ID > 3");
  ds.SetFiltered(true);  // the file holds every row, whatever the filter
  const QString path = dir.filePath("people.vds");
  ds.SaveToFile(path);

  ClientDataSet back;
  back.LoadFromFile(path);
  EXPECT_EQ(back.RecordCount(), 5);
  // Loaded rows are the original state and not insertions.
  EXPECT_EQ(back.ChangeCount(), 0);
  EXPECT_EQ(back.FieldByName("MONTANT").DataType(), FieldType::Money);
  back.Last();
  EXPECT_EQ(back.FieldByName("PRENOM").AsString(), "Émile");
  EXPECT_EQ(back.FieldByName("MONTANT").AsMoney(), Money::fromString(u"0.24"));

  QFile damaged(dir.filePath("bad.vds"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // The length is given because the text contains a zero byte, where a plain C string would end.
  damaged.write("VRKDS\x00\x01garbage", 14);
  damaged.close();
  EXPECT_THROW(back.LoadFromFile(damaged.fileName()), Error);
  EXPECT_THROW(back.LoadFromFile(dir.filePath("missing.vds")), Error);
}

// Rows are kept in blocks that grow with the dataset: whatever the count,
// every row keeps its own values, through edits and the change log, and a
// reopened dataset starts empty.
class MemoryDataSetRowCount : public ::testing::TestWithParam<int> {};

TEST_P(MemoryDataSetRowCount, EveryRowKeepsItsValuesAcrossBlocks) {
  const int n = GetParam();
  ClientDataSet ds;
  ds.FieldDefs().Add("ID", FieldType::Integer, 0, true);
  ds.FieldDefs().Add("NOM", FieldType::String, 20);
  ds.CreateDataSet();
  for (int i = 0; i < n; ++i) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(i);
    // The name is derived from the index but differs from the ID, so a row that received another
    // row's values would show.
    ds.FieldByName("NOM").SetAsString(QStringLiteral("n%1").arg(i * 7));
    ds.Post();
  }
  ds.MergeChangeLog();
  // Every third row changed afterwards, then read back in order.
  int k = 0;
  for (ds.First(); !ds.Eof(); ds.Next(), ++k) {
    if (k % 3 != 0) continue;
    ds.Edit();
    ds.FieldByName("NOM").SetAsString(QStringLiteral("m%1").arg(k));
    ds.Post();
  }
  EXPECT_EQ(ds.RecordCount(), n);
  // Rows 0, 3, 6 and so on were changed, that is n / 3 rounded up: for n = 7 rows 0, 3 and 6 give
  // (7 + 2) / 3 = 3.
  EXPECT_EQ(ds.ChangeCount(), (n + 2) / 3);
  int i = 0;
  for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
    // A fatal check stops at the first wrong row instead of reporting thousands.
    ASSERT_EQ(ds.FieldByName("ID").AsInteger(), i);
    const QString attendu = i % 3 == 0 ? QStringLiteral("m%1").arg(i) : QStringLiteral("n%1").arg(i * 7);
    ASSERT_EQ(ds.FieldByName("NOM").AsString(), attendu) << "row " << i;
  }
  // The checks in the loop would also pass if the walk ended early; this proves that it met all n
  // rows.
  EXPECT_EQ(i, n);
  // Undoes the edits, so every third row must get its first name back while the others stay as
  // they were.
  ds.CancelUpdates();
  int j = 0;
  for (ds.First(); !ds.Eof(); ds.Next(), ++j)
    ASSERT_EQ(ds.FieldByName("NOM").AsString(), QStringLiteral("n%1").arg(j * 7)) << "row " << j;
}

// Counts on each side of the block sizes (8, then doubling to 512, then 1024).
INSTANTIATE_TEST_SUITE_P(BlockEdges, MemoryDataSetRowCount,
                         ::testing::Values(1, 7, 8, 9, 16, 17, 511, 512, 513, 1023, 1024, 1025, 2048, 2049, 3100));
