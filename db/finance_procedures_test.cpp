// The rounding of the database and the finance procedures, on the school.
#include "foundation/common/amount_routines.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/school_db.h"
#include <gtest/gtest.h>
#include <ostream>

using namespace Ecole;

namespace {

// Every row of a select as "a|b|c" lines, amounts with two decimals.
QStringList rows(Attachment& att, const QString& sql) {
  QStringList out;
  Transaction tr(att, Isolation::ReadCommitted);
  Statement s(tr, sql);
  s.open();
  while (s.next()) {
    QStringList row;
    for (int i = 0; i < s.columnCount(); ++i) {
      const QVariant v = s.value(i);
      row << (s.isNull(i) ? QStringLiteral("null")
              : v.userType() == qMetaTypeId<Money>()    ? v.value<Money>().toFixed(2)
              : v.userType() == qMetaTypeId<DateTime>() ? v.value<DateTime>().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                                        : v.toString().trimmed());
    }
    out << row.join(QLatin1Char('|'));
  }
  tr.commit();
  return out;
}

}  // namespace

class ArrondiMontantTest : public SchoolDbTest {};

// The database rounds as the client does, under both settings of the
// installation, on the values where the two rules part.
TEST_F(ArrondiMontantTest, RoundsAsTheClient) {
  const char* values[] = {"1.235",   "1.245",     "1.2349",  "1.23999", "1.239",    "1.2389",  "1.2300004", "1.231",
                          "-1.235",  "-1.245",    "-1.2301", "-1.23",   "-1.230015", "0.005",  "0.015",     "33.33333333",
                          "2.675",   "123456.785", "0",      "-0.0001", "9.999999",  "10.0051"};
  for (const char* setting : {"0", "1", "absent"}) {
    exec(QStringLiteral("delete from PARAMETERS where \"SECTION\" = 'general' and NAME = 'ArrondiVrai'"));
    if (QLatin1String(setting) != QLatin1String("absent"))
      exec(QStringLiteral("insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, CONTENT) "
                          "values ('general', 'ArrondiVrai', '<GLOBAL>', ?)"),
           {QString::fromLatin1(setting)});
    for (const char* v : values) {
      const MontantExact x = *MontantExact::parse(QString::fromLatin1(v));
      const Money client = QLatin1String(setting) == QLatin1String("1") ? ArrondiMonetaire(x) : ArrondiInferieur(x);
      // Written as a literal: a bound parameter would pass through the four
      // decimals of the money type first.
      EXPECT_EQ(scalar(QStringLiteral("select ARRONDI_MONTANT(%1) from rdb$database").arg(QLatin1String(v)))
                    .value<Money>()
                    .toFixed(2),
                client.toFixed(2))
          << v << " with ArrondiVrai " << setting;
    }
  }
  // A workstation's own setting does not change the installation's rule.
  exec(QStringLiteral("insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, CONTENT) "
                      "values ('general', 'ArrondiVrai', 'POSTE-12', '1')"));
  EXPECT_EQ(scalar(QStringLiteral("select ARRONDI_MONTANT(1.239) from rdb$database")).value<Money>().toFixed(2),
            QStringLiteral("1.23"));
}

struct ProcedureCase {
  const char* name;
  const char* sql;
  QStringList expected;
};
void PrintTo(const ProcedureCase& c, std::ostream* os) { *os << c.name; }

class FinanceProceduresTest : public SchoolDbTest, public ::testing::WithParamInterface<ProcedureCase> {};

TEST_P(FinanceProceduresTest, GivesItsRows) {
  EXPECT_EQ(rows(*db, QString::fromUtf8(GetParam().sql)), GetParam().expected);
}

