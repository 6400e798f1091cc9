/*
 * Runs statements on real Firebird databases and checks what the connection layer makes of them:
 * which rows a transaction sees, when it releases them, how a server error is classed, how text
 * survives each charset and how two databases commit as one. Most tests work on the fixture's
 * attachment db and open a second attachment or database where they need a rival or a partner.
 * Rows are written through explicit transactions, so the order of commit, rollback and count is
 * what matters when changing a test. The charset tests create their own database, because its
 * default charset is what varies.
 */
#include "platform/db/attachment.h"
#include "platform/base/sql_quote.h"
#include "platform/base/win1252.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

namespace {

// Counts inside the transaction it is given, so the result is what that transaction can see: its
// own uncommitted rows included, another's uncommitted rows not.
qlonglong countWhere(Transaction& tr, const QString& designation) {
  return selectValue(tr, QStringLiteral("select count(*) from PARAMS where \"SECTION\" = 'T' and DESIGNATION = ?"),
                     {designation})
      .toLongLong();
}

// Leaves the row uncommitted: the caller decides whether it is kept, and a transaction destroyed
// before its commit loses it.
void insertParam(Transaction& tr, const QString& designation) {
  executeSql(tr, QStringLiteral("insert into PARAMS (\"SECTION\", DESIGNATION, VALEUR) values ('T', ?, 'v')"),
             {designation});
}

}  // namespace

class AttachmentTest : public DbTest {};

// Both transactions are active from their construction, with no call to start(). Each sees its own
// row and misses the other's while both are open.
TEST_F(AttachmentTest, TransactionsSeeEachOthersRowsOnlyAfterCommit) {
  Transaction a(*db);
  Transaction b(*db);
  insertParam(a, QStringLiteral("A"));
  insertParam(b, QStringLiteral("B"));
  EXPECT_EQ(countWhere(a, QStringLiteral("A")), 1);
  EXPECT_EQ(countWhere(a, QStringLiteral("B")), 0);
  EXPECT_EQ(countWhere(b, QStringLiteral("A")), 0);
  EXPECT_EQ(countWhere(b, QStringLiteral("B")), 1);

  a.commit();
  EXPECT_FALSE(a.isActive());
  // b began before a committed and still sees A now: the default isolation reads what is committed
  // at each statement, where a snapshot would go on answering 0.
  EXPECT_EQ(countWhere(b, QStringLiteral("A")), 1);
  b.commit();
  // The commit left a inactive, so it has to be started again before it can run the count.
  a.start();
  EXPECT_EQ(countWhere(a, QStringLiteral("B")), 1);
}

TEST_F(AttachmentTest, TransactionEndsRollBackWhatWasNotCommitted) {
  {
    // Goes out of scope without a commit, so the destructor has to roll the row back.
    Transaction tr(*db);
    insertParam(tr, QStringLiteral("dropped"));
  }
  Transaction tr(*db);
  insertParam(tr, QStringLiteral("kept"));
  // Makes "kept" permanent without ending the transaction. The rollbackRetaining below therefore
  // reaches back to this point and not to the start: it undoes "undone" alone.
  tr.commitRetaining();
  EXPECT_TRUE(tr.isActive());
  insertParam(tr, QStringLiteral("undone"));
  tr.rollbackRetaining();
  EXPECT_TRUE(tr.isActive());

  // Counts from a second transaction, since tr would also see rows it had not committed.
  Transaction other(*db);
  EXPECT_EQ(countWhere(other, QStringLiteral("dropped")), 0);
  EXPECT_EQ(countWhere(other, QStringLiteral("kept")), 1);
  EXPECT_EQ(countWhere(other, QStringLiteral("undone")), 0);
  // Once rolled back, the transaction is inactive, and committing it raises an error instead of
  // passing for a commit that did nothing.
  tr.rollback();
  EXPECT_THROW(tr.commit(), Error);
}

