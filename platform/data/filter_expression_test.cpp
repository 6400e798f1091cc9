// Local filters over rows read from a real database: the filters the
// system's forms write, and their edge cases (Null, accents, quotes, dates).
#include "platform/base/errors.h"
#include "platform/data/client_dataset.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/testing/db_fixture.h"
#include <gtest/gtest.h>

namespace {
// One filter text and the IDs of the rows that must pass it, in ascending order, since the dataset
// is read by ID.
struct FilterCase {
  const char* filter;
  QList<int> ids;
};

// The IDs refer to the five rows inserted by SetUp. Null is where the forms differ: row 2 has a
// null LECTEUR, so "lecteur not in (3, 7)" drops it and keeps row 1 alone, while the leading NOT
// of "not division like 'TEMPO%'" inverts a false result and so keeps row 3, whose DIVISION is
// null.
const FilterCase kCases[] = {
    // The forms' own filters.
    {"(VRKWEB_INACTIF = 0 or VRKWEB_INACTIF is null)", {1, 2, 5}},
    {"not division like 'TEMPO%'", {1, 3, 5}},  // Null is not like: NOT keeps row 3
    {"((lecteur=0) or (lecteur is null) or (lecteur=7)) and lundi=1", {1, 2, 5}},
    {"(not (messages is null or messages = ''))", {1, 4, 5}},
    {" upper(nom) = 'DURAND' and  upper(matricule) = 'X'", {1, 2}},
    // Texts: case, accents, quotes, trailing blanks, LIKE.
    {"nom = 'DURAND'", {1}},
    {"nom <> 'DURAND'", {2, 3, 4, 5}},
    {"upper(nom) = 'HÉLÈNE'", {3, 5}},
    {"upper(nom) = 'helene'", {3, 5}},
    {"nom = 'O''Neil'", {4}},
    {"code = 'AB'", {1, 2}},
    {"nom like 'Dur%'", {2}},
    {"upper(nom) like 'dur%'", {1, 2}},
    {"nom like '_urand'", {2}},
    {"nom like '%e%'", {3, 4}},
    {"division in ('3A', '4B')", {1, 5}},
    {"[DIVISION] = '3A'", {1}},
    // Numbers and amounts, Null compares false.
    {"solde > 0", {1, 4, 5}},
    {"solde = 10.5", {1}},
    {"solde < -3", {2}},
    {"solde = 0", {3}},
    {"lecteur in (3, 7)", {3, 4, 5}},
    {"lecteur not in (3, 7)", {1}},
    {"lecteur = null", {}},
    {"lecteur <> 0", {3, 4, 5}},
    {"lundi = 1 and not vrkweb_inactif = 1", {1, 2, 5}},
    {"ID > 1 and ID < 4", {2, 3}},
    {"not (id = 1)", {2, 3, 4, 5}},
    {"id >= 4 or id <= 1", {1, 4, 5}},
    // Dates and times as dd/mm/yyyy hh:nn:ss.
    {"naissance = '12/05/2010'", {1, 5}},
    {"naissance < '01/01/2010'", {4}},
    {"passage >= '15/01/2024 08:30:00'", {1, 2, 5}},
    {"passage > '15/01/2024 08:30:00'", {2, 5}},
    {"passage is null", {3}},
    // A fragment that starts with "and", alone or appended.
    {" and lundi = 0", {3}},
    {"lundi = 1 and (division is not null and division not like 'TEMPO%')", {1, 5}},
    {"", {1, 2, 3, 4, 5}},
};

class FilterTest : public DbTest {
protected:
  // The base set-up comes first, because the table, its rows and the connection all rest on the
  // database it prepares.
  void SetUp() override {
    DbTest::SetUp();
    exec("create table PERSONNE (ID integer not null primary key, NOM varchar(40), MATRICULE varchar(10), "
         "DIVISION varchar(20), VRKWEB_INACTIF smallint, LECTEUR integer, LUNDI smallint, "
         "MESSAGES blob sub_type text, NAISSANCE date, PASSAGE timestamp, SOLDE numeric(15,2), CODE char(5))");
    // Each row serves an edge: row 3 holds the nulls, and PASSAGE differs by one second between
    // rows 1 and 5, so that > and >= on 08:30:00 give different results.
    const char* rows[] = {
        "1, 'DURAND', 'X', '3A', 0, 0, 1, 'bonjour', '2010-05-12', '2024-01-15 08:30:00', 10.50, 'AB'",
        "2, 'Durand', 'x', 'TEMPO1', null, null, 1, '', '2011-01-01', '2024-01-15 12:00:00', -3.25, 'AB'",
        "3, 'Hélène', 'Y', null, 1, 7, 0, null, null, null, 0, null",
        "4, 'O''Neil', 'Z', 'TEMPORAIRE', 1, 3, 1, 'msg', '2009-12-31', '2023-12-31 23:59:59', 100.00, 'CD'",
        "5, 'HELENE', 'X', '4B', 0, 7, 1, 'note', '2010-05-12', '2024-01-15 08:30:01', 0.01, 'EF'",
    };
    for (const char* r : rows) exec(QStringLiteral("insert into PERSONNE values (%1)").arg(QString::fromUtf8(r)));
    // The chain runs from the attachment through the query and the provider to the dataset. The
    // SQL text is set on the dataset, hence AllowCommandText on the provider.
    connection.UseAttachment(db.get());
    query.SetConnection(&connection);
    provider.SetQuery(&query);
    provider.ProviderOptions = DataSetProvider::Option::AllowCommandText;
    ds.SetProvider(&provider);
    ds.SetCommandText("select * from PERSONNE order by ID");
    ds.Open();
  }

