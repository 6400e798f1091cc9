// An individual's products (the file's products page) on copies of the
// school: what a load shows, and what a save leaves in FRAIS_LIEN,
// PM_FRAIS_DETAIL and AIDE_INDIV_PRODUIT.
#include "app/data/cdm_test_support.h"
#include "finance/cdm_monnaie.h"
#include "finance/frais_indiv.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
using namespace Ecole;
namespace F = Ecole::FinanceAcces;

// Amounts are given as text, so that 42.50 is exact and passes through no floating-point value.
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

constexpr int CarteSelf = 1;  // FRAIS 5,00
constexpr int Voyage = 2;     // FRAIS 120,00
// With no amount in the catalogue, an own row for this product needs one typed: the tests use it
// both to enter an amount and to provoke the refusal at the save.
constexpr int FraisFixe = 3;  // FRAIS 0

// Loads the catalogue once per test. Each TFraisIndiv keeps a reference to it, which is why it is
// a member of the fixture and not a local of SetUp.
class FraisIndivTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
    TZylClientDataSet frais;
    BindToGlobalConnection(frais);
    frais.OpenSQL(U("select * from FRAIS order by designation"));
    catalogue.Charger(frais);
  }
  // GRIS Malo without his products wallet: the first save makes it.
  void sansPorteMonnaieProduits() {
    exec(U("delete from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 2"), {F::GrisMalo});
  }
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  QString texte(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toString(); }
  // The database itself turns the value into text, so that no decimal is lost on the way. The
  // query is nested as a scalar in a select on RDB$DATABASE, Firebird's one-row table, and must
  // therefore return a single value.
  Money montant(const QString& sql, const QVariantList& p = {}) {
    return Money::fromString(scalar(U("select cast((") + sql + U(") as varchar(30)) from RDB$DATABASE"), p).toString());
  }
  TCatalogueFrais catalogue;
};

TEST_F(FraisIndivTest, LoadShowsEveryOriginWithItsLineAndTotalsOverActiveRows) {
  exec(U("update PM_FRAIS_DETAIL set PAYE = 30, AIDES = 0 where ID = 902"));
  exec(U("update PM_FRAIS_DETAIL set PAYE = 20, AIDES = 10 where ID = 900"));
  exec(U("update PM_FRAIS_DETAIL set PAYE = 15, AIDES = 2 where ID = 903"));
  const Money du = montant(U("select MONTANT_REEL from FRAIS_LIEN where ID = ?"), {F::ProduitPropre});
  TFraisIndiv f(catalogue);
  f.Charger(F::BlancHugo);
  EXPECT_EQ(f.PorteMonnaie(), F::ProduitsBlanc);
  ASSERT_EQ(f.PremiereLignePropre(), 2);
  struct Attendu {
    const char* designation;
    const char* origine;
    bool actif;
    Money montant, paye, aides;
    int flid, pmfid;
  };
  // Expected order: division, regime, own. The same product appears twice because a row stands for
  // a link, not for a product.
  const Attendu attendus[] = {
      {"Voyage à Londres", "Division", true, M("120"), M("30"), Money(), 1, 902},
      {"Carte de self", "Régime", false, M("5"), Money(), Money(), F::ProduitRegime, 901},
      {"Voyage à Londres", "", true, du, M("20"), M("10"), F::ProduitPropre, 900},
  };
  for (int i = 0; i < 3; ++i) {
    const TLigneFraisIndiv& l = f.Ligne(i);
    const Attendu& a = attendus[i];
    EXPECT_EQ(l.Designation, U(a.designation)) << i;
    EXPECT_EQ(l.OrigineTexte(), U(a.origine)) << i;
    EXPECT_EQ(l.Actif, a.actif) << i;
    EXPECT_EQ(l.Montant, a.montant) << i;
    EXPECT_EQ(l.Paye, a.paye) << i;
    EXPECT_EQ(l.Aides, a.aides) << i;
    EXPECT_EQ(l.Solde(), a.paye - a.montant + a.aides) << i;
    EXPECT_EQ(l.FLID, a.flid) << i;
    EXPECT_EQ(l.PMFID, a.pmfid) << i;
  }
  EXPECT_TRUE(f.Ligne(3).Vide());
  EXPECT_EQ(f.NbLignes(), TFraisIndiv::LignesMinimum);
  // The regime's product is off for him: out of the totals.
  EXPECT_EQ(f.TotalMontant(), M("120") + du);
  EXPECT_EQ(f.TotalPaye(), M("50"));
  EXPECT_EQ(f.TotalAides(), M("10"));
  EXPECT_EQ(f.TotalSolde(), M("50") - M("120") - du + M("10"));
  EXPECT_EQ(f.NonAffecte(), M("15"));
  EXPECT_EQ(f.AidesNonAffectees(), M("2"));
}