// The serial tells the stretch of work a lock was taken in: it stays while
// statements run, and moves exactly when the transaction lets its rows go
// (commit or rollback, retaining included) or starts again; no two
// transactions share one.
TEST_F(AttachmentTest, TheSerialMovesWhenTheTransactionLetsItsRowsGo) {
  exec(QStringLiteral("insert into LOCK values ('n', 'T', '1', 'PC', current_timestamp)"));
  const QString update = QStringLiteral("update LOCK set COMPUTER_NAME = ? where LOCK_TABLE = 'T'");
  auto other = attachAgain();
  Transaction holder(*db);
  Transaction second(*db);
  EXPECT_NE(holder.serial(), second.serial());
  const quint64 debut = holder.serial();
  executeSql(holder, update, {QStringLiteral("A")});
  EXPECT_EQ(holder.serial(), debut);
  {
    // Proves that holder really has the row while its serial stands still: the no-wait update is
    // refused at once instead of waiting for holder to end.
    Transaction noWait(*other, Isolation::ReadCommittedNoWait);
    EXPECT_THROW(executeSql(noWait, update, {QStringLiteral("B")}), DbError);
  }
  holder.commitRetaining();
  const quint64 apresCommit = holder.serial();
  EXPECT_NE(apresCommit, debut);
  {
    // Released with the serial's move.
    Transaction noWait(*other, Isolation::ReadCommittedNoWait);
    EXPECT_NO_THROW(executeSql(noWait, update, {QStringLiteral("B")}));
    noWait.commit();
  }
  // Nothing was written since commitRetaining, yet the serial must move: it follows the call, not
  // whether there were rows to let go.
  holder.rollbackRetaining();
  EXPECT_NE(holder.serial(), apresCommit);
  const quint64 avantFin = holder.serial();
  // The serial is compared after the restart, so this checks that the rollback and start together
  // give a new value, not which of the two changes it.
  holder.rollback();
  holder.start();
  EXPECT_NE(holder.serial(), avantFin);
  second.commit();
}

