// The percentages' checks (script 116) on Firebird 3: every percentage
// column refuses a value outside 0 to 100 and takes 0, 100 and null; a row
// already outside when the check is added stays as it is, every later write
// of it is refused until its percentage is corrected, and the program finds
// it to list in its log.
#include "foundation/data/pourcentages_hors_limites.h"
#include "platform/db/db_error.h"
#include "platform/db/schema_runner.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/pourcentage_hors_limites.h"
#include "platform/testing/school_bourses.h"
#include "platform/testing/school_db.h"
#include <QtCore/QFile>
#include <cstring>
#include <gtest/gtest.h>

namespace {
struct ColonneCas {
  const char* contrainte;
  const char* table;
  const char* colonne;
  // The school's row it is tried on ("" for a table without id: a row is inserted).
  const char* ligne;
};

void PrintTo(const ColonneCas& c, std::ostream* os) { *os << c.table << '.' << c.colonne; }

const ColonneCas Colonnes[] = {
    {"CHK_BOURSES_DEF_REDUCTION", "BOURSES_DEF", "REDUCTION", "23001"},
    {"CHK_AIDES_POURCENT", "AIDES", "POURCENT", "23001"},
    {"CHK_BOURSE_INDIV_QUOTIENT1", "BOURSE_INDIV", "QUOTIENT1", "23006"},
    {"CHK_BOURSE_INDIV_QUOTIENT2", "BOURSE_INDIV", "QUOTIENT2", "23006"},
    {"CHK_BOURSE_INDIV_QUOTIENT3", "BOURSE_INDIV", "QUOTIENT3", "23006"},
    {"CHK_BOURSE_INDIV_QUOTIENT4", "BOURSE_INDIV", "QUOTIENT4", "23006"},
    {"CHK_REGIME_TAUX_TVA", "REGIME", "TAUX_TVA", "1"},
    {"CHK_TAUX_TVA_TAUX", "TAUX_TVA", "TAUX", ""},
    {"CHK_TARIFS_CAFETERIA_TAUX", "TARIFS_CAFETERIA", "TAUX", "(select min(ID) from TARIFS_CAFETERIA)"},
    {"CHK_RESPONSABLE_PRELEV_TAUX", "RESPONSABLE", "PRELEVEMENT_TAUX_POURCENT", "1"},
};

class PourcentagesBornesTest : public SchoolDbTest, public ::testing::WithParamInterface<ColonneCas> {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    Ecole::Bourses::Ajouter(*db);
  }
  // The statement that writes `valeur` in the case's column (of its row).
  QString ecrire(const ColonneCas& c, const char* valeur) const {
    if (!*c.ligne) return QStringLiteral("insert into %1 (%2) values (%3)").arg(c.table, c.colonne, valeur);
    return QStringLiteral("update %1 set %2 = %3 where ID = %4").arg(c.table, c.colonne, valeur, c.ligne);
  }
  QString lire(const ColonneCas& c) {
    return scalar(QStringLiteral("select list(cast(cast(%2 as numeric(18,2)) as varchar(30))) from %1 where %3")
                      .arg(c.table, c.colonne,
                           *c.ligne ? QStringLiteral("ID = %1").arg(c.ligne) : QStringLiteral("%1 > 100").arg(c.colonne)))
        .toString();
  }
};

TEST_P(PourcentagesBornesTest, RefusedOutsideZeroToHundred) {
  const ColonneCas& c = GetParam();
  if (*c.ligne)
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from %1 where ID = %2").arg(c.table, c.ligne)).toInt(), 1)
        << "the school has the row";
  for (const char* v : {"100", "0", "null"}) EXPECT_NO_THROW(exec(ecrire(c, v))) << v;
  // 100.01 in a whole-number column is 100, kept.
  for (const char* v : {"100.01", "101", "-1", "1000"})
    if (strcmp(v, "100.01") != 0 || strcmp(c.colonne, "PRELEVEMENT_TAUX_POURCENT") != 0)
      EXPECT_THROW(exec(ecrire(c, v)), DbError) << v;
}

// Firebird 3 leaves in place a row that the check, added later, refuses;
// any write of that row is then refused, even of another column, until the
// percentage comes back within the bounds. The program lists the row.
TEST_P(PourcentagesBornesTest, ARowAlreadyOutsideStaysAndEachWriteOfItIsRefused) {
  const ColonneCas& c = GetParam();
  EcrirePourcentageHorsLimites(*db, c.contrainte, ecrire(c, "1000"));
  EXPECT_EQ(lire(c), QStringLiteral("1000.00"));
  const QStringList liste = PourcentagesHorsLimites(*db);
  const QString attendu = QStringLiteral("%1.%2 = 1000.00").arg(c.table, c.colonne);
  ASSERT_EQ(liste.size(), 1) << liste.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(liste[0].startsWith(attendu)) << liste[0].toStdString();
  if (!*c.ligne) return;
  // Another column of the row: refused while the percentage stays outside.
  const QString autre = QStringLiteral("update %1 set ID = ID where ID = %2").arg(c.table, c.ligne);
  EXPECT_THROW(exec(autre), DbError);
  exec(ecrire(c, "25"));
  EXPECT_NO_THROW(exec(autre));
  EXPECT_TRUE(PourcentagesHorsLimites(*db).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Colonnes, PourcentagesBornesTest, ::testing::ValuesIn(Colonnes),
                         [](const auto& info) {
                           return std::string(info.param.table) + "_" + std::string(info.param.colonne);
                         });

// The script adds its checks once: run again on an upgraded database, it
// changes nothing and fails on nothing; the deleted pupils' copies of the
// quotients have no check but are listed, since a restore would be refused.
TEST_F(PourcentagesBornesTest, TheScriptRunsAgainAndTheDeletedPupilsCopiesAreListed) {
  QFile script(QStringLiteral(":/schema/116_pourcentages_bornes.sql"));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  auto controles = [&] {
    return scalar(QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_TYPE = 'CHECK' and "
                                 "RDB$CONSTRAINT_NAME starting with 'CHK_' and (RDB$CONSTRAINT_NAME containing 'POURCENT' "
                                 "or RDB$CONSTRAINT_NAME containing 'REDUCTION' or RDB$CONSTRAINT_NAME containing 'QUOTIENT'"
                                 " or RDB$CONSTRAINT_NAME containing 'TAUX' or RDB$CONSTRAINT_NAME containing 'PRELEV')"))
        .toInt();
  };
  EXPECT_EQ(controles(), int(std::size(Colonnes)));
  Schema::applyScript(*db, QString::fromUtf8(script.readAll()), QStringLiteral("116"));
  EXPECT_EQ(controles(), int(std::size(Colonnes)));
  exec(QStringLiteral("insert into SUP_BOURSE_INDIV (ID, INDIVIDU, QUOTIENT2) values (23900, 23950, 150)"));
  EXPECT_EQ(PourcentagesHorsLimites(*db),
            QStringList{QStringLiteral("SUP_BOURSE_INDIV.QUOTIENT2 = 150.00 (ID 23900, individu supprimé 23950)")});
}
}  // namespace
