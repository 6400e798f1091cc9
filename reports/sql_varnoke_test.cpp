// The name and first name column of the lists, read by the database.
#include "reports/sql_varnoke.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

class SqlVarnokeTest : public SchoolDbTest {
protected:
  QString nomPrenom(int longueur, int id) {
    return scalar(U("select ") + TSQLVarnoke::NomPrenom(longueur) + U(" from INDIVIDU where ID = ?"), {id}).toString();
  }
};

}  // namespace

TEST_F(SqlVarnokeTest, NameBlankFirstNameCutToTheLength) {
  const int lea = Ecole::Individu::MartinLea;
  EXPECT_EQ(nomPrenom(50, lea), U("MARTIN Léa"));
  EXPECT_EQ(nomPrenom(8, lea), U("MARTIN L"));
  EXPECT_EQ(nomPrenom(6, lea), U("MARTIN"));
  // A missing first name leaves the name.
  exec(U("update INDIVIDU set PRENOM = null where ID = ?"), {lea});
  EXPECT_EQ(nomPrenom(50, lea), U("MARTIN "));
  EXPECT_TRUE(TSQLVarnoke::NomPrenom(30).endsWith(U("as nomprenom")));
}
