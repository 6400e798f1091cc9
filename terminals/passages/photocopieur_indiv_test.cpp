// The photocopier accounts on the school's copy: the copies still payable,
// the counters of BLANC Hugo, the in-use rule, the save and the repair of
// duplicate counters.
#include "terminals/passages/photocopieur_indiv.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/base/errors.h"
#include "platform/data/write_guard.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

namespace FA = Ecole::FinanceAcces;

// Amounts are built from text, so 0.15 or 1.005 never passes through a binary floating value.
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

// The balance is divided by the price and rounded down: 2.99 / 0.15 is 19.93, so 19 copies, and
// 1.005 / 0.10 is 10.05, so 10. A zero price gives 0 instead of a division, and a balance of zero
// or less gives 0 too.
TEST(PhotocopieurIndiv, PayantRestantCountsWholeCopiesOfAPositiveBalance) {
  struct Cas {
    const char* solde;
    const char* prix;
    int copies;
  } cas[] = {{"3.00", "0.15", 20}, {"2.99", "0.15", 19}, {"0.00", "0.10", 0},
             {"-0.01", "0.15", 0}, {"3.00", "0.00", 0},  {"1.005", "0.10", 10}};
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.solde) + " / " + c.prix);
    EXPECT_EQ(TPhotocopieurIndiv::PayantRestant(M(c.solde), M(c.prix)), c.copies);
  }
}

class PhotocopieurIndivTest : public EcoleConnecteeTest {
protected:
  // The finder captures pm by value because the returned object outlives this call. Passing 0
  // stands for an individual without a wallet.
  TPhotocopieurIndiv photocopieur(int pm) {
    TPhotocopieurIndiv p(&sql);
    p.IdPorteMonnaie = [pm](int) { return pm; };
    return p;
  }
  // Gives the individual's counters in one string, ordered by ID, as ID:granted/free used/paid
  // used/amount. The coalesce calls matter: in SQL a null operand makes the whole concatenation
  // null, and list() would then drop that counter from the result.
  QString compteurs(int individu) {
    return scalar(U("select list(t, ' ') from (select ID || ':' || GRATUITES || '/' || coalesce(GRATUITCONSO, 0) || '/'"
                    " || coalesce(PAYANTCONSO, 0) || '/' || coalesce(MONTANTCONSO, 0) as t from PHOTOCOPIEUR_INDIV"
                    " where INDIVIDU = ? order by ID)"),
                  {individu})
        .toString();
  }
  // Shows which counter each passage is attached to. The ID range keeps to the rows doublon()
  // inserts.
  QString liens() {
    return scalar(U("select list(t, ' ') from (select ID || '>' || PHOTOCOPIEUR_INDIV as t from PASSAGE_PHOTOCOPIE"
                    " where ID between 12240 and 12249 order by ID)"))
        .toString();
  }
  // GRIS Malo's two counters of the photocopier (10 and 5 free copies), one
  // passage on each, in a copy without the unique key.
  void doublon() {
    // Two counters for the same individual and prestation would be refused while this key exists.
    exec(U("alter table PHOTOCOPIEUR_INDIV drop constraint UNIQUE_PRESTATION_INDIV"));
    // The link rows come last because they name the counters inserted above. The counters are
    // inserted without any consumption; the database fills it in as the links arrive, which is why
    // compteurs() then reads 1 free copy on the first and 1 paid copy at 0.10 on the second.
    for (const char* l : {
             "insert into PHOTOCOPIEUR_INDIV (ID, INDIVIDU, PRESTATION, GRATUITES) values (12240, 902, 903, 10)",
             "insert into PHOTOCOPIEUR_INDIV (ID, INDIVIDU, PRESTATION, GRATUITES) values (12241, 902, 903, 5)",
             "insert into PASSAGE (ID, JOUR, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED) values (12240,"
             " '2025-02-03', 902, 7, 903, 0, 0)",
             "insert into PASSAGE (ID, JOUR, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED) values (12241,"
             " '2025-02-04', 902, 7, 903, 0, 0)",
             "insert into PASSAGE_PHOTOCOPIE values (12240, 12240, 12240, 1, 0, 0)",
             "insert into PASSAGE_PHOTOCOPIE values (12241, 12241, 12241, 0, 1, 0.10)"})
      exec(U(l));
  }
};

