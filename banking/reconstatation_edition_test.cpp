// The regime change inside the quarter on a copy of the school (2024,
// quarter 2) with the REMISE pupils: a new row on the individual's regime,
// the periods' amounts, the locks between periods, the validation in one
// transaction (row, regime, change date, next-quarter regime) and the
// earlier quarters.
#include "banking/reconstatation_edition.h"
#include "app/data/cdm2_test_support.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/date_routines.h"
#include "platform/testing/school_remises_ordre.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

namespace R = Ecole::RemisesOrdre;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

class ReconstatationTest : public Cdm2Test {
protected:
  void prepare() override {
    R::Ajouter(*db);
    prepareCas();
  }
  virtual void prepareCas() {}
  void SetUp() override {
    Cdm2Test::SetUp();
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
  }
  std::unique_ptr<TReconstatationEdition> editer(int individu) {
    auto e = std::make_unique<TReconstatationEdition>(*CDMMonnaie(), individu);
    e->Charger();
    return e;
  }
  QVariant individu(int id, const char* colonne) {
    return scalar(U("select ") + QString::fromLatin1(colonne) + U(" from INDIVIDU where ID = ?"), {id});
  }
  int lignes(int id) { return scalar(U("select count(*) from RECONSTATATION where INDIVIDU = ?"), {id}).toInt(); }
};

TEST_F(ReconstatationTest, ANewRowStartsOnHisRegimeForTheWholeQuarter) {
  auto e = editer(R::Anne);
  EXPECT_EQ(e->Id, 0);
  EXPECT_EQ(e->Periode(1).Regime, 1);
  EXPECT_EQ(e->Periode(1).JoursTexte, U("56"));
  EXPECT_EQ(e->Periode(1).TexteTarif(), MontantToStr(M("170.40")) + U("€ / 56 jours"));
  EXPECT_EQ(e->Periode(1).Montant, M("170.40"));
  EXPECT_FALSE(e->Periode(2).Saisie);
  EXPECT_EQ(e->RegimeSuivant, 2);
  EXPECT_EQ(e->Cumul(), M("170.40"));
  bool change = true;
  ASSERT_TRUE(e->Valider(&change));
  EXPECT_FALSE(change);
  EXPECT_EQ(scalar(U("select REGIME1 || '/' || JOUR1 || '/' || MONTANT1 from RECONSTATATION where INDIVIDU = ? and "
                     "ANNEE = 2024 and TRIMESTRE = 2"),
                   {R::Anne})
                .toString(),
            U("1/56/170.40"));
  EXPECT_EQ(individu(R::Anne, "REGIME").toInt(), 1);
  EXPECT_EQ(individu(R::Anne, "REGIME_NEXT_TRIMESTRE").toInt(), 2);
}

// One row per individual and quarter: a row another window stored since
// this one read none is the one saved, never a second one beside it.
TEST_F(ReconstatationTest, ARowStoredMeanwhileIsTheOneSaved) {
  auto premiere = editer(R::Anne);
  auto seconde = editer(R::Anne);
  ASSERT_EQ(premiere->Id, 0);
  ASSERT_EQ(seconde->Id, 0);
  ASSERT_TRUE(premiere->Valider());
  ASSERT_EQ(lignes(R::Anne), 1);
  seconde->Periode(1).JoursTexte = U("40");
  ASSERT_TRUE(seconde->Valider());
  EXPECT_EQ(lignes(R::Anne), 1);
  EXPECT_EQ(scalar(U("select list(JOUR1) from RECONSTATATION where INDIVIDU = ? and ANNEE = 2024 and TRIMESTRE = 2"),
                   {R::Anne})
                .toString(),
            U("40"));
  EXPECT_EQ(seconde->Id, premiere->Id);
}

