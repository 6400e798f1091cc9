/*
 * Runs the splitter and the script runner against fixed SQL texts and real Firebird databases. The
 * splitting cases compare text with text and need no server. The others go through
 * Schema::createDatabase or Schema::applyScript, then read the result back from the engine's own
 * tables (mon$database, rdb$relations, rdb$user_privileges), so that they judge what the database
 * holds and not what the calls report. In the rights test grantAll must follow applyScript, as it
 * deals with the objects that exist when it runs.
 */
#include "platform/db/schema_runner.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// One script and the exact statements expected from it, in order. The name serves twice: as the
// suffix of the test's name, hence letters only, and as its text in a failure message.
struct SplitCase {
  const char* name;
  QString script;
  QStringList statements;
};

// GoogleTest finds this overload through the argument's type. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitSqlScriptTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitSqlScriptTest, FindsEachStatement) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(splitSqlScript(c.script), c.statements);
}

// The expected texts fix what is kept. Blanks around a statement go, and so does a comment
// standing before one, while a comment inside a statement stays: "-- tail;" remains in the second
// statement because its real terminator is the ";" on the next line. A doubled quote does not
// close a string, and under SET TERM neither ";" nor a "^" within a comment ends the procedure.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SplitSqlScriptTest,
    ::testing::Values(
        SplitCase{"Plain",
                  QStringLiteral("create table A (X integer);\n\n  insert into A values (1);  \n"),
                  {QStringLiteral("create table A (X integer)"), QStringLiteral("insert into A values (1)")}},
        SplitCase{"CommentsHoldingTerminators",
                  QStringLiteral("-- first; a comment\ncreate table A (X integer); /* between; */\n"
                                 "select 1 /* ; */ from A -- tail;\n;"),
                  {QStringLiteral("create table A (X integer)"),
                   QStringLiteral("select 1 /* ; */ from A -- tail;")}},
        SplitCase{"StringsHoldingTerminators",
                  QStringLiteral("insert into A values ('a;b', 'it''s; fine', \"odd;name\");select 2 from A;"),
                  {QStringLiteral("insert into A values ('a;b', 'it''s; fine', \"odd;name\")"),
                   QStringLiteral("select 2 from A")}},
        SplitCase{"SetTerm",
                  QStringLiteral("set term ^ ;\n"
                                 "create procedure P returns (N integer) as\n"
                                 "begin\n  N = 1; /* ^ */ if (N = ';') then N = 2;\n  suspend;\nend^\n"
                                 "SET TERM ; ^\n"
                                 "select N from P;\n"),
                  {QStringLiteral("create procedure P returns (N integer) as\n"
                                  "begin\n  N = 1; /* ^ */ if (N = ';') then N = 2;\n  suspend;\nend"),
                   QStringLiteral("select N from P")}},
        SplitCase{"LongerTerminator",
                  QStringLiteral("SET TERM !! ;\nexecute block as begin exit; end!!\nSET TERM ; !!\nselect 1 from A;"),
                  {QStringLiteral("execute block as begin exit; end"), QStringLiteral("select 1 from A")}},
        SplitCase{"EmptyStatementsDropped", QStringLiteral(";;  ;\n-- only a comment;\n"), {}},
        SplitCase{"LastStatementWithoutTerminator", QStringLiteral("select 1 from A;\nselect 2 from A\n"),
                  {QStringLiteral("select 1 from A"), QStringLiteral("select 2 from A")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SchemaTest, CreatesTheDatabaseFromTheScriptsOnlyOnce) {
  const QStringList scripts = Schema::builtinScripts();
  ASSERT_FALSE(scripts.isEmpty());
  EXPECT_EQ(scripts.first(), QStringLiteral(":/schema/01_foundation.sql"));
  // In the order of their numbers, 100 after 99.
  int precedent = 0;
  for (const QString& script : scripts) {
    // The number is read here from the text before the first "_" ("01" gives 1), independently of
    // scriptNumber. The strict comparison below refuses a duplicate as well as a wrong order.
    const int numero = QFileInfo(script).fileName().section(QLatin1Char('_'), 0, 0).toInt();
    EXPECT_GT(numero, precedent) << script.toStdString();
    precedent = numero;
  }

  QTemporaryDir tmp;
  const QString path = tmp.path() + QStringLiteral("/nouvelle.fdb");
  {
    // The attachment lives in its own block and is detached before the second creation is tried,
    // so the refusal below comes from the file being there and not from a connection still open on
    // it.
    auto att = Schema::createDatabase(TestDb::optionsFor(path));
    EXPECT_EQ(att->databaseCharset(), QStringLiteral("UTF8"));
    Transaction tr(*att);
    EXPECT_EQ(selectValue(tr, QStringLiteral("select ID from PARAMETRES_GENERAUX")), 1);
    EXPECT_EQ(selectValue(tr, QStringLiteral("select count(*) from INFOSBASE")).toLongLong(), 1);
    EXPECT_EQ(selectValue(tr, QStringLiteral("select mon$sql_dialect from mon$database")), 3);
    EXPECT_EQ(selectValue(tr, QStringLiteral("select mon$page_size from mon$database")), 8192);
    tr.commit();
    att->detach();
  }
  try {
    Schema::createDatabase(TestDb::optionsFor(path));
    FAIL() << "a second database was created over the first";
  } catch (const DbError& e) {
    // The message has to name the file as well as say that it exists, since the user needs the
    // path to know which database stands in the way.
    EXPECT_TRUE(e.message().contains(path)) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("existe déjà"))) << e.what();
  }
  // The first one is untouched.
  auto att = Attachment::attach(TestDb::optionsFor(path));
  Transaction tr(*att);
  EXPECT_EQ(selectValue(tr, QStringLiteral("select ID from PARAM_APPLI")), 1);
}