  QList<int> visibleIds() {
    QList<int> out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName("ID").AsInteger();
    return out;
  }

  // Members are destroyed in reverse order, so the dataset goes before the provider, query and
  // connection it reads through.
  SqlConnection connection;
  SqlQuery query;
  DataSetProvider provider;
  ClientDataSet ds;
};
}  // namespace

// One database for the whole table: each case only changes the filter.
TEST_F(FilterTest, SelectsTheExpectedRows) {
  ds.SetFiltered(true);
  for (const FilterCase& c : kCases) {
    SCOPED_TRACE(c.filter);
    ds.SetFilter(QString::fromUtf8(c.filter));
    EXPECT_EQ(visibleIds(), c.ids);
    // The count must follow the filter as well, not the number of rows loaded.
    EXPECT_EQ(ds.RecordCount(), c.ids.size());
  }
}

TEST_F(FilterTest, ABadFilterRaisesAnErrorNamingTheTextAndKeepsThePreviousOne) {
  // In turn: a missing operand, an unknown field, a text that is no date, an open parenthesis, an
  // open quote, two predicates without AND or OR, and IS without NULL.
  const char* bad[] = {"nom = ", "absent = 1", "naissance = 'hier'", "(id = 1", "nom = 'abc", "id = 1 id = 2", "nom is 'x'"};
  ds.SetFilter("id > 3");
  ds.SetFiltered(true);
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    try {
      ds.SetFilter(QString::fromUtf8(text));
      // Not a fatal failure, so the remaining texts are still tried.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_TRUE(e.message().startsWith("Filtre incorrect : " + QString::fromUtf8(text))) << e.message().toStdString();
    }
    EXPECT_EQ(ds.Filter(), "id > 3");
    // Rows 4 and 5: the old filter still applies, beyond its text being kept.
    EXPECT_EQ(ds.RecordCount(), 2);
  }
}

TEST_F(FilterTest, FilterSurvivesReopenAndFollowsEdits) {
  ds.SetFilter("lundi = 1");
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 4);
  ds.First();
  ds.Edit();
  ds.FieldByName("LUNDI").SetAsInteger(0);
  ds.Post();  // the row leaves the filter
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
  // The edit was posted to the dataset but not applied to the database, so closing loses it.
  ds.Close();
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 4);  // the database still has the old value
}

TEST_F(FilterTest, OnFilterRecordCombinesWithTheText) {
  ds.SetFilter("lundi = 1");
  ds.OnFilterRecord = [](DataSet& d) { return d.FieldByName("ID").AsInteger() % 2 == 1; };
  ds.SetFiltered(true);
  // The text lets 1, 2, 4 and 5 through and the handler keeps the odd ones. Row 3 is odd but fails
  // the text.
  EXPECT_EQ(visibleIds(), (QList<int>{1, 5}));
}