TEST_F(PhotocopieurIndivTest, TheCountersOfTheRegimesTariffsAreRead) {
  TPhotocopieurIndiv p = photocopieur(FA::PhotocopieBlanc);
  p.Charger(FA::BlancHugo);
  EXPECT_TRUE(p.Utilise);
  EXPECT_FALSE(p.RespectRegime);
  EXPECT_TRUE(p.Prepaiement);
  ASSERT_EQ(p.Compteurs.size(), 1);
  const TCompteurPhotocopie& c = p.Compteurs[0];
  EXPECT_EQ(c.ID, FA::CompteurPhotocopie);
  EXPECT_EQ(c.PRESTATION, FA::Photocopieur);
  EXPECT_EQ(c.TARIFUNITAIRE, M("0.10"));
  // 2 copies granted to him plus 4 from the tariff make 6; 4 are used, so 2 remain. Consumption is
  // 4 free plus 2 paid, again 6.
  EXPECT_EQ((QList<int>{c.GRATUITES, c.GRATUITTARIF, c.GRATUITTOTAL, c.GRATUITCONSO, c.GRATUITRESTANT,
                        c.PAYANTCONSO, c.CONSOMMES}),
            (QList<int>{2, 4, 6, 4, 2, 2, 6}));
  // Compared with the function's own result, not a literal, so the check holds whatever balance
  // the sample wallet has.
  EXPECT_EQ(c.PayantRestant, TPhotocopieurIndiv::PayantRestant(p.SoldeCloture, M("0.10")));
  EXPECT_EQ(p.SoldeNegatif, p.SoldeCloture.sign() < 0);
}

TEST_F(PhotocopieurIndivTest, WithoutTariffTheWalletSaysWhetherTheServiceIsUsed) {
  // MARTIN Léa's regime has no photocopier tariff.
  TPhotocopieurIndiv vide = photocopieur(0);
  vide.Charger(Ecole::Individu::MartinLea);
  EXPECT_FALSE(vide.Utilise);
  EXPECT_TRUE(vide.Compteurs.isEmpty());
  // A wallet with payments and consumption (3.00 paid, 5.00 used: -2.00).
  TPhotocopieurIndiv paye = photocopieur(Ecole::Soldes::PhotocopieLambert);
  paye.Charger(Ecole::Individu::MartinLea);
  EXPECT_TRUE(paye.Utilise);
  EXPECT_TRUE(paye.SoldeNegatif);
}

// A wallet missing on loading is looked up, not made; the save makes it only
// for flags other than those shown, and a wallet's flags left as loaded are
// not written again.
TEST_F(PhotocopieurIndivTest, AMissingWalletIsMadeOnlyWhenItsFlagsChange) {
  // The null is a witness: a save that wrote the flags would replace it with a number.
  exec(U("update PORTE_MONNAIE set RESPECT_REGIME = null where ID = 904"));
  TPhotocopieurIndiv p = photocopieur(FA::PhotocopieBlanc);
  // Both are captured by reference, so changing trouve later alters what the same object finds,
  // and faits counts how many times a wallet was asked to be made.
  int trouve = 0, faits = 0;
  p.TrouverIdPorteMonnaie = [&](int) { return trouve; };
  p.IdPorteMonnaie = [&](int) { return ++faits, FA::PhotocopieBlanc; };
  // Each call runs in its own committed transaction, so the queries that follow read what was
  // really stored.
  const auto enregistrer = [&] {
    WriteGuard g(sql);
    p.Enregistrer(g.transaction());
    g.commit();
  };
  p.Charger(FA::BlancHugo);
  EXPECT_EQ(p.IdPM, 0);
  enregistrer();
  EXPECT_EQ(faits, 0) << "nothing changed, no wallet made";
  EXPECT_TRUE(scalar(U("select RESPECT_REGIME from PORTE_MONNAIE where ID = 904")).isNull());
  // A flag that differs from the one loaded is what makes the save ask for a wallet.
  p.Prelevement = true;
  enregistrer();
  EXPECT_EQ(faits, 1);
  EXPECT_EQ(scalar(U("select PRELEVEMENT from PORTE_MONNAIE where ID = 904")).toInt(), 1);

  // Stored flags loaded and left as they were: the wallet is not rewritten.
  exec(U("update PORTE_MONNAIE set RESPECT_REGIME = null, PRELEVEMENT = 1 where ID = 904"));
  // From here the lookup succeeds, so Charger takes the flags from the row just reset and the save
  // finds nothing different.
  trouve = FA::PhotocopieBlanc;
  p.Charger(FA::BlancHugo);
  enregistrer();
  EXPECT_TRUE(scalar(U("select RESPECT_REGIME from PORTE_MONNAIE where ID = 904")).isNull());
}