class SchemaScriptTest : public DbTest {};

TEST_F(SchemaScriptTest, AppliesProceduresAndGivesTheAccountsTheirRights) {
  // SCR_P both inserts a row and moves SCR_G, while SCR_LIT only counts rows: one routine for each
  // side of the reading account's rule. The grant to public is there so that grantAll has
  // something to revoke.
  const QString script = QStringLiteral(
      "create table SCR_T (ID integer not null primary key, LIB varchar(20));\n"
      "create generator SCR_G;\n"
      "SET TERM ^ ;\n"
      "create procedure SCR_P (N integer) returns (TOTAL integer) as\n"
      "declare variable I integer;\n"
      "begin\n"
      "  TOTAL = 0; I = 1;\n"
      "  while (I <= :N) do begin TOTAL = TOTAL + :I; I = I + 1; end\n"
      "  insert into SCR_T (ID, LIB) values (gen_id(SCR_G, 1), 'fait; ok');\n"
      "  suspend;\n"
      "end^\n"
      "create procedure SCR_LIT returns (N integer) as begin select count(*) from SCR_T into :N; suspend; end^\n"
      "SET TERM ; ^\n"
      "grant all on SCR_T to public;\n"
      "commit work;\n");
  Schema::applyScript(*db, script, QStringLiteral("test.sql"));
  // Two account names other than the defaults, which shows that the rights follow the Accounts
  // given.
  Schema::grantAll(*db, {QStringLiteral("POSTES"), QStringLiteral("LECTEUR")});

  Transaction tr(*db);
  // 1 + 2 + 3 + 4 = 10. The procedure inserts its row before SUSPEND, so fetching the one total is
  // enough for the next line to find that row in the same transaction.
  EXPECT_EQ(selectValue(tr, QStringLiteral("select TOTAL from SCR_P(4)")), 10);
  EXPECT_EQ(selectValue(tr, QStringLiteral("select LIB from SCR_T")), QStringLiteral("fait; ok"));
  // Joins the one-letter privileges of a user on an object in alphabetical order: "DIRSU" is
  // delete, insert, references, select and update, "G" usage and "X" execute. An empty string
  // means no right at all.
  auto privileges = [&](const char* user, const QString& object) {
    QString out;
    Statement s(tr, QStringLiteral("select trim(rdb$privilege) from rdb$user_privileges "
                                   "where rdb$user = ? and rdb$relation_name = ? order by 1"));
    s.setParam(0, QString::fromLatin1(user));
    s.setParam(1, object);
    s.open();
    while (s.next()) out += s.value(0).toString();
    return out;
  };
  // The program's account: everything.
  EXPECT_EQ(privileges("POSTES", QStringLiteral("SCR_T")), QStringLiteral("DIRSU"));
  EXPECT_EQ(privileges("POSTES", QStringLiteral("SCR_G")), QStringLiteral("G"));
  EXPECT_EQ(privileges("POSTES", QStringLiteral("SCR_P")), QStringLiteral("X"));
  EXPECT_EQ(privileges("POSTES", QStringLiteral("SCR_LIT")), QStringLiteral("X"));
  // The reading account: SELECT, and the routine that only reads.
  EXPECT_EQ(privileges("LECTEUR", QStringLiteral("SCR_T")), QStringLiteral("S"));
  EXPECT_EQ(privileges("LECTEUR", QStringLiteral("SCR_G")), QString());
  EXPECT_EQ(privileges("LECTEUR", QStringLiteral("SCR_P")), QString());
  EXPECT_EQ(privileges("LECTEUR", QStringLiteral("SCR_LIT")), QStringLiteral("X"));
  // PUBLIC: nothing, not even what the script gave it.
  for (const char* objet : {"SCR_T", "SCR_G", "SCR_P", "SCR_LIT"})
    EXPECT_EQ(privileges("PUBLIC", QString::fromLatin1(objet)), QString()) << objet;
  // PUBLIC may still hold rights on the engine's system tables; what is checked is that inserting
  // into them is not one of them.
  EXPECT_EQ(privileges("PUBLIC", QStringLiteral("RDB$RELATIONS")).contains(QLatin1Char('I')), false);
}

TEST_F(SchemaScriptTest, FailingStatementNamesTheScriptAndKeepsWhatCameBefore) {
  // The doubled comma stands on the third line of the text, the blank line included, which is the
  // "ligne 3" expected in the message. Only the first line of the faulty statement is quoted, so
  // its "LIB varchar" must not appear.
  const QString script = QStringLiteral(
      "create table SCR_OK (ID integer);\n"
      "\n"
      "create table SCR_BAD (ID integer,,\n"
      "  LIB varchar(10));\n"
      "create table SCR_AFTER (ID integer);\n");
  try {
    Schema::applyScript(*db, script, QStringLiteral("99_essai.sql"));
    FAIL() << "the faulty script went through";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.is(DbError::Kind::SyntaxError)) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("99_essai.sql"))) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("ligne 3"))) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("create table SCR_BAD (ID integer,,"))) << e.what();
    EXPECT_FALSE(e.message().contains(QStringLiteral("LIB varchar"))) << e.what();
  }
  // SCR_OK survives because its DDL was committed before the next statement ran, and SCR_AFTER is
  // missing because the run stops at the first failure.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'SCR_OK'")).toLongLong(), 1);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'SCR_AFTER'")).toLongLong(), 0);
}
