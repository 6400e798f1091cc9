// The client dataset on 100,000 rows of a 10-column table: open (every row
// fetched into memory), filter, sort, locate and a full walk, against a bare
// fetch loop over the same statement with platform_db.
//   dataset_bench [rows]
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/money.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {
// Fills a temporary database with computed rows, times a bare fetch loop as the baseline, then
// runs one client dataset through open, walk, filter, sort and locate. The steps share that
// dataset and depend on their order: the last open leaves the rows loaded for all later steps, and
// the filter is lifted before the sorts. The bare loop reads columns 0 to 9, so this list must
// keep ten columns.
const char* const kSelect =
    "select ID, NOM, PRENOM, VILLE, NAISSANCE, PASSAGE, SOLDE, QTE, TAUX, ACTIF from BENCH";

// Best of `runs` timings, in milliseconds; `prepare` runs untimed before each.
double bestOf(int runs, const std::function<void()>& work, const std::function<void()>& prepare = {}) {
  // Larger than any real timing, so the first pass always replaces it.
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    if (prepare) prepare();
    QElapsedTimer t;
    t.start();
    work();
    best = std::min(best, double(t.nsecsElapsed()) / 1e6);
  }
  return best;
}

// NUMS holds 0 to 999, and its cross join with itself yields each number from 0 to 999,999 once,
// so BENCH gets at most a million rows however many are asked for.
void fill(Attachment& att, int rows) {
  Transaction tr(att);
  executeSql(tr, "create table NUMS (N integer not null)");
  executeSql(tr, "create table BENCH (ID integer not null primary key, NOM varchar(40), PRENOM varchar(40), "
                 "VILLE varchar(40), NAISSANCE date, PASSAGE timestamp, SOLDE numeric(15,2), QTE integer, "
                 "TAUX double precision, ACTIF smallint)");
  // Firebird needs the new tables committed before rows can be inserted into them.
  tr.commit();
  tr.start();
  for (int n = 0; n < 1000; ++n) executeSql(tr, "insert into NUMS values (?)", {n});
  // Every column derives from the ID. For a = 2 and b = 500 the ID is 2500, NOM is NOM506 (2500
  // mod 997), VILLE is Ville 9 (2500 mod 53) and SOLDE is 25.00.
  executeSql(tr, QStringLiteral(
                     "insert into BENCH select a.N * 1000 + b.N, 'NOM' || mod(a.N * 1000 + b.N, 997), "
                     "'Prénom ' || mod(a.N * 1000 + b.N, 101), 'Ville ' || mod(a.N * 1000 + b.N, 53), "
                     "dateadd(mod(a.N * 1000 + b.N, 5000) day to date '2000-01-01'), "
                     "dateadd(a.N * 1000 + b.N second to timestamp '2024-01-01 00:00:00'), "
                     "cast(mod(a.N * 1000 + b.N, 10000) as numeric(15,2)) / 100, mod(a.N * 1000 + b.N, 17), "
                     "(a.N * 1000 + b.N) / 7.0, mod(a.N * 1000 + b.N, 2) "
                     "from NUMS a cross join NUMS b where a.N * 1000 + b.N < %1")
                     .arg(rows));
  tr.commit();
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  QTemporaryDir dir;
  ConnectionOptions options;
  options.database = dir.filePath("bench.fdb");
  std::unique_ptr<Attachment> att = Attachment::create(options);
  fill(*att, rows);

  // The bare loop: every value of every row read once, as the dataset reads it.
  qint64 checksum = 0;
  const double bare = bestOf(5, [&] {
    Transaction tr(*att);
    Statement st(tr, kSelect);
    st.open();
    while (st.next())
      for (int c = 0; c < 10; ++c) checksum += st.value(c).isValid();
    st.close();
    tr.commit();
  });

  SqlConnection connection;
  connection.UseAttachment(att.get());
  TZylClientDataSet ds;
  ds.SetConnection(static_cast<QObject*>(&connection));
  // Freeing the rows of the previous open is not part of the open.
  const double open = bestOf(5, [&] { ds.OpenSQL(kSelect); }, [&] { ds.Close(); });
  const int count = ds.RecordCount();

  const double walk = bestOf(3, [&] {
    // The fields are looked up once per pass, so the loop times the row walk and the value reads,
    // not searches by name.
    Field& solde = ds.FieldByName("SOLDE");
    Field& nom = ds.FieldByName("NOM");
    Money total;
    qint64 length = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      total += solde.AsMoney();
      length += nom.AsString().size();
    }
    checksum += length + total.truncToInt();
  });

  int filtered = 0;
  const double filter = bestOf(3, [&] {
    // Lifting the filter first makes each pass start from all rows. QTE = 3 keeps one row in 17,
    // the VILLE term 11 names of 53 (1 and 10 to 19) and SOLDE > 10 about nine in ten: roughly
    // 1,100 of 100,000 rows.
    ds.SetFiltered(false);
    ds.SetFilter("QTE = 3 and upper(VILLE) like 'VILLE 1%' and SOLDE > 10");
    ds.SetFiltered(true);
    filtered = ds.RecordCount();
  });
  ds.SetFiltered(false);

  const double sort = bestOf(3, [&] {
    // Going back to ID order keeps later passes from starting with rows already sorted by name.
    // Both calls are timed, so the figure includes this one.
    ds.SetIndexFieldNames("ID");
    ds.SetIndexFieldNames("NOM;PRENOM");
  });
  const double sortOne = bestOf(3, [&] {
    ds.SetIndexFieldNames("ID");
    // PASSAGE is a fixed start plus ID seconds, so this order is the same as the ID order.
    ds.SetIndexFieldNames("PASSAGE");
  });
  ds.SetIndexFieldNames("NOM;PRENOM");

  bool found = false;
  const double locate = bestOf(3, [&] {
    ds.First();
    // The case differs from the stored NOM996 and Prénom 9, accented letter included. The lowest
    // ID matching both is 6978 (996 mod 997, 9 mod 101), so with fewer than 6,979 rows the first
    // Locate fails, the second is not tried and the result is no.
    found = ds.Locate("NOM;PRENOM", QVariantList{"nom996", "PRÉNOM 9"}, LocateOption::CaseInsensitive) &&
            ds.Locate("ID", rows - 1);
  });

  // Milliseconds times 1e6 give nanoseconds: 50 ms over 100,000 rows is 500 ns. The divisor is the
  // unfiltered count, so the filter is costed per row tested, not per row kept.
  auto perRow = [&](double ms) { return ms * 1e6 / double(count); };
  std::printf("rows                      %d (10 columns)\n", count);
  std::printf("bare fetch loop           %8.1f ms  %6.0f ns/row\n", bare, perRow(bare));
  std::printf("OpenSQL (all rows in)     %8.1f ms  %6.0f ns/row   ratio to bare loop %.2f\n", open, perRow(open),
              open / bare);
  std::printf("walk First..Eof, 2 fields %8.1f ms  %6.0f ns/row\n", walk, perRow(walk));
  std::printf("filter (3 terms)          %8.1f ms  %6.0f ns/row   %d rows kept\n", filter, perRow(filter), filtered);
  std::printf("sort NOM;PRENOM           %8.1f ms  %6.0f ns/row   (after a sort on ID)\n", sort, perRow(sort));
  std::printf("sort PASSAGE              %8.1f ms  %6.0f ns/row   (after a sort on ID)\n", sortOne, perRow(sortOne));
  std::printf("locate (2 fields, then ID)%8.1f ms  %6.0f ns/row   found: %s\n", locate, perRow(locate),
              found ? "yes" : "no");
  // Printing the sum keeps the values read in the loops in use, so the compiler cannot drop those
  // reads.
  std::printf("(checksum %lld)\n", static_cast<long long>(checksum));

  // The connection holds a plain pointer to the attachment owned by att, so dataset and connection
  // close first, then the database is dropped through the attachment, which must still exist for
  // that.
  ds.Close();
  connection.Close();
  att->dropDatabase();
  att.reset();
  FirebirdEnv::shutdown();
  return 0;
}
