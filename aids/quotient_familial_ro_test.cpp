// Remittance orders re-priced by the family quotient on a copy of the
// school with REMISE Eva's orders (3.10 a day): the right ones untouched,
// the wrong one rewritten with its line and history, the amount order and
// the locked one left alone, a split order scaled over its wallets, an
// individual without tranche listed, and the aid mode's daily amount.
#include "aids/quotient_familial_ro.h"
#include "app/data/cdm2_test_support.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/date_routines.h"
#include "platform/testing/school_remises_ordre.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

namespace R = Ecole::RemisesOrdre;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

class QuotientROTest : public Cdm2Test {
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
  Money finance(int id) { return scalar(U("select MONTANT from FINANCES where ID = ?"), {id}).value<Money>(); }
  Money ligne(int id) { return scalar(U("select MONTANT from VENTILATION where ID = ?"), {id}).value<Money>(); }
  int historiques(int id) { return scalar(U("select count(*) from H_FINANCE where ID = ?"), {id}).toInt(); }
};

TEST_F(QuotientROTest, OnlyTheWrongOrdersOfTheQuarterAreRepricedWithTheirLinesAndHistory) {
  TQuotientFamilialRO ro(nullptr, cdm2.get());
  ro.TraiterIndividu(R::Eva);
  EXPECT_EQ(ro.MontantJour, M("3.10"));
  // 3 days at 3.10: 9.30 stays, 9.00 becomes 9.30 in the row and its line.
  EXPECT_EQ(finance(R::ROEvaJuste), M("9.30"));
  EXPECT_EQ(finance(R::ROEvaFausse), M("9.30"));
  EXPECT_EQ(ligne(R::ROEvaFausse), M("9.30"));
  EXPECT_EQ(historiques(R::ROEvaFausse), 2) << "one copy before, one after";
  EXPECT_EQ(historiques(R::ROEvaJuste), 0);
  // No days: never touched.
  EXPECT_EQ(finance(R::ROEvaMontant), M("5.00"));
  // Locked (NON_MODIFIABLE): left alone and listed.
  EXPECT_EQ(finance(R::ROEvaBloquee), M("4.00"));
  // Split 6.00 + 4.00 over two wallets: 12.40 keeps the shares.
  EXPECT_EQ(finance(R::ROEvaPartagee), M("12.40"));
  EXPECT_EQ(ligne(750005), M("7.44"));
  EXPECT_EQ(ligne(750006), M("4.96"));
  EXPECT_EQ(scalar(U("select sum(MONTANT) from VENTILATION where ENCAISSEMENT = ?"), {R::ROEvaPartagee}).value<Money>(),
            M("12.40"));
  ASSERT_EQ(ro.Modifiees.size(), 2) << ro.Modifiees.join(U("\n")).toStdString();
  EXPECT_EQ(ro.Modifiees[0], U("id:750002 -nomprenom:REMISE Eva -badge:750005 -date:") +
                                 DateToStrVide(DateTime::fromQDateTime(QDateTime(QDate(2025, 1, 11), QTime()))) +
                                 U(" -NJours:3 -ancien montant: ") + MontantToStr(M("9.00")) +
                                 U(" -nouveau montant: ") + MontantToStr(M("9.30")));
  ASSERT_EQ(ro.Erreurs.size(), 1);
  EXPECT_TRUE(ro.Erreurs[0].startsWith(U("ERREUR : id:750004"))) << ro.Erreurs[0].toStdString();
  // Run again: everything is right now.
  EXPECT_FALSE(TQuotientFamilialRO::MajRemisesOrdreIndividu(R::Eva, cdm2.get()));
}