// One way to make the server refuse a statement. The setup statements run first and in order, as a
// later one may need an earlier one: FK_CHILD refers to FK_PARENT.
struct ErrorCase {
  const char* name;
  QStringList setup;
  QString failing;
  DbError::Kind kind;
  QStringList texts;  // parts of the server's message
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it, a
// failure would show the struct's raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class DbErrorTest : public DbTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(DbErrorTest, IsRecognisedWithTheServersText) {
  const ErrorCase& c = GetParam();
  for (const QString& sql : c.setup) exec(sql);
  Transaction tr(*db);
  try {
    executeSql(tr, c.failing);
    FAIL() << "no error for " << c.failing.toStdString();
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), c.kind) << e.what();
    for (const QString& t : c.texts) EXPECT_TRUE(e.message().contains(t)) << e.what() << "\nlacks: " << t.toStdString();
    // Holds for every kind of error here: a Firebird error has a non-zero code, its SQL code is
    // negative for an error, and an SQLSTATE is five characters long.
    EXPECT_NE(e.gdsCode(), 0);
    EXPECT_LT(e.sqlCode(), 0);
    EXPECT_EQ(e.sqlState().size(), 5) << e.sqlState().toStdString();
  }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores. In UniqueKey the two rows differ in their first and fourth values ('n' and 'm',
// 'PC' and 'PC2') but share 'T' and '1', and that is enough to violate PK_LOCK.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DbErrorTest,
    ::testing::Values(
        ErrorCase{"UniqueKey",
                  {QStringLiteral("insert into LOCK values ('n', 'T', '1', 'PC', current_timestamp)")},
                  QStringLiteral("insert into LOCK values ('m', 'T', '1', 'PC2', current_timestamp)"),
                  DbError::Kind::UniqueViolation,
                  {QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint"), QStringLiteral("PK_LOCK")}},
        ErrorCase{"ForeignKey",
                  {QStringLiteral("create table FK_PARENT (ID integer not null primary key)"),
                   QStringLiteral("create table FK_CHILD (ID integer, constraint FK_CHILD_PARENT foreign key (ID) "
                                  "references FK_PARENT (ID))")},
                  QStringLiteral("insert into FK_CHILD (ID) values (1)"),
                  DbError::Kind::ForeignKey,
                  {QStringLiteral("FOREIGN KEY"), QStringLiteral("FK_CHILD_PARENT")}},
        ErrorCase{"UnknownTable", {}, QStringLiteral("select * from NO_SUCH_TABLE"), DbError::Kind::SyntaxError,
                  {QStringLiteral("Table unknown"), QStringLiteral("NO_SUCH_TABLE")}},
        ErrorCase{"UnknownColumn", {}, QStringLiteral("select NO_SUCH_COLUMN from LOCK"), DbError::Kind::SyntaxError,
                  {QStringLiteral("Column unknown"), QStringLiteral("NO_SUCH_COLUMN")}},
        ErrorCase{"BadSyntax", {}, QStringLiteral("selec 1 from rdb$database"), DbError::Kind::SyntaxError,
                  {QStringLiteral("Token unknown"), QStringLiteral("selec")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttachmentTest, UpdatingARowAnotherWorkstationHoldsFailsAsLockConflict) {
  exec(QStringLiteral("insert into LOCK values ('n', 'T', '1', 'PC', current_timestamp)"));
  const QString update = QStringLiteral("update LOCK set COMPUTER_NAME = ? where LOCK_TABLE = 'T'");
  auto other = attachAgain();
  Transaction holder(*db);
  // Left uncommitted to the end of the test, so that holder keeps the row against both rivals
  // below.
  executeSql(holder, update, {QStringLiteral("A")});

  // Waits up to 2 seconds for the row. The bounds below are loose around that: at least 900 ms
  // shows that it did wait, under 5000 ms that the default was not used.
  Transaction waiting(*other, Isolation::ReadCommitted, 2);
  QElapsedTimer timer;
  timer.start();
  try {
    executeSql(waiting, update, {QStringLiteral("B")});
    FAIL() << "the second update went through";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.is(DbError::Kind::LockConflict)) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("update conflicts with concurrent update"))) << e.what();
    // It waited, but for its own time-out rather than the default ten seconds.
    EXPECT_GE(timer.elapsed(), 900);
    EXPECT_LT(timer.elapsed(), 5000);
  }

  // Holder still has the row, and the failed update above took nothing. A refusal without waiting
  // must be classed and worded as the timed-out one was.
  Transaction noWait(*other, Isolation::ReadCommittedNoWait);
  try {
    executeSql(noWait, update, {QStringLiteral("C")});
    FAIL() << "the no-wait update went through";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.is(DbError::Kind::LockConflict)) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("update conflicts with concurrent update"))) << e.what();
  }
}

// The directory exists and the file does not, so the error can come from the missing file alone.
// The message must name the file, for the user to see which one was looked for.
TEST_F(AttachmentTest, MissingDatabaseIsReportedAsNotFound) {
  const QString path = tmp.path() + QStringLiteral("/absente.fdb");
  try {
    Attachment::attach(TestDb::optionsFor(path));
    FAIL() << "attached to a missing file";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.is(DbError::Kind::DatabaseNotFound)) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("absente.fdb"))) << e.what();
  }
}

