/*
 * Checks the optional-feature questions against a real school database by dropping, creating and
 * filling their tables between calls, and the password rule without any database. The fixture
 * wires one connection to the database, makes it the global one and binds the scratch dataset to
 * it, in that order.
 */
#include "terminals/terminal_tables.h"
#include "platform/base/errors.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/parameters.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

class TerminalTablesTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(scratch);
  }
  void TearDown() override {
    // Undone in reverse: the dataset is closed before its connection, and the database goes last.
    scratch.Close();
    delete GetParameters();
    SetGlobalConnection(static_cast<SqlConnection*>(nullptr));
    sql.Close();
    SchoolDbTest::TearDown();
  }
  SqlConnection sql;
  TZylClientDataSet scratch;
};

}  // namespace

TEST_F(TerminalTablesTest, ForgottenBadgeTableIsAskedOnceThenKept) {
  EXPECT_TRUE(TbadgeOubli::TableExiste(scratch)) << "new databases have it";
  TbadgeOubli::Oublier();
  // An older database without the table.
  exec("drop table BADGE_OUBLI_INDIVIDU");
  EXPECT_FALSE(TbadgeOubli::TableExiste(scratch));
  // The table is back, but the kept "no" stands until Oublier is called.
  exec("create table BADGE_OUBLI_INDIVIDU (ID integer not null primary key, INDIVIDU integer)");
  EXPECT_FALSE(TbadgeOubli::TableExiste(scratch)) << "the first answer is kept for the run";
  TbadgeOubli::Oublier();
  EXPECT_TRUE(TbadgeOubli::TableExiste(scratch));
}

TEST_F(TerminalTablesTest, CollectionsNeedRowsAndNeverRaise) {
  // A school without kiosks: the schema's table and the school's
  // telecollections are not there.
  exec("drop table BORNE_TELECOLLECTE");
  EXPECT_FALSE(TelecollecteActive(nullptr));
  EXPECT_FALSE(TelecollecteActive(&scratch)) << "no table";
  exec("create table BORNE_TELECOLLECTE (ID integer not null primary key, DATE_HEURE timestamp)");
  // The query now succeeds and counts 0, which is a different path from the missing table above.
  EXPECT_FALSE(TelecollecteActive(&scratch)) << "no row";
  exec("insert into BORNE_TELECOLLECTE values (1, current_timestamp)");
  EXPECT_TRUE(TelecollecteActive(&scratch));
}

TEST_F(TerminalTablesTest, UnitecnicExportFollowsItsGlobalParameter) {
  TParameters parametres;
  // The parameter has not been set yet; this counts as off, like "0" below.
  EXPECT_FALSE(ExportUnitecnicActif(parametres));
  parametres.SetGlobalValue("Export", "unitecnic", "0", "Export Dialog 900");
  EXPECT_FALSE(ExportUnitecnicActif(parametres));
  parametres.SetGlobalValue("Export", "unitecnic", "1", "Export Dialog 900");
  EXPECT_TRUE(ExportUnitecnicActif(parametres));
}

TEST(VerifierMotPasse, EmptyOrFourDigits) {
  for (const char* bon : {"", "0000", "0705", "9999"}) EXPECT_NO_THROW(TbadgeOubli::VerifierMotPasse(QString::fromUtf8(bon))) << bon;
  // "123" and "12345" fail on length alone. " 123", "-123" and "+123" are four characters long, so
  // it is the digit check that refuses them.
  for (const char* mauvais : {"123", "12a4", "12345", "abcd", " 123", "-123", "+123"}) {
    try {
      TbadgeOubli::VerifierMotPasse(QString::fromUtf8(mauvais));
      ADD_FAILURE() << mauvais << " accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Le mot de passe doit avoir 4 chiffres"));
    }
  }
}
