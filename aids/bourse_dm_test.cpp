#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include <gtest/gtest.h>

class BourseDMTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    TQuotientfamilialParams::Liberer();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
  }
  void TearDown() override {
    TQuotientfamilialParams::Liberer();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  SqlConnection sql;
};

// The start-up creates the wallet module (which loads the settings) before
// this one: the settings made then are kept.
TEST_F(BourseDMTest, CreationMakesTheSettingsOnlyWhenMissing) {
  QObject application;
  {
    TBourseDM module(&application);
    EXPECT_EQ(BourseDM(), &module);
    ASSERT_TRUE(TQuotientfamilialParams::Existe());
    // Owned by the application: they outlive the module.
    EXPECT_EQ(TQuotientfamilialParams::Instance().parent(), &application);
  }
  EXPECT_EQ(BourseDM(), nullptr);
  EXPECT_TRUE(TQuotientfamilialParams::Existe());

  TQuotientfamilialParams* existant = &TQuotientfamilialParams::Instance();
  TBourseDM again(&application);
  EXPECT_EQ(&TQuotientfamilialParams::Instance(), existant);
}

TEST_F(BourseDMTest, BoardingPremiumCountedAgainOnDemand) {
  TBourseDM module;
  EXPECT_TRUE(module.PrimeInternatExiste);  // the school's boarding regime has it
  exec(QStringLiteral("update REGIME set PRIMEINTERNAT = 0"));
  EXPECT_TRUE(module.PrimeInternatExiste);
  module.RecompterPrimeInternat();
  EXPECT_FALSE(module.PrimeInternatExiste);
  exec(QStringLiteral("update REGIME set PRIMEINTERNAT = 1 where ID = ?"), {Ecole::Regime::Ticket});
  module.RecompterPrimeInternat();
  EXPECT_TRUE(module.PrimeInternatExiste);
}

TEST_F(BourseDMTest, DivisionChangeGivesItsCycle) {
  TBourseDM module;
  module.ChangerDivision(Ecole::Division::TermC);
  EXPECT_EQ(module.Cycle, 2);
  module.ChangerDivision(Ecole::Division::Tempo);
  EXPECT_EQ(module.Cycle, 0);
  module.ChangerDivision(0);
  EXPECT_EQ(module.Cycle, -1);
}

// ---------------------------------------------------------------- settings, the null module, the program's flag

TEST_F(BourseDMTest, SettingsReadFromParamBoursesAMissingColumnFalse) {
  exec(QStringLiteral("update PARAM_BOURSES set FRAISPAYE = 1, REMISEPRINCIPEPAYE = 1, USE_AIDES_POURCENT = 1,"
                      " USE_QUOTIENT_BOURSE = 2, AIDES_DEDUIT_APRES_BOURSES = 1, EXONERATION_FULL_ID = 4"));
  TBourseDM module;
  EXPECT_TRUE(module.FraisPaye);
  EXPECT_TRUE(module.RemisePrincipePaye);
  EXPECT_TRUE(module.UseAidesPourcent);
  EXPECT_FALSE(module.UseQuotientBourse);  // only 1 is on
  EXPECT_FALSE(module.UseAideTicketRepas);  // Null
  EXPECT_TRUE(module.AidesDeduitApresBoursesExiste);
  EXPECT_TRUE(module.AidesDeduitApresBourses);
  EXPECT_TRUE(module.AvecExoneration());

  exec(QStringLiteral("alter table PARAM_BOURSES drop AIDES_DEDUIT_APRES_BOURSES"));
  module.ChargerParametres();
  EXPECT_FALSE(module.AidesDeduitApresBoursesExiste);
  EXPECT_FALSE(module.AidesDeduitApresBourses);
  EXPECT_TRUE(module.FraisPaye);
}

