#include "platform/db/colonne_existe.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include <gtest/gtest.h>

class ColonneExisteTest : public DbTest {};

// The answers, whatever the case of the names; INFOSBASE and PARAMS are
// tables of every database.
TEST_F(ColonneExisteTest, AnswersWithoutRegardToCase) {
  struct Cas {
    const char* table;
    const char* colonne;
    bool existe;
  };
  const Cas cas[] = {
      {"INFOSBASE", "VERSION", true}, {"infosbase", "version", true}, {"InfosBase", " Version ", true},
      {"INFOSBASE", "DESIGNATION", false}, {"PARAMS", "DESIGNATION", true}, {"PAS_DE_TABLE", "VERSION", false},
  };
  Transaction tr(*db, Isolation::ReadOnly);
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.table) + "." + c.colonne);
    EXPECT_EQ(ColonneExiste(tr, QString::fromLatin1(c.table), QString::fromLatin1(c.colonne)), c.existe);
    EXPECT_EQ(ColonneExiste(*db, QString::fromLatin1(c.table), QString::fromLatin1(c.colonne)), c.existe);
  }
}

// A table's columns are read once: the next questions on it, whatever the
// column, the case or the transaction, run no statement.
TEST_F(ColonneExisteTest, ASecondQuestionRunsNoStatement) {
  {
    Transaction tr(*db, Isolation::ReadOnly);
    EXPECT_TRUE(ColonneExiste(tr, QStringLiteral("INFOSBASE"), QStringLiteral("VERSION")));
  }
  const auto avant = db->statementCount();
  {
    Transaction tr(*db, Isolation::ReadOnly);
    EXPECT_TRUE(ColonneExiste(tr, QStringLiteral("infosbase"), QStringLiteral("DATEMAJ")));
    EXPECT_FALSE(ColonneExiste(tr, QStringLiteral("INFOSBASE"), QStringLiteral("NOUVELLE")));
  }
  EXPECT_FALSE(ColonneExiste(*db, QStringLiteral("INFOSBASE"), QStringLiteral("NOUVELLE")));
  EXPECT_EQ(db->statementCount(), avant);
  // Another table is read once too.
  EXPECT_TRUE(ColonneExiste(*db, QStringLiteral("PARAMS"), QStringLiteral("VALEUR")));
  EXPECT_EQ(db->statementCount(), avant + 1);
}

// A column added on the attachment is seen: by a DDL statement, and by an
// upgrade script whose DDL runs inside a block (no statement type shows it).
TEST_F(ColonneExisteTest, AColumnAddedOnTheAttachmentIsSeen) {
  EXPECT_FALSE(ColonneExiste(*db, QStringLiteral("INFOSBASE"), QStringLiteral("NOUVELLE")));
  {
    Transaction tr(*db);
    executeSql(tr, QStringLiteral("alter table INFOSBASE add NOUVELLE integer"));
    tr.commit();
  }
  EXPECT_TRUE(ColonneExiste(*db, QStringLiteral("INFOSBASE"), QStringLiteral("NOUVELLE")));

  EXPECT_FALSE(ColonneExiste(*db, QStringLiteral("INFOSBASE"), QStringLiteral("AUTRE")));
  Schema::applyScript(*db,
                      QStringLiteral("set term ^ ;\n"
                                     "execute block as begin\n"
                                     "  execute statement 'alter table INFOSBASE add AUTRE integer';\n"
                                     "end^\n"
                                     "set term ; ^\n"),
                      QStringLiteral("99_essai.sql"));
  EXPECT_TRUE(ColonneExiste(*db, QStringLiteral("INFOSBASE"), QStringLiteral("AUTRE")));
}