// A database this workstation makes (the school's, and the reports',
// letters' and photos' beside it) is its owner's alone, under the usual umask.
TEST_F(AttachmentTest, ANewDatabaseIsItsOwnersAlone) {
  // The umask is fixed so that the result does not depend on who runs the test. 022 does not hide
  // a missing restriction: a file made 0660 would still come out as 0640, readable by the group.
  const mode_t masque = ::umask(022);
  // Puts the old umask back even when create throws; it belongs to the whole process and would
  // otherwise affect the tests that follow.
  struct Remise {
    mode_t m;
    ~Remise() { ::umask(m); }
  } remise{masque};
  const QString path = tmp.path() + QStringLiteral("/nouvelle.fdb");
  std::unique_ptr<Attachment> att = Attachment::create(TestDb::optionsFor(path));
  att->detach();
  // Qt reports the owner's rights and the current user's as separate bits. The mask drops the
  // owner's (0x7000) and keeps user, group and others, so the expected value is 0x0600 and any
  // group or other right makes the comparison fail.
  EXPECT_EQ(QFile::permissions(path) & 0x0fff, QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// Text through every kind of column, in databases of each default charset.
struct CharsetCase {
  const char* name;
  QString databaseCharset;
  // What connectionCharset() must answer, both after creating the database and after attaching to
  // it again.
  QString connectionCharset;
};

void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.name; }

// Does not build on DbTest: the default charset is fixed when a database is created, so each case
// makes its own file in a temporary directory.
class CharsetTest : public ::testing::TestWithParam<CharsetCase> {
protected:
  QTemporaryDir tmp;
};

TEST_P(CharsetTest, AccentsQuotesAndEuroSurviveEveryColumnCharset) {
  const CharsetCase& c = GetParam();
  const QString path = tmp.path() + QStringLiteral("/cs.fdb");
  // Every character here exists in Windows-1252, so a WIN1252 connection can hold them all. The
  // apostrophes put the quoting of literals to the test.
  const QStringList samples = {QStringLiteral("O'Neil"), QStringLiteral("Hélène"), QStringLiteral("Œ"),
                               QStringLiteral("€"), QStringLiteral("Œuvre d'Hélène : 5 €")};
  {
    auto att = Attachment::create(TestDb::optionsFor(path), c.databaseCharset);
    EXPECT_EQ(att->connectionCharset(), c.connectionCharset);
    EXPECT_EQ(att->databaseCharset(), c.databaseCharset);
    Transaction tr(*att);
    // C takes the database's default charset.
    executeSql(tr, QStringLiteral("create table TXT (ID integer, U varchar(30) character set UTF8, "
                                  "W varchar(30) character set WIN1252, N varchar(30) character set NONE, "
                                  "C char(30), B blob sub_type text)"));
    // Firebird makes a new table usable once the transaction that created it commits, so the
    // inserts need a fresh start.
    tr.commit();
    tr.start();
    int id = 0;
    for (const QString& s : samples) {
      executeSql(tr, QStringLiteral("insert into TXT values (?, ?, ?, ?, ?, ?)"), {++id, s, s, s, s, s});
      // The same text written into the statement itself.
      const QString q = QuotedStr(s);
      executeSql(tr, QStringLiteral("insert into TXT values (%1, %2, %2, %2, %2, %2)").arg(100 + id).arg(q));
    }
    tr.commit();
    // Firebird refuses to detach while a transaction is open, hence the commit first; tr is still
    // in scope but inactive.
    att->detach();
  }

  // Attached again, the charset is found from the database alone.
  auto att = Attachment::attach(TestDb::optionsFor(path));
  EXPECT_EQ(att->connectionCharset(), c.connectionCharset);
  Transaction tr(*att);
  for (int id = 1; id <= samples.size(); ++id) {
    // Rows 1 to 5 were bound as parameters and rows 101 to 105 written as literals. For id 3, rows
    // 3 and 103 must both read back as samples[2].
    for (int row : {id, 100 + id}) {
      // C is a char(30), which the server pads with blanks: without trim, a one-letter sample
      // would come back with 29 blanks behind it.
      Statement s(tr, QStringLiteral("select U, W, N, trim(C), B from TXT where ID = ?"));
      s.setParam(0, row);
      s.execute();
      for (int col = 0; col < 5; ++col)
        EXPECT_EQ(s.value(col).toString(), samples[id - 1])
            << "row " << row << " column " << s.columns()[col].alias.toStdString();
    }
  }

  // Bytes a Windows program wrote into a NONE column read as Windows-1252.
  executeSql(tr, QStringLiteral("insert into TXT (ID, N) values (999, ?)"), {Win1252::encode(u"Hélène € Œ")});
  // On a UTF8 connection this relies on the bytes not being valid UTF-8: é is the single byte E9,
  // which would need continuation bytes after it, and the "l" that follows is not one.
  EXPECT_EQ(selectValue(tr, QStringLiteral("select N from TXT where ID = 999")).toString(), QStringLiteral("Hélène € Œ"));

  if (att->isWin1252()) {
    // A character Windows-1252 lacks is refused, never stored as "?".
    EXPECT_THROW(executeSql(tr, QStringLiteral("insert into TXT (ID, U) values (1000, ?)"), {QStringLiteral("Łódź")}),
                 Error);
  } else {
    // A UTF8 connection has no such limit: the same column takes letters outside Windows-1252 and
    // gives them back whole.
    executeSql(tr, QStringLiteral("insert into TXT (ID, U) values (1000, ?)"), {QStringLiteral("Łódź 中")});
    EXPECT_EQ(selectValue(tr, QStringLiteral("select U from TXT where ID = 1000")).toString(), QStringLiteral("Łódź 中"));
  }
  tr.commit();
  att->dropDatabase();
  EXPECT_FALSE(att->isConnected());
  EXPECT_FALSE(QFile::exists(path));
}

// The None case is the one where the two charsets differ. Attaching starts in UTF8, reads NONE
// from the database, then detaches and connects again in WIN1252.
INSTANTIATE_TEST_SUITE_P(Databases, CharsetTest,
                         ::testing::Values(CharsetCase{"Utf8", QStringLiteral("UTF8"), QStringLiteral("UTF8")},
                                           CharsetCase{"None", QStringLiteral("NONE"), QStringLiteral("WIN1252")},
                                           CharsetCase{"Win1252", QStringLiteral("WIN1252"), QStringLiteral("WIN1252")}),
                         [](const auto& info) { return std::string(info.param.name); });

// A transaction over two databases: both keep its work, or neither does,
// whichever of them refuses its commit (here a commit trigger raising once
// the transaction deleted a row there).
TEST_F(AttachmentTest, ATransactionOverTwoDatabasesKeepsBothOrNeither) {
  auto annexe = Attachment::create(TestDb::optionsFor(tmp.filePath(QStringLiteral("annexe.fdb"))));
  // Runs one statement in a transaction of its own and commits it, so that each table, trigger or
  // flag is in force before the next step.
  const auto executer = [](Attachment& att, const QString& sql) {
    Transaction tr(att);
    executeSql(tr, sql);
    tr.commit();
  };
  const auto nombre = [](Attachment& att, const QString& sql) {
    Transaction tr(att, Isolation::ReadOnly);
    return selectValue(tr, sql).toInt();
  };
  executer(*annexe, QStringLiteral("create table COPIE (ID integer)"));
  // Each database refuses a commit that deleted one of its rows while its flag is up.
  for (Attachment* att : {db.get(), annexe.get()}) {
    executer(*att, QStringLiteral("create table REFUS (ACTIF integer)"));
    executer(*att, QStringLiteral("insert into REFUS values (0)"));
    executer(*att, QStringLiteral("create exception E_REFUS 'commit refusé'"));
    // A commit trigger fires for every transaction of its database, so the flag alone is not
    // enough: the transaction raising ACTIF to 1 would see its own change and be refused. The
    // SUPPRIME mark, set by the delete triggers below and gone with its transaction, limits the
    // refusal to transactions that deleted a row.
    executer(*att, QStringLiteral("create trigger T_REFUS on transaction commit as begin "
                                  "if (rdb$get_context('USER_TRANSACTION', 'SUPPRIME') = '1' "
                                  "and exists(select 1 from REFUS where ACTIF = 1)) then exception E_REFUS; end"));
  }
  executer(*db, QStringLiteral("create trigger T_PARAMS_SUPPRIME for PARAMS after delete as begin "
                               "rdb$set_context('USER_TRANSACTION', 'SUPPRIME', '1'); end"));
  executer(*annexe, QStringLiteral("create trigger T_COPIE_SUPPRIME for COPIE after delete as begin "
                                   "rdb$set_context('USER_TRANSACTION', 'SUPPRIME', '1'); end"));
  struct Cas {
    const char* nom;
    Attachment* refuse;  // the database refusing the commit, none
  };
  // Each side refuses in turn, because the databases have to be dealt with one after the other: a
  // refusal by either must also undo the work in the other.
  for (const Cas& c : {Cas{"main refuses", db.get()}, Cas{"other refuses", annexe.get()}, Cas{"both accept", nullptr}}) {
    SCOPED_TRACE(c.nom);
    {
      // The row is committed beforehand, so that its deletion is the work to be kept or lost.
      Transaction tr(*db);
      insertParam(tr, QStringLiteral("ordre"));
      tr.commit();
    }
    executer(*annexe, QStringLiteral("insert into COPIE values (1)"));
    for (Attachment* att : {db.get(), annexe.get()})
      executer(*att, QStringLiteral("update REFUS set ACTIF = ") + (att == c.refuse ? QStringLiteral("1") : QStringLiteral("0")));

    TransactionDeuxBases tr(*db, *annexe);
    executeSql(tr.principale(), QStringLiteral("delete from PARAMS where \"SECTION\" = 'T' and DESIGNATION = 'ordre'"));
    executeSql(tr.annexe(), QStringLiteral("delete from COPIE where ID = 1"));
    // Committing one side by itself would break the both-or-neither rule, so it must raise and
    // leave the pair active for the real commit.
    EXPECT_THROW(tr.principale().commit(), Error) << "a side commits alone";
    EXPECT_TRUE(tr.isActive());
    if (c.refuse) {
      EXPECT_THROW(tr.commit(), DbError);
      tr.rollback();
    } else {
      tr.commit();
    }
    EXPECT_FALSE(tr.isActive());
    EXPECT_FALSE(tr.principale().isActive());
    // Rows expected to remain in each database. When annexe alone refuses, both deletions are
    // undone and both counts are 1; when both accept, both are 0.
    const int gardes = c.refuse ? 1 : 0;
    EXPECT_EQ(nombre(*db, QStringLiteral("select count(*) from PARAMS where \"SECTION\" = 'T' and DESIGNATION = 'ordre'")),
              gardes);
    EXPECT_EQ(nombre(*annexe, QStringLiteral("select count(*) from COPIE")), gardes);
    // The flags go down before the clean-up, which deletes rows itself: with ACTIF still at 1, its
    // own commit would be refused.
    for (Attachment* att : {db.get(), annexe.get()}) executer(*att, QStringLiteral("update REFUS set ACTIF = 0"));
    executer(*db, QStringLiteral("delete from PARAMS where \"SECTION\" = 'T'"));
    executer(*annexe, QStringLiteral("delete from COPIE"));
  }
  // Destroyed active: both rolled back.
  executer(*annexe, QStringLiteral("insert into COPIE values (2)"));
  {
    TransactionDeuxBases tr(*db, *annexe);
    executeSql(tr.annexe(), QStringLiteral("delete from COPIE"));
    insertParam(tr.principale(), QStringLiteral("abandon"));
  }
  // The row with ID 2 is back although its deletion ran, and "abandon" below never appears: the
  // destructor undid a delete on one side and an insert on the other.
  EXPECT_EQ(nombre(*annexe, QStringLiteral("select count(*) from COPIE")), 1);
  EXPECT_EQ(nombre(*db, QStringLiteral("select count(*) from PARAMS where DESIGNATION = 'abandon'")), 0);
  annexe->dropDatabase();
}
