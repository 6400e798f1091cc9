// The debtor recap's quarters and the deactivated regime check on the
// balances school.
#include "reports/finance/soldes_recap.h"
#include "finance/monnaie_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_balances_etats.h"
#include <gtest/gtest.h>

// Makes GoogleTest print amounts readably when a comparison fails.
static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {
namespace So = Ecole::BalancesEtats;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

// The base must be set up before the school is added, since Ajouter writes to the db it provides.
class SoldesRecapTest : public MonnaieTest {
protected:
  void SetUp() override {
    MonnaieTest::SetUp();
    So::Ajouter(*db);
  }
};
}  // namespace

TEST(SoldesRecapRegles, YearsOfferedAndServicesCondition) {
  EXPECT_EQ(TCreancesRecap::Annees(2024, 2026).first(), 2025);
  EXPECT_EQ(TCreancesRecap::Annees(2024, 2026).last(), 2016);
  // Both ends count: 2025 down to 2016.
  EXPECT_EQ(TCreancesRecap::Annees(2024, 2026).size(), 10);
  EXPECT_EQ(ConditionServicesRespectRegime({true, true, true, true}), QString()) << "all: no condition";
  EXPECT_EQ(ConditionServicesRespectRegime({false, false, false, false}), QString()) << "none: no condition";
  // The pieces keep their own blanks, hence the double spaces; the text is compared character by
  // character.
  EXPECT_EQ(ConditionServicesRespectRegime({false, true, true, false}),
            S(" and ( (PORTE_MONNAIE.service=1 and  PORTE_MONNAIE.sous_service=2) or  (PORTE_MONNAIE.service=5))"));
}

TEST_F(SoldesRecapTest, CalendarYearQuartersOlderClaimsAndTheCurrentQuarter) {
  TCreancesRecap recap;
  // Calendar 2024: T1 is school year 2024 quarter 1, T2 and T3 school year
  // 2023's; before: 2023 T1, 2022 T2 and T3; the older claims 2022 T1.
  const TLigneCreances l = recap.Calculer(So::Cleo, 2024);
  EXPECT_EQ(l.soldeT1, M("7.50"));
  EXPECT_EQ(l.soldeT2, M("-7"));
  EXPECT_EQ(l.soldeT3, M("1"));
  // 7.50 - 7 + 1 = 1.50; the year before is 2 + 3 - 2 = 3.
  EXPECT_EQ(l.soldeYear, M("1.50"));
  EXPECT_EQ(l.soldeT1_before, M("2"));
  EXPECT_EQ(l.soldeT2_before, M("3"));
  EXPECT_EQ(l.soldeT3_before, M("-2"));
  EXPECT_EQ(l.soldeYear_before, M("3"));
  EXPECT_EQ(l.creance_before, M("-6")) << "the closed balance alone";
  EXPECT_EQ(l.soldecourant, l.soldeT1) << "2024 does not hold the current quarter";
  // Both yearly totals are positive; the negative quarters and the old claim of -6 are what set
  // the flag.
  EXPECT_TRUE(l.display);
  // Calendar 2025 holds the current quarter (2024 T2): the engine's figures.
  const TLigneCreances ben = recap.Calculer(So::Ben, 2025);
  // Calendar 2025 takes its second quarter from school year 2024, the current one, so the engine's
  // amount must be found in both fields.
  EXPECT_EQ(ben.soldeT2, ben.soldecourant);
  EXPECT_EQ(ben.soldecourant, Money()) << "his -10 is a previous balance";
  EXPECT_FALSE(ben.display) << "nothing negative";
  // The query reads Dan's wallets from 2017 on, but the line looks only at school years 2018 to
  // 2020, so his 2024 wallets do not enter it.
  EXPECT_FALSE(recap.Calculer(So::Dan, 2020).display);
}

TEST_F(SoldesRecapTest, StatementsAndTheWalletsWithTheRegimeCheckOff) {
  const QString where = S(" and INDIVIDU.ETABLISSEMENT in (515000)");
  // The lines' statement is tried with and without conditions, the second form having no WHERE at
  // all.
  EXPECT_EQ(PreparerRequetes(*db, {TCreancesRecap::RequeteLignes(S("INDIVIDU.ETABLISSEMENT in (515000)"), S("2,3,1")),
                                   TCreancesRecap::RequeteLignes(QString(), S("1,2,3")),
                                   TCreancesRecap::RequeteTrimestres(),
                                   RequeteRespectRegimeDesactive(where + ConditionServicesRespectRegime({true, false, true, false}),
                                                                 S("NOM,PRENOM,BADGE,SERVICE,SOUS_SERVICE"))}),
            QStringList());
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // No missing wallet is created in this test, so the rows come from the school's own data.
  ds.OpenSQL(RequeteRespectRegimeDesactive(where, S("SERVICE,SOUS_SERVICE,NOM,PRENOM,BADGE")));
  QStringList l;
  for (ds.First(); !ds.Eof(); ds.Next()) l << ds.FieldByName(S("PRENOM")).AsString() + S(" ") + ds.FieldByName(S("SERVICE")).AsString();
  EXPECT_EQ(l.size(), 4) << l.join(S(", ")).toStdString();  // Ben's and Dan's tickets, Dan's cafeteria and photocopier
  // The ticked services' condition follows the establishment's, each with its leading " and ".
  ds.OpenSQL(RequeteRespectRegimeDesactive(where + ConditionServicesRespectRegime({false, false, true, false}), S("NOM")));
  EXPECT_EQ(ds.RecordCount(), 1) << "the cafeteria alone";
}