// BLANC Hugo's quarter: 10 days of DEMI-PENSION 3J (60.00 for 20 days on the
// lunch, bearing the remise de principe, and 30.00 for 10 days on the snack)
// then 20 days of QUOTIENT at 2.50 a day (his bracket C).
INSTANTIATE_TEST_SUITE_P(
    Procedures, FinanceProceduresTest,
    ::testing::Values(
        ProcedureCase{"FlatRateOfARegime", "select mt from GET_TARIF_FORFAIT(900, 900, 2, 2024)", {"90.00"}},
        ProcedureCase{"FlatRateWithoutAnIndividual", "select mt from get_tarif_forfait(900, 0, 2, 2024)", {"90.00"}},
        ProcedureCase{"FlatRateRemiseDePrincipe", "select mt from get_tarif_forfait_RP(900, 0, 2, 2024)", {"60.00"}},
        // The family-quotient row and another year's rows are left out.
        ProcedureCase{"FamilyQuotientRegimeHasNoPlainFlatRate", "select mt from GET_TARIF_FORFAIT(901, 0, 2, 2024)", {"0.00"}},
        ProcedureCase{"FlatRateOfAnotherYear", "select mt from GET_TARIF_FORFAIT(900, 0, 2, 2023)", {"0.00"}},
        ProcedureCase{"ReconstatationSaysTheFlatRate", "select * from GETMONTANTFORFAIT(900, 2, 2024)", {"60.00|30.00"}},
        ProcedureCase{"WithoutReconstatationTheRegimeDoes", "select * from GETMONTANTFORFAIT(902, 2, 2024)", {"90.00|60.00"}},
        ProcedureCase{"UnknownIndividualOwesNoFlatRate", "select * from GETMONTANTFORFAIT(99999, 2, 2024)", {"0.00|0.00"}},
        ProcedureCase{"FamilyQuotientFlatRate", "select montant, montantrp from GET_MT_FORFAIT_QT(901, 2, 2024)",
                      {"72.00|72.00"}},
        ProcedureCase{"FamilyQuotientWithoutBracket", "select montant, montantrp from GET_MT_FORFAIT_QT(902, 2, 2024)",
                      {"90.00|60.00"}},
        ProcedureCase{"ReconstatationWithAFamilyQuotientPeriod", "select * from GET_MT_RECONST_QUOTIENT(900, 2, 2024)",
                      {"60.00|50.00|0.00|110.00|80.00"}},
        ProcedureCase{"NoReconstatation", "select * from GET_MT_RECONST_QUOTIENT(902, 2, 2024)",
                      {"0.00|0.00|0.00|0.00|0.00"}},
        // His own product (100.00) and his division's trip (120.00); his
        // regime's self card is deactivated on his products wallet.
        ProcedureCase{"ProductsDue", "select mt from CalculMontantFrais(900)", {"220.00"}},
        ProcedureCase{"ProductsDueOnAnotherDivision", "select mt from MtFraisIndiv(900, 1, 2)", {"100.00"}},
        ProcedureCase{"ProductsOfTheRegimeWithoutAWallet", "select mt from CalculMontantFrais(902)", {"5.00"}},
        ProcedureCase{"NoProducts", "select mt from CalculMontantFrais(901)", {"0.00"}},
        ProcedureCase{"ScholarshipLines", "select paye, montant, TYPE_BOURSE, actif, traiter from MONTANT_BOURSES_ONE_INDIV(900, 0)",
                      {"1|50.00|1|1|1", "0|40.00|2|1|0"}},
        ProcedureCase{"NoScholarship", "select count(*) from MONTANT_BOURSES_ONE_INDIV(902, 0)", {"0"}},
        ProcedureCase{"PhotocopierCounter", "select * from R_PHOTOCOPIEUR_INDIV(900, 905)",
                      {"900|900|905|2|6|0.20|0.10|4|6|4|2|2|1"}},
        ProcedureCase{"PhotocopierCheck", "select GRATUITRESTANT, TARIFUNITAIRE, PREPAIEMENT from R_PHOTOCOPIEUR_INDIV(900, 905)",
                      {"2|0.10|1"}},
        ProcedureCase{"NoPhotocopierCounter", "select count(*) from R_PHOTOCOPIEUR_INDIV(902, 905)", {"0"}},
        ProcedureCase{"WalletCorrections",
                      " select * from R_MODIF_PORTEMONNAIE where 1=1  and DATE_MODIF >= '2025-03-01' order by DATE_MODIF",
                      {"1900|BLANC|Hugo|Foyer|null|07/03/2025 16:00:00|intendant|0.00|2.50|0.00|0.00|0.00|0.00|null|null|"
                       "null|null|null|null|null|null"}}),
    [](const auto& info) { return std::string(info.param.name); });

class PhotocopierCounterTest : public SchoolDbTest {};

TEST_F(PhotocopierCounterTest, ManyFreeCopiesLeaveNoneAndNeverLessThanNone) {
  exec(QStringLiteral("update PHOTOCOPIEUR_INDIV set GRATUITCONSO = 9 where ID = 900"));
  EXPECT_EQ(rows(*db, QStringLiteral("select GRATUITTOTAL, GRATUITRESTANT from R_PHOTOCOPIEUR_INDIV(900, 905)")),
            QStringList{QStringLiteral("6|0")});
  // Without free copies on the tariff, its first quarter's days say how many.
  exec(QStringLiteral("update TARIF set PHOTOCOPIES_GRATUIT = null, JOUR1 = 5 where ID = 905"));
  EXPECT_EQ(rows(*db, QStringLiteral("select GRATUITTARIF, GRATUITTOTAL from R_PHOTOCOPIEUR_INDIV(900, 905)")),
            QStringList{QStringLiteral("5|7")});
}