TEST_F(QuotientROTest, AllIndividualsAndTheOneWithoutTrancheIsListedNotWiped) {
  TQuotientFamilialRO ro(nullptr, cdm2.get());
  ro.TraiterTous();
  EXPECT_EQ(finance(R::ROEvaFausse), M("9.30"));
  // Anne has no tranche: her order would drop to 0.
  EXPECT_EQ(finance(R::ROAnne), M("6.09"));
  EXPECT_EQ(ligne(750007), M("6.09"));
  // The order of 2023 is not of the quarter.
  EXPECT_EQ(finance(R::ROAnne2023), M("8.00"));
  bool anneListee = false;
  for (const QString& e : ro.Erreurs) anneListee |= e.startsWith(U("ERREUR : id:750006"));
  EXPECT_TRUE(anneListee) << ro.Erreurs.join(U("\n")).toStdString();
  EXPECT_TRUE(TQuotientFamilialRO::EnteteErreurs().startsWith(U("*********** Erreur de modifications des RO")));
}

// A line taken off the order in the movement's editor (SUPPRESSION 1)
// moves no money: the live line takes the whole new amount (4 days at
// 3.10), the withdrawn one keeps its own and takes no share.
TEST_F(QuotientROTest, ALineTakenOffTheOrderTakesNoShare) {
  exec(U("update VENTILATION set SUPPRESSION = 1, DATE_DELETE = current_timestamp where ID = 750006"));
  exec(U("update FINANCES set MONTANT = 6.00 where ID = ?"), {R::ROEvaPartagee});
  TQuotientFamilialRO ro(nullptr, cdm2.get());
  ro.TraiterIndividu(R::Eva);
  EXPECT_EQ(finance(R::ROEvaPartagee), M("12.40"));
  EXPECT_EQ(ligne(750005), M("12.40"));
  EXPECT_EQ(ligne(750006), M("4.00"));
}

class RefusROTest : public QuotientROTest {
protected:
  void prepareCas() override {
    exec(U("create exception RO_REFUS 'refus de test'"));
    exec(U("create trigger RO_REFUS_T for VENTILATION active before update position 0 as begin "
           "if (new.ID = 750006) then exception RO_REFUS; end"));
  }
};
TEST_F(RefusROTest, AFailingUpdateIsRolledBackAndListed) {
  TQuotientFamilialRO ro(nullptr, cdm2.get());
  ro.TraiterIndividu(R::Eva);
  // The split order's second line refused: its first line and row stay too.
  EXPECT_EQ(finance(R::ROEvaPartagee), M("10.00"));
  EXPECT_EQ(ligne(750005), M("6.00"));
  EXPECT_EQ(historiques(R::ROEvaPartagee), 0);
  // The other order went through on its own.
  EXPECT_EQ(finance(R::ROEvaFausse), M("9.30"));
  bool liste = false;
  for (const QString& e : ro.Erreurs) liste |= e.startsWith(U("ERREUR : id:750005")) && e.contains(U("refus de test"));
  EXPECT_TRUE(liste) << ro.Erreurs.join(U("\n")).toStdString();
}

// Aid mode: the higher of the tranche and the base daily amount (3.40),
// the base alone when boarders are limited.
struct CasModeAide {
  const char* tranche;
  bool limite;
  const char* jour;
};
class ModeAideTest : public QuotientROTest, public ::testing::WithParamInterface<CasModeAide> {
protected:
  void prepareCas() override {
    exec(U("update PARAM_APPLI set QF_AIDE_DESIGNATION = 'QF'"));
    exec(U("update QUOTIENT_FAMILIAL set MONTANT = ? where ID = 750000"), {QVariant::fromValue(M(GetParam().tranche))});
    exec(U("update PARAMETRES_GENERAUX set OGIL_INTERNELIMITED = ?"), {GetParam().limite ? 1 : 0});
  }
};
TEST_P(ModeAideTest, DailyAmount) {
  TQuotientFamilialRO ro(nullptr, cdm2.get());
  EXPECT_EQ(ro.GetMontantJour(R::Eva), M(GetParam().jour));
  ro.TraiterIndividu(R::Eva);
  EXPECT_EQ(finance(R::ROEvaFausse), M(GetParam().jour) * 3);
}
INSTANTIATE_TEST_SUITE_P(Cas, ModeAideTest,
                         ::testing::Values(CasModeAide{"3.60", false, "3.60"}, CasModeAide{"3.10", false, "3.40"},
                                           CasModeAide{"3.60", true, "3.40"}));

}  // namespace