TEST_F(FraisIndivTest, ALineWithoutActifCountsAsActive) {
  exec(U("update PM_FRAIS_DETAIL set ACTIF = null where ID = 901"));
  TFraisIndiv f(catalogue);
  f.Charger(F::BlancHugo);
  EXPECT_TRUE(f.Ligne(1).Actif);
}

TEST_F(FraisIndivTest, AnInheritedProductSwitchedOffThenOnAndTheWalletCreatedOnTheWay) {
  sansPorteMonnaieProduits();
  const QString sesPorteMonnaie = U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 2");
  ASSERT_EQ(nombre(sesPorteMonnaie, {F::GrisMalo}), 0);
  TFraisIndiv f(catalogue);
  f.Charger(F::GrisMalo);
  ASSERT_EQ(f.PremiereLignePropre(), 1);
  ASSERT_EQ(f.Ligne(0).FLID, F::ProduitRegime);
  // An inherited amount cannot be changed: the row keeps its 5, and choosing another product there
  // is refused too.
  f.SetMontant(0, M("3"));
  EXPECT_EQ(f.Ligne(0).Montant, M("5"));
  EXPECT_FALSE(f.ChoisirProduit(0, Voyage, DateTime::today()));
  ASSERT_TRUE(f.SetActif(0, false));
  // Gestures stay in memory; the wallet appears only with the save.
  EXPECT_EQ(nombre(sesPorteMonnaie, {F::GrisMalo}), 0);
  f.Enregistrer();
  ASSERT_EQ(nombre(sesPorteMonnaie, {F::GrisMalo}), 1);
  const int pm = f.PorteMonnaie();
  // The new line has nothing paid and exists just to record that this individual has the product
  // switched off.
  EXPECT_EQ(nombre(U("select count(*) from PM_FRAIS_DETAIL where PORTE_MONNAIE = ? and FRAIS_LIEN = ? and PAYE = 0 "
                     "and ACTIF = 0"),
                   {pm, F::ProduitRegime}),
            1);
  // Loading again proves that the state comes from the database and not from the row in memory.
  f.Charger(F::GrisMalo);
  EXPECT_FALSE(f.Ligne(0).Actif);
  f.SetActif(0, true);
  f.Enregistrer();
  EXPECT_EQ(nombre(U("select ACTIF from PM_FRAIS_DETAIL where PORTE_MONNAIE = ? and FRAIS_LIEN = ?"),
                   {pm, F::ProduitRegime}),
            1);
  // REGROUPEMENT 5 with the individual as VALEUR marks an own link: switching an inherited product
  // must not create one.
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 5 and VALEUR = ?"), {F::GrisMalo}), 0);
}

// Another workstation makes the line of the regime's product (a payment on
// it) between the load and the save here (a trigger inserting it first in a
// transaction of its own): switching the product off switches that line off,
// the only one of the product.
TEST_F(FraisIndivTest, AProductSwitchedOffOnALineAnotherWorkstationMadeMeanwhile) {
  // GRIS Malo's products wallet of the year, without a line yet.
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE) "
         "select 5100, ?, 2, ANNEECOURANTE from PARAMETRES_GENERAUX"),
       {F::GrisMalo});
  TFraisIndiv f(catalogue);
  f.Charger(F::GrisMalo);
  const int pm = f.PorteMonnaie();
  ASSERT_EQ(pm, 5100);
  ASSERT_EQ(f.Ligne(0).FLID, F::ProduitRegime);
  ASSERT_EQ(f.Ligne(0).PMFID, 0);
  exec(U("create trigger AUTRE_POSTE for PM_FRAIS_DETAIL active before insert position 10 as "
         "begin "
         "  if (new.FRAIS_LIEN = %1 and rdb$get_context('USER_TRANSACTION', 'AUTRE_POSTE') is null) then "
         "    in autonomous transaction do "
         "    begin "
         "      rdb$set_context('USER_TRANSACTION', 'AUTRE_POSTE', '1'); "
         "      insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF) values (5000, new.PORTE_MONNAIE, %1, 1); "
         "    end "
         "end")
           .arg(F::ProduitRegime));
  ASSERT_TRUE(f.SetActif(0, false));
  f.Enregistrer();
  // The row must take over the id of the line already there.
  EXPECT_EQ(f.Ligne(0).PMFID, 5000);
  // The list checks number and state together: a second line would add another entry to 5000:0.
  EXPECT_EQ(texte(U("select list(ID || ':' || ACTIF) from PM_FRAIS_DETAIL where PORTE_MONNAIE = ? and FRAIS_LIEN = ?"),
                  {pm, F::ProduitRegime}),
            U("5000:0"));
}