// Loading computes in memory: BOURSES is written by EnregistrerBourses only.
TEST_F(BourseDMTest, LoadingWritesNoLine) {
  auto lignes = [this] { return scalar(QStringLiteral("select count(*) || '/' || sum(MONTANT) from BOURSES")).toString(); };
  const QString avant = lignes();
  TBourseDM module;
  module.ChargerIndividu(Ecole::Individu::BernardEmma);  // two scholarship lines and a BOURSE_INDIV row
  EXPECT_EQ(module.Individu, Ecole::Individu::BernardEmma);
  EXPECT_TRUE(module.BourseIndiv.Existe);
  EXPECT_EQ(module.BourseIndiv.Part, 4);
  EXPECT_EQ(module.BoursesNonPayees, Money::fromInt(192));  // 4 parts of 48.00, TERM C
  EXPECT_TRUE(module.AidesIndivCDS().IsEmpty());
  EXPECT_FALSE(module.IsBourseTraitee(RemisePrincipe));
  module.MajLigneRemisePrincipe(false, Money::fromInt(12));
  EXPECT_EQ(module.BoursesNonPayees, Money::fromInt(204));
  module.CalculerBoursesIndividu();
  EXPECT_EQ(module.GetTotalAides(), Money());
  EXPECT_EQ(lignes(), avant);
}

TEST_F(BourseDMTest, APrivateModuleLeavesTheProgramsInPlace) {
  TBourseDM programme;
  {
    TBourseDM prive(nullptr, nullptr, false);
    EXPECT_EQ(BourseDM(), &programme);
    // Fresh objects at each request.
    auto a = prive.CreerVentilation();
    auto b = prive.CreerVentilation();
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->BoursesADeduire, Money());
  }
  EXPECT_EQ(BourseDM(), &programme);
}

// ---------------------------------------------------------------- scholarship holders

// The holders the condition selects among individuals joined to their
// BOURSE_INDIV row by the table's name (Firebird 3 refuses it after an alias).
struct CasBoursier {
  int useQuotient;         // PARAM_BOURSES.USE_QUOTIENT_BOURSE
  bool quotientSeulRetenu; // the individual with only a quotient is a holder
};

class ConditionBoursierTest : public BourseDMTest, public ::testing::WithParamInterface<CasBoursier> {};

TEST_P(ConditionBoursierTest, HoldersUnderTheSettingsOfTheDatabaseNow) {
  namespace Ind = Ecole::Individu;
  // Only a quotient; and a row of zeros and nulls, who holds nothing.
  exec(QStringLiteral("insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, REMISE_PRINCIPE, QUOTIENT1) values (?, ?, 0, 0, 0, 0.25)"),
       {13900, Ind::DupontChloe});
  exec(QStringLiteral("insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, REMISE_PRINCIPE) values (?, ?, 0, null, 0)"),
       {13901, Ind::RobertJade});
  TBourseDM module;  // loaded before the change: the condition reads the database
  exec(QStringLiteral("update PARAM_BOURSES set USE_QUOTIENT_BOURSE = ?"), {GetParam().useQuotient});
  const QString condition = module.GetConditionBoursier();
  QList<int> boursiers;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(QStringLiteral("select INDIVIDU.ID from INDIVIDU join BOURSE_INDIV on BOURSE_INDIV.INDIVIDU = INDIVIDU.ID where ") +
             condition + QStringLiteral(" order by INDIVIDU.ID"));
  for (ds.First(); !ds.Eof(); ds.Next()) boursiers << ds.Fields(0).AsInteger();
  EXPECT_TRUE(boursiers.contains(Ind::BernardEmma));  // part 4, remise 20
  EXPECT_TRUE(boursiers.contains(Ind::MartinHugo));   // rate 2
  EXPECT_FALSE(boursiers.contains(Ind::RobertJade));
  EXPECT_EQ(boursiers.contains(Ind::DupontChloe), GetParam().quotientSeulRetenu);
}

INSTANTIATE_TEST_SUITE_P(Reglages, ConditionBoursierTest,
                         ::testing::Values(CasBoursier{0, false}, CasBoursier{1, true}, CasBoursier{2, false}));