TEST_F(ReconstatationTest, PeriodsAmountsAndLocks) {
  auto e = editer(R::Denis);
  EXPECT_EQ(e->Id, R::ReconstatationDenisT2);
  EXPECT_EQ(e->Periode(2).Regime, 4);
  EXPECT_EQ(e->Periode(2).JoursTexte, U("50"));
  // A later period locks the earlier one.
  EXPECT_FALSE(e->Periode(1).Active);
  EXPECT_EQ(e->Periode(1).Montant, M("60.85"));  // 20 x 170.40 / 56, cut to the cent
  // Days 0 or empty: the whole quarter's tariff (two flat rates: 240.00 + 190.00).
  for (const char* jours : {"0", ""}) {
    e->ChangerJours(2, QString::fromLatin1(jours));
    EXPECT_EQ(e->Periode(2).Montant, M("430.00")) << jours;
  }
  e->ChangerJours(2, U("10"));
  EXPECT_EQ(e->Periode(2).Montant, M("68.20"));  // 34.28 + 33.92
  EXPECT_EQ(e->Cumul(), M("129.05"));
  EXPECT_TRUE(e->CumulVisible());
  // Emptying regime 2 unlocks regime 1.
  e->ChoisirRegime(2, 0);
  EXPECT_TRUE(e->Periode(1).Active);
  EXPECT_FALSE(e->Periode(2).Saisie);
  e->ChoisirRegime(2, 2);
  EXPECT_FALSE(e->Periode(1).Active);
  EXPECT_EQ(e->Periode(2).JoursTexte, U("70")) << "a click gives the quarter's days";
  // Regime 3 without regime 2.
  e->ChoisirRegime(3, 1);
  e->ChoisirRegime(2, 0);
  EXPECT_FALSE(e->Valider());
  EXPECT_EQ(prompts.lastText(), U("Régime 2 non renseigné"));
  EXPECT_EQ(scalar(U("select REGIME2 from RECONSTATATION where ID = ?"), {R::ReconstatationDenisT2}).toInt(), 4);
}

// A regime whose flat rates count different days in the quarter (the
// boarders': 70 and 56) has no day count to offer: the day field stays empty
// for the days to be typed, never the "several counts" marker.
TEST_F(ReconstatationTest, ARegimeOfSeveralDayCountsLeavesTheDaysToType) {
  auto e = editer(R::Anne);
  e->ChoisirRegime(2, 4);
  EXPECT_TRUE(e->Periode(2).Saisie);
  EXPECT_EQ(e->Periode(2).JoursTexte, QString());
  EXPECT_EQ(e->Periode(2).TexteTarif(), MontantToStr(M("430.00")) + U("€"));
  EXPECT_EQ(e->Periode(2).Montant, M("430.00"));
  EXPECT_FALSE(e->Valider());
  EXPECT_EQ(prompts.lastText(), U("Période 2 : le nombre de jours de présence doit être un nombre entier supérieur à 0."));
  EXPECT_EQ(lignes(R::Anne), 0);
  e->ChangerJours(1, U("46"));
  e->ChangerJours(2, U("10"));
  EXPECT_EQ(e->Periode(2).Montant, M("68.20"));
  ASSERT_TRUE(e->Valider());
  EXPECT_EQ(scalar(U("select REGIME2 || '/' || JOUR2 || '/' || MONTANT2 from RECONSTATATION where INDIVIDU = ?"),
                   {R::Anne})
                .toString(),
            U("4/10/68.20"));
}

// The days typed are what the period's flat rate is charged on: the database
// values a period from its stored days (0 or none: nothing; a negative count:
// a credit), while the dialog shows the whole quarter's tariff for any text it
// cannot read as days. A count that is not a whole number of days above 0 is
// refused, nothing written; a count it takes is stored and charged as shown.
TEST_F(ReconstatationTest, DaysThatAreNoCountOfDaysAreRefusedAndTheAmountShownIsTheOneCharged) {
  auto e = editer(R::Denis);
  const QString avant = scalar(U("select JOUR2 || '/' || MONTANT2 || '/' || MONTANT_TOTAL from RECONSTATATION "
                                 "where ID = ?"),
                               {R::ReconstatationDenisT2})
                            .toString();
  int refuses = 0;
  for (const char* jours : {"-5", "abc", "12,5", "0", "", " "}) {
    SCOPED_TRACE(jours);
    e->ChangerJours(2, QString::fromLatin1(jours));
    EXPECT_FALSE(e->Valider());
    EXPECT_EQ(prompts.lastText(), U("Période 2 : le nombre de jours de présence doit être un nombre entier supérieur à 0."));
    EXPECT_EQ(scalar(U("select JOUR2 || '/' || MONTANT2 || '/' || MONTANT_TOTAL from RECONSTATATION where ID = ?"),
                     {R::ReconstatationDenisT2})
                  .toString(),
              avant);
    ++refuses;
  }
  EXPECT_EQ(refuses, 6);
  e->ChangerJours(2, U("10"));
  const Money montre = e->Periode(2).Montant;
  const Money cumul = e->Cumul();
  ASSERT_TRUE(e->Valider());
  EXPECT_EQ(scalar(U("select JOUR2 from RECONSTATATION where ID = ?"), {R::ReconstatationDenisT2}).toInt(), 10);
  EXPECT_EQ(scalar(U("select MONTANT2 from RECONSTATATION where ID = ?"), {R::ReconstatationDenisT2}).value<Money>(),
            montre);
  EXPECT_EQ(scalar(U("select MONTANT_TOTAL from RECONSTATATION where ID = ?"), {R::ReconstatationDenisT2})
                .value<Money>(),
            cumul);
}