TEST_F(FraisIndivTest, ANewOwnProductGetsItsLinkAndLine) {
  TFraisIndiv f(catalogue);
  f.Charger(F::GrisMalo);
  // Row 0 is the regime's product, so row 1 is the first empty own row.
  ASSERT_TRUE(f.ChoisirProduit(1, FraisFixe, DateTime::fromDate(2025, 2, 3)));
  EXPECT_TRUE(f.MontantModifiable(1));
  EXPECT_FALSE(f.SetMontant(1, M("-5")));
  EXPECT_EQ(f.Ligne(1).Montant, Money());
  f.SetMontant(1, M("42.50"));
  // Nothing is paid or aided yet: 0 - 42.50 + 0.
  EXPECT_EQ(f.Ligne(1).Solde(), -M("42.50"));
  f.Enregistrer();
  // The save writes the new link's id back into the row, without a reload.
  const int flid = f.Ligne(1).FLID;
  ASSERT_NE(flid, 0);
  EXPECT_EQ(montant(U("select MONTANT from FRAIS_LIEN where ID = ? and VALEUR = ? and FRAIS = ?"),
                    {flid, F::GrisMalo, FraisFixe}),
            M("42.50"));
  EXPECT_EQ(montant(U("select MONTANT_REEL from FRAIS_LIEN where ID = ?"), {flid}), M("42.50"));
  EXPECT_EQ(nombre(U("select ACTIF from PM_FRAIS_DETAIL where FRAIS_LIEN = ?"), {flid}), 1);
}

TEST_F(FraisIndivTest, AnotherProductOnASavedOwnRowReplacesItsLink) {
  TFraisIndiv f(catalogue);
  f.Charger(F::BlancHugo);
  ASSERT_TRUE(f.ChoisirProduit(2, CarteSelf, DateTime::fromDate(2025, 2, 3)));
  f.Enregistrer();
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = ?"), {F::ProduitPropre}), 0);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 5 and VALEUR = ? and FRAIS = ?"),
                   {F::BlancHugo, CarteSelf}),
            1);
  EXPECT_TRUE(scalar(U("select FRAIS_LIEN from PM_FRAIS_DETAIL where ID = 900")).isNull());
}

struct CasSuppression {
  const char* nom;
  bool supprimerAides;
};

class SuppressionPropre : public FraisIndivTest, public ::testing::WithParamInterface<CasSuppression> {};

// Runs once per choice about the aids. The link goes and the payment stays in both cases; only the
// aid row 900 depends on the parameter.
TEST_P(SuppressionPropre, TheLinkGoesItsPaidLineStaysUnassignedTheAidsAsChosen) {
  exec(U("update PM_FRAIS_DETAIL set PAYE = 20, AIDES = 10 where ID = 900"));
  TFraisIndiv f(catalogue);
  f.Charger(F::BlancHugo);
  const Money nonAffecte = f.NonAffecte();
  // Row 0 is the division's product and cannot be deleted from an individual's page.
  EXPECT_FALSE(f.Supprimer(0, true));
  ASSERT_TRUE(f.AidesAffectees(2));
  ASSERT_TRUE(f.Supprimer(2, GetParam().supprimerAides));
  // The aids to delete are only noted until the save, which carries the deletion out and empties
  // the list.
  EXPECT_EQ(f.AidesASupprimer().size(), GetParam().supprimerAides ? 1 : 0);
  f.Enregistrer();
  EXPECT_TRUE(f.AidesASupprimer().isEmpty());
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = ?"), {F::ProduitPropre}), 0);
  EXPECT_EQ(nombre(U("select count(*) from AIDE_INDIV_PRODUIT where ID = 900")), GetParam().supprimerAides ? 0 : 1);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID in (1, ?)"), {F::ProduitRegime}), 2);
  f.Charger(F::BlancHugo);
  // The 20 paid on the deleted product becomes unassigned. It is compared with the value before,
  // as the wallet may already hold other unassigned money.
  EXPECT_EQ(f.NonAffecte(), nonAffecte + M("20"));
}