TEST_F(PhotocopieurIndivTest, TheFreeCopiesAndFlagsAreSavedInTheCallersTransaction) {
  TPhotocopieurIndiv p = photocopieur(FA::PhotocopieBlanc);
  p.IdCompteur = [](int, int) { return FA::CompteurPhotocopie; };
  p.Charger(FA::BlancHugo);
  // The value changes but GratuitesModifiees does not, so the first save must skip the counter and
  // still write the payment flag.
  p.Compteurs[0].GRATUITES = 7;
  p.Prelevement = true;
  {
    // Not edited: the counter stays.
    WriteGuard g(sql);
    p.Enregistrer(g.transaction());
    g.commit();
  }
  EXPECT_EQ(scalar(U("select GRATUITES from PHOTOCOPIEUR_INDIV where ID = 900")).toInt(), 2);
  EXPECT_EQ(scalar(U("select PRELEVEMENT from PORTE_MONNAIE where ID = 904")).toInt(), 1);
  p.GratuitesModifiees = true;
  {
    // A rolled back validation keeps nothing.
    WriteGuard g(sql);
    // The guard leaves its scope without commit(), which rolls the write back.
    p.Enregistrer(g.transaction());
  }
  EXPECT_EQ(scalar(U("select GRATUITES from PHOTOCOPIEUR_INDIV where ID = 900")).toInt(), 2);
  {
    WriteGuard g(sql);
    // Nothing is set again on p before this second attempt: GratuitesModifiees has to survive a
    // save, since only the caller knows whether the commit follows.
    p.Enregistrer(g.transaction());
    g.commit();
  }
  EXPECT_EQ(scalar(U("select GRATUITES from PHOTOCOPIEUR_INDIV where ID = 900")).toInt(), 7);
}

TEST_F(PhotocopieurIndivTest, TheRepairMergesDuplicatesWithoutCountingThePassagesTwice) {
  doublon();
  EXPECT_EQ(compteurs(902), U("12240:10/1/0/0.00 12241:5/0/1/0.10"));
  EXPECT_EQ(TPhotocopieurIndiv::ReparerPhotocopieurIndiv(sql), 1);
  // The lowest ID is kept with 10 + 5 = 15 granted, 1 + 0 free used, 0 + 1 paid and 0.10. Moving
  // the second passage and also adding its counter's consumption would count it twice and give 2
  // paid copies.
  EXPECT_EQ(compteurs(902), U("12240:15/1/1/0.10"));
  EXPECT_EQ(liens(), U("12240>12240 12241>12240"));
  // Nothing left to merge; the other counters untouched.
  EXPECT_EQ(TPhotocopieurIndiv::ReparerPhotocopieurIndiv(sql), 0);
  EXPECT_EQ(compteurs(FA::BlancHugo), U("900:2/4/2/0.20"));
}

TEST_F(PhotocopieurIndivTest, ARepairThatFailsChangesNothing) {
  doublon();
  exec(U("create exception E_ECHEC_TEST 'suppression refusée'"));
  // The trigger refuses the deletion of the surplus counter, a step the merge cannot do without.
  // Whatever the repair had already moved or added must then be undone, so both strings below are
  // those of before the call.
  exec(U("create trigger T_ECHEC_TEST for PHOTOCOPIEUR_INDIV before delete as begin exception E_ECHEC_TEST; end"));
  EXPECT_THROW(TPhotocopieurIndiv::ReparerPhotocopieurIndiv(sql), Error);
  EXPECT_EQ(compteurs(902), U("12240:10/1/0/0.00 12241:5/0/1/0.10"));
  EXPECT_EQ(liens(), U("12240>12240 12241>12241"));
}

}  // namespace