TEST_F(ReconstatationTest, TheLastPeriodsRegimeBecomesHisWithTheDayOfTheChange) {
  auto e = editer(R::Denis);
  e->ChoisirRegime(2, 2);
  e->ChangerJours(2, U("40"));
  e->RegimeSuivant = 0;
  bool change = false;
  ASSERT_TRUE(e->Valider(&change));
  EXPECT_TRUE(change);
  EXPECT_EQ(individu(R::Denis, "REGIME").toInt(), 2);
  EXPECT_EQ(individu(R::Denis, "RECONSTATATION").toString(), DateToStrVide(DateTime::today()));
  EXPECT_TRUE(individu(R::Denis, "REGIME_NEXT_TRIMESTRE").isNull());
  EXPECT_EQ(scalar(U("select REGIME2 || '/' || JOUR2 from RECONSTATATION where ID = ?"), {R::ReconstatationDenisT2})
                .toString(),
            U("2/40"));
}

TEST_F(ReconstatationTest, NoRegimeLeftDeletesTheRowAndClearsHisRegime) {
  auto e = editer(R::Denis);
  e->ChoisirRegime(2, 0);
  e->ChoisirRegime(1, 0);
  bool change = false;
  ASSERT_TRUE(e->Valider(&change));
  EXPECT_TRUE(change);
  EXPECT_EQ(lignes(R::Denis), 0);
  EXPECT_TRUE(individu(R::Denis, "REGIME").isNull());
}

class RefusIndividuTest : public ReconstatationTest {
protected:
  void prepareCas() override {
    exec(U("create exception RO_REFUS 'individu refusé'"));
    exec(U("create trigger RO_REFUS_T for INDIVIDU active before update position 0 as begin "
           "if (new.ID = 750004 and new.REGIME is distinct from old.REGIME) then exception RO_REFUS; end"));
  }
};
TEST_F(RefusIndividuTest, ARefusedIndividualWritesNothing) {
  auto e = editer(R::Denis);
  e->ChoisirRegime(2, 2);
  try {
    e->Valider();
    FAIL() << "the individual was refused";
  } catch (const Error& err) {
    EXPECT_TRUE(err.message().contains(U("individu refusé"))) << err.message().toStdString();
  }
  EXPECT_EQ(scalar(U("select REGIME2 || '/' || JOUR2 from RECONSTATATION where ID = ?"), {R::ReconstatationDenisT2})
                .toString(),
            U("4/50"));
  EXPECT_EQ(individu(R::Denis, "REGIME").toInt(), 4);
}

TEST_F(ReconstatationTest, EarlierQuartersOfTheYear) {
  auto e = editer(R::Bruno);
  const auto lignes = e->Precedents();
  ASSERT_EQ(lignes.size(), 1);
  EXPECT_EQ(lignes[0].Trimestre, 1);
  EXPECT_EQ(lignes[0].Regimes[0], U("FORFAIT 5 JOURS"));
  EXPECT_EQ(lignes[0].Regimes[1], U("FORFAIT 4 JOURS"));
  EXPECT_EQ(lignes[0].Jours[0].toInt(), 30);
  EXPECT_FALSE(lignes[0].Jours[2].isValid()) << "no third period: hidden";
  EXPECT_FALSE(lignes[0].Montants[2].isValid());
  EXPECT_EQ(TReconstatationEdition::HauteurDialogue(0), 308);
  EXPECT_EQ(TReconstatationEdition::HauteurDialogue(1), 454);
  EXPECT_EQ(TReconstatationEdition::HauteurDialogue(2), 536);
}

class PremierTrimestreTest : public ReconstatationTest {
protected:
  void prepareCas() override { exec(U("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 1")); }
};
TEST_F(PremierTrimestreTest, QuarterOneHasNoEarlierQuarter) {
  auto e = editer(R::Bruno);
  EXPECT_TRUE(e->Precedents().isEmpty());
  EXPECT_EQ(e->Id, R::ReconstatationBrunoT1);
}

}  // namespace