INSTANTIATE_TEST_SUITE_P(Frais, SuppressionPropre,
                         ::testing::Values(CasSuppression{"AidsDeleted", true}, CasSuppression{"AidsKept", false}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(FraisIndivTest, ThirtyFiveOwnLinksAreAllShownAndKept) {
  for (int i = 0; i < 35; ++i)
    exec(U("insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, DATE_FRAIS, MONTANT, MONTANT_REEL) "
           "values (?, 5, ?, 3, '2024-10-01', ?, ?)"),
         {13600 + i, F::GrisMalo, 1 + i, 1 + i});
  TFraisIndiv f(catalogue);
  f.Charger(F::GrisMalo);
  ASSERT_EQ(f.NbLignes(), 37);  // the regime's, 35 own ones, one empty
  // Row 0 is inherited, so row 35 is the 35th own link: 13600 + 34. It lies beyond the 29 minimum
  // rows, and changing it shows that the save covers those rows as well.
  EXPECT_EQ(f.Ligne(35).FLID, 13634);
  f.SetMontant(35, M("99"));
  f.Enregistrer();
  // Still 35: the save has neither dropped nor doubled a link.
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 5 and VALEUR = ?"), {F::GrisMalo}), 35);
  EXPECT_EQ(montant(U("select MONTANT from FRAIS_LIEN where ID = 13634")), M("99"));
}

TEST_F(FraisIndivTest, AnOwnRowWithoutAmountStopsTheSaveAndTheHostRollsBack) {
  sansPorteMonnaieProduits();
  TFraisIndiv f(catalogue);
  f.Charger(F::GrisMalo);
  // On its own this change would make the save create a wallet, so the last check below shows that
  // nothing was written for it.
  f.SetActif(0, false);
  f.ChoisirProduit(1, FraisFixe, DateTime::fromDate(2025, 2, 3));
  TZylClientDataSet hote;
  BindToGlobalConnection(hote);
  try {
    hote.InWriteTransaction([&] {
      // Written before the products, as the host does with its own row, so that the exception
      // leaving the lambda has something to roll back.
      hote.ExecuteSQL(U("update INDIVIDU set NOM = 'CHANGE' where ID = ") + QString::number(F::GrisMalo));
      f.Enregistrer();
    });
    FAIL() << "saved without amount";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), U("Produit annexe Frais fixe prélèvement : montant non renseigné"));
  }
  EXPECT_EQ(nombre(U("select count(*) from INDIVIDU where NOM = 'CHANGE'")), 0);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 2"), {F::GrisMalo}), 0);
}

TEST_F(FraisIndivTest, ARefusedLineRollsTheWholeSaveBack) {
  // A line the database refuses: its wallet is gone meanwhile.
  TFraisIndiv f(catalogue);
  f.Charger(F::BlancHugo);
  f.SetActif(0, false);
  f.ChoisirProduit(3, CarteSelf, DateTime::fromDate(2025, 2, 3));
  exec(U("create exception TEST_REFUS 'refus'"));
  exec(U("create trigger TEST_REFUS_PMFD for PM_FRAIS_DETAIL before insert as begin exception TEST_REFUS; end"));
  EXPECT_THROW(f.Enregistrer(), std::exception);
  // The accepted update is undone as well, and the link of the new product is gone, leaving the
  // single own link loaded at the start.
  EXPECT_EQ(nombre(U("select ACTIF from PM_FRAIS_DETAIL where ID = 902")), 1);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 5 and VALEUR = ?"), {F::BlancHugo}), 1);
}

}  // namespace
