// The aids on one individual's products, headless: the product choices,
// each edit's rule, the check and the save (one transaction, only the rows
// edited), against a recount of the wallet's and the lines' aids.
#include "aids/aides_produits.h"
#include "aids/aides_test_support.h"
#include "finance/frais_indiv.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/montants_saisis_cas.h"
#include <gtest/gtest.h>

namespace {

namespace A = Ecole::Aides;

class AidesProduitsTest : public AidesTest {
protected:
  // What this window may write: the aid rows, the product links and lines,
  // the wallets.
  QString etatProduits() {
    return lignes("AIDE_INDIV_PRODUIT", "ID || ':' || AIDE || ':' || coalesce(MONTANT, 'null') || ':' || "
                                        "coalesce(PM_FRAIS_DETAIL, 'null') || ':' || PORTE_MONNAIE || ':' || "
                                        "coalesce(DATE_ATTRIBUTION, 'null')") +
           U("\n") + lignes("PM_FRAIS_DETAIL", "ID || ':' || coalesce(FRAIS_LIEN, 'null') || ':' || coalesce(AIDES, 'null')") +
           U("\n") + lignes("FRAIS_LIEN", "ID || ':' || FRAIS || ':' || coalesce(MONTANT, 'null')") + U("\n") +
           lignes("PORTE_MONNAIE", "ID || ':' || coalesce(AIDES, 'null')");
  }
  // The row of that AIDE_INDIV_PRODUIT id (-1 when not shown).
  static int ligne(const TAidesProduitsIndividu& a, int id) {
    for (int i = 0; i < a.Lignes().size(); ++i)
      if (a.Lignes()[i].Id == id) return i;
    return -1;
  }
  static QStringList textes(const TAidesProduitsIndividu& a) {
    QStringList t;
    for (const TChoixProduit& c : a.ChoixProduits()) t << c.Texte;
    return t;
  }
  QString rangee(int id) {
    return scalar(U("select AIDE || ':' || coalesce(MONTANT, 'null') || ':' || coalesce(PM_FRAIS_DETAIL, 'null') || ':' "
                    "|| PORTE_MONNAIE from AIDE_INDIV_PRODUIT where ID = ?"),
                  {id})
        .toString();
  }
  // The wallet's AIDES and every line's AIDES against the sums of the aid rows.
  void attendreRecompte(int porteMonnaie) {
    const QString recompte =
        scalar(U("select coalesce(sum(MONTANT), 0) || '' from AIDE_INDIV_PRODUIT where PORTE_MONNAIE = ?"), {porteMonnaie})
            .toString();
    EXPECT_FALSE(recompte.isEmpty());
    EXPECT_EQ(scalar(U("select coalesce(AIDES, 0) || '' from PORTE_MONNAIE where ID = ?"), {porteMonnaie}).toString(),
              recompte);
    EXPECT_EQ(scalar(U("select count(*) from PM_FRAIS_DETAIL P where P.PORTE_MONNAIE = ? and coalesce(P.AIDES, 0) <> "
                       "(select coalesce(sum(MONTANT), 0) from AIDE_INDIV_PRODUIT A where A.PM_FRAIS_DETAIL = P.ID)"),
                     {porteMonnaie})
                  .toInt(),
              0);
  }
};

TEST_F(AidesProduitsTest, LoadingListsEveryYearAndWritesNothing) {
  const QString avant = etatProduits();
  TAidesProduitsIndividu a;
  a.ChargerIndividu(A::Paul);
  EXPECT_EQ(etatProduits(), avant);
  EXPECT_FALSE(a.Modifie());
  ASSERT_EQ(a.Lignes().size(), 3);
  const TLigneAideProduit& passee = a.Lignes()[ligne(a, A::PaulAide2023)];
  EXPECT_EQ(passee.Produit, U("Carte de self"));
  EXPECT_EQ(passee.FraisLien, A::PaulLienCarte);
  EXPECT_EQ(passee.Montant, M("7"));
  EXPECT_EQ(a.Lignes()[ligne(a, A::PaulAideNonVentilee)].Produit, U("<Non ventilé>"));
  EXPECT_EQ(a.Lignes()[ligne(a, A::PaulAideVoyage)].Designation, U("AIDE SORTIES"));
  EXPECT_EQ(a.Lignes()[ligne(a, A::PaulAideVoyage)].Produit, U("Voyage à Londres"));
}

// The four parts and their headers; the settled lines only with FRAISINACTIFS_USE = 1.
TEST_F(AidesProduitsTest, ProductChoicesInFourParts) {
  const QStringList individu = {U("<Non ventilé>"), U("--- Produits non soldés affectés à l'individu ----"),
                                U("Voyage à Londres - Solde = -120,00"),  // the division's trip, nothing on it
                                U("Voyage à Londres - Solde = -100,00")};
  const QStringList soldes = {U("--- Produits soldés affectés à l'individu ----"), U("Carte de self - Solde = 0,00")};
  const QStringList catalogue = {U("------ Ajouter un produit --------"), U("Carte de self - Montant = 5,00"),
                                 U("Voyage à Londres - Montant = 120,00"), U("Frais fixe prélèvement - Montant = 0,00")};
  for (const bool inactifs : {false, true}) {
    SCOPED_TRACE(inactifs);
    exec(U("update PARAMETRES_GENERAUX set FRAISINACTIFS_USE = ?"), {inactifs ? 1 : 0});
    TAidesProduitsIndividu a;
    a.ChargerIndividu(A::Paul);
    const QStringList attendus = individu + (inactifs ? soldes : QStringList()) + catalogue;
    EXPECT_EQ(textes(a), attendus);
    EXPECT_EQ(a.NombreChoixIndividu(), individu.size() + (inactifs ? soldes.size() : 0));
    EXPECT_EQ(a.ChoixProduits()[a.IndexChoixLigne(ligne(a, A::PaulAideVoyage))].Texte, individu[3]);
  }
  // The headers follow every line of the individual, inactive ones too;
  // only active lines are offered under them.
  struct CasInactifs {
    const char* nom;
    const char* lignesInactives;  // PM_FRAIS_DETAIL ids made inactive
    QStringList attendus;         // with FRAISINACTIFS_USE = 1, before the catalogue
  };
  const CasInactifs inactifs[] = {
      {"the settled self card inactive: its header alone", "640001",
       {U("<Non ventilé>"), U("--- Produits non soldés affectés à l'individu ----"),
        U("Voyage à Londres - Solde = -120,00"), U("Voyage à Londres - Solde = -100,00"),
        U("--- Produits soldés affectés à l'individu ----")}},
      {"the trip and the self card inactive", "640000, 640001",
       {U("<Non ventilé>"), U("--- Produits non soldés affectés à l'individu ----"),
        U("Voyage à Londres - Solde = -120,00"), U("--- Produits soldés affectés à l'individu ----")}},
  };
  exec(U("update PARAMETRES_GENERAUX set FRAISINACTIFS_USE = 1"));
  for (const CasInactifs& c : inactifs) {
    SCOPED_TRACE(c.nom);
    exec(U("update PM_FRAIS_DETAIL set ACTIF = case when ID in (%1) then 0 else 1 end where PORTE_MONNAIE = ?")
             .arg(QLatin1String(c.lignesInactives)),
         {A::PaulProduits});
    TAidesProduitsIndividu a;
    a.ChargerIndividu(A::Paul);
    EXPECT_EQ(textes(a), c.attendus + catalogue);
  }
  // Nobody's lines, an empty catalogue: "<Non ventilé>" alone.
  exec(U("delete from FRAIS_LIEN"));
  exec(U("delete from FRAIS"));
  TAidesProduitsIndividu a;
  a.ChargerIndividu(A::Paul);
  EXPECT_EQ(textes(a), QStringList{U("<Non ventilé>")});
}

// A new aid given to a catalogue fee of 12.50 with no amount: the amount
// due is taken and, saved, a product of 12.50 is made on the wallet with
// the aid on its line; the totals of the products page agree.
TEST_F(AidesProduitsTest, ANewAidOnACatalogueFeeMakesTheProduct) {
  exec(U("insert into FRAIS (ID, DESIGNATION, MONTANT, DEDUCTION_BOURSE) values (640000, 'Sortie théâtre', 12.50, 0)"));
  TAidesProduitsIndividu a;
  a.ChargerIndividu(A::Paul);
  const int n = a.Lignes().size();
  ASSERT_EQ(a.ChoisirDesignation(n, A::Montant), n);
  EXPECT_EQ(DateToStrVide(a.Lignes()[n].Date), DateToStrVide(DateTime::today()));
  ASSERT_EQ(a.ChoisirProduit(n, a.IndexChoixFrais(640000)), n);
  EXPECT_EQ(a.Lignes()[n].Montant, M("12.50"));
  EXPECT_EQ(a.Lignes()[n].Solde, M("-12.50"));
  EXPECT_EQ(a.Lignes()[n].Produit, U("Sortie théâtre"));
  // Another row on the trip: its amount due (100.00) is proposed.
  ASSERT_EQ(a.ChoisirDesignation(n + 1, A::Montant), n + 1);
  ASSERT_EQ(a.ChoisirProduit(n + 1, a.IndexChoixLien(A::PaulLienVoyage)), n + 1);
  EXPECT_EQ(a.Lignes()[n + 1].Montant, M("100"));
  a.SaisirMontant(n + 1, U("12,50"));
  ASSERT_TRUE(a.Enregistrer());
  EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(U("\n")).toStdString();

  const QVariant lien = scalar(U("select ID from FRAIS_LIEN where REGROUPEMENT = 5 and VALEUR = ? and FRAIS = 640000 "
                                 "and MONTANT = 12.50"),
                               {A::Paul});
  ASSERT_TRUE(lien.isValid());
  EXPECT_EQ(scalar(U("select count(*) from AIDE_INDIV_PRODUIT A join PM_FRAIS_DETAIL P on P.ID = A.PM_FRAIS_DETAIL "
                     "where P.FRAIS_LIEN = ? and P.PORTE_MONNAIE = ? and A.MONTANT = 12.50 and A.AIDE = ?"),
                   {lien, A::PaulProduits, A::Montant})
                .toInt(),
            1);
  EXPECT_EQ(scalar(U("select AIDES || '' from PM_FRAIS_DETAIL where ID = ?"), {A::PaulLigneVoyage}).toString(), U("32.50"));
  attendreRecompte(A::PaulProduits);
  attendreRecompte(A::PaulProduits2023);
  // The products page's totals: its lines' aids and the unassigned ones make the recount.
  TCatalogueFrais catalogue;
  TZylClientDataSet frais;
  BindToGlobalConnection(frais);
  frais.OpenSQL(U("select * from FRAIS"));
  catalogue.Charger(frais);
  TFraisIndiv page(catalogue);
  page.Charger(A::Paul);
  EXPECT_EQ(page.TotalAides() + page.AidesNonAffectees(),
            Money::fromString(scalar(U("select sum(MONTANT) || '' from AIDE_INDIV_PRODUIT where PORTE_MONNAIE = ?"),
                                     {A::PaulProduits})
                                  .toString()));
  EXPECT_EQ(page.AidesNonAffectees(), M("10"));
  EXPECT_FALSE(a.Modifie());
  EXPECT_EQ(a.Lignes().size(), n + 2);
}

// A save writes only the rows edited: the 2023 aid stays on the 2023
// wallet and line (writing every row moved it onto this year's wallet).
TEST_F(AidesProduitsTest, UnchangedRowsKeepTheirWalletAndLine) {
  const QString passee = rangee(A::PaulAide2023);
  const QString voyage = rangee(A::PaulAideVoyage);
  TAidesProduitsIndividu a;
  a.ChargerIndividu(A::Paul);
  a.SaisirMontant(ligne(a, A::PaulAideNonVentilee), U("11"));
  ASSERT_TRUE(a.Enregistrer());
  EXPECT_EQ(rangee(A::PaulAide2023), passee);
  EXPECT_EQ(rangee(A::PaulAideVoyage), voyage);
  EXPECT_EQ(rangee(A::PaulAideNonVentilee), U("640000:11.00:null:640000"));
  EXPECT_EQ(scalar(U("select AIDES || '' from PORTE_MONNAIE where ID = ?"), {A::PaulProduits2023}).toString(), U("7.00"));
  attendreRecompte(A::PaulProduits);
  attendreRecompte(A::PaulProduits2023);
}

// An aid of a past year whose amount is edited stays on that year's wallet
// and line, which take the change; this year's wallet and lines are left as
// they were (the save moved it onto this year's wallet, to the line of the
// same product there).
TEST_F(AidesProduitsTest, AnEditedAidOfAPastYearStaysOnItsWallet) {
  const QString aidesPorteMonnaie = U("select coalesce(AIDES, 0) || '' from PORTE_MONNAIE where ID = ?");
  const QString cetteAnnee = scalar(aidesPorteMonnaie, {A::PaulProduits}).toString();
  const auto lignesProduits = [&] {
    return lignes("PM_FRAIS_DETAIL", "ID || ':' || coalesce(FRAIS_LIEN, 'null') || ':' || PORTE_MONNAIE");
  };
  const QString produitsAvant = lignesProduits();
  ASSERT_EQ(rangee(A::PaulAide2023), U("640000:7.00:640002:640001"));
  TAidesProduitsIndividu a;
  a.ChargerIndividu(A::Paul);
  a.SaisirMontant(ligne(a, A::PaulAide2023), U("8"));
  ASSERT_TRUE(a.Enregistrer());
  EXPECT_EQ(rangee(A::PaulAide2023), U("640000:8.00:640002:640001"));
  EXPECT_EQ(scalar(aidesPorteMonnaie, {A::PaulProduits2023}).toString(), U("8.00"));
  EXPECT_EQ(scalar(aidesPorteMonnaie, {A::PaulProduits}).toString(), cetteAnnee);
  EXPECT_EQ(lignesProduits(), produitsAvant);
  attendreRecompte(A::PaulProduits);
  attendreRecompte(A::PaulProduits2023);
}

// One transaction: a row the server refuses leaves the deletion, the new
// product, its line and the other rows unwritten, and the rows as typed.
TEST_F(AidesProduitsTest, ARefusedRowWritesNothing) {
  exec(U("create exception AIDE_REFUSEE 'aide refusée'"));
  exec(U("create trigger AIDE_PRODUIT_REFUS for AIDE_INDIV_PRODUIT active before insert or update position 0 as "
         "begin if (new.MONTANT = 66.66) then exception AIDE_REFUSEE; end"));
  const QString avant = etatProduits();
  TAidesProduitsIndividu a;
  a.ChargerIndividu(A::Paul);
  // The unassigned aid given to the trip (its stored row deleted), a new
  // aid on a new self card, then the refused row.
  const int nonVentilee = ligne(a, A::PaulAideNonVentilee);
  ASSERT_EQ(a.ChoisirProduit(nonVentilee, a.IndexChoixLien(A::PaulLienVoyage)), nonVentilee);
  const int n = a.Lignes().size();
  a.ChoisirDesignation(n, A::Montant);
  a.ChoisirProduit(n, a.IndexChoixFrais(1));
  a.ChoisirDesignation(n + 1, A::Montant);
  a.ChoisirProduit(n + 1, 0);
  a.SaisirMontant(n + 1, U("66,66"));
  EXPECT_FALSE(a.Enregistrer());
  EXPECT_TRUE(ui.lastText().startsWith(U("Les aides n'ont pas été enregistrées : ")) && ui.lastText().contains(U("aide refusée")))
      << ui.lastText().toStdString();
  EXPECT_EQ(etatProduits(), avant);
  EXPECT_TRUE(a.Modifie());
  ASSERT_EQ(a.Lignes().size(), n + 2);
  EXPECT_EQ(a.Lignes()[nonVentilee].Id, 0);
  EXPECT_EQ(a.Lignes()[n].Id, 0);
  EXPECT_EQ(a.Lignes()[n + 1].Montant, M("66.66"));
  // An individual without products wallet: the refused save makes none.
  TAidesProduitsIndividu b;
  b.ChargerIndividu(A::Bruno);
  b.ChoisirDesignation(0, A::AideProduits);
  b.ChoisirProduit(0, b.IndexChoixFrais(1));
  b.ChoisirDesignation(1, A::AideProduits);
  b.ChoisirProduit(1, 0);
  b.SaisirMontant(1, U("66,66"));
  EXPECT_FALSE(b.Enregistrer());
  EXPECT_EQ(etatProduits(), avant);
  EXPECT_EQ(scalar(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 2"), {A::Bruno}).toInt(), 0);
  // Mended, the same rows are saved.
  a.SaisirMontant(n + 1, U("6,66"));
  ASSERT_TRUE(a.Enregistrer());
  EXPECT_EQ(scalar(U("select count(*) from AIDE_INDIV_PRODUIT where ID = ?"), {A::PaulAideNonVentilee}).toInt(), 0);
  EXPECT_EQ(scalar(U("select count(*) from AIDE_INDIV_PRODUIT where INDIVIDU = ?"), {A::Paul}).toInt(), 5);
  attendreRecompte(A::PaulProduits);
}

// Reassigning an unassigned saved aid replaces its stored row by a new one
// (same aid, amount and date) on the product line; a stored row gone
// meanwhile is reported and the reassignment abandoned.
TEST_F(AidesProduitsTest, ReassigningAnUnassignedAid) {
  TAidesProduitsIndividu a;
  a.ChargerIndividu(A::Paul);
  const int i = ligne(a, A::PaulAideNonVentilee);
  ASSERT_EQ(a.ChoisirProduit(i, a.IndexChoixLien(A::PaulLienVoyage)), i);
  EXPECT_EQ(a.Lignes()[i].Id, 0);
  EXPECT_EQ(a.Lignes()[i].Montant, M("10"));  // the amount typed is kept
  EXPECT_EQ(a.Lignes()[i].Solde, M("-100"));
  ASSERT_TRUE(a.Enregistrer());
  EXPECT_EQ(scalar(U("select count(*) from AIDE_INDIV_PRODUIT where ID = ?"), {A::PaulAideNonVentilee}).toInt(), 0);
  EXPECT_EQ(scalar(U("select AIDE || ':' || MONTANT || ':' || PM_FRAIS_DETAIL || ':' || cast(DATE_ATTRIBUTION as date) "
                     "from AIDE_INDIV_PRODUIT where INDIVIDU = ? and ID > 640002"),
                   {A::Paul})
                .toString(),
            U("640000:10.00:640000:2024-12-02"));
  attendreRecompte(A::PaulProduits);

  // Another workstation deleted the unassigned aid of Chloé meanwhile.
  a.ChargerIndividu(A::Chloe);
  exec(U("delete from AIDE_INDIV_PRODUIT where ID = 15000"));
  EXPECT_THROW(
      {
        try {
          a.ChoisirProduit(0, a.IndexChoixFrais(1));
        } catch (const std::exception& e) {
          EXPECT_EQ(QString::fromUtf8(e.what()), U("Il y a une erreur dans la réaffectation de l'aide, veuillez la "
                                                   "supprimer et affecter l'aide à un produit"));
          throw;
        }
      },
      std::exception);
  EXPECT_EQ(a.Lignes()[0].Id, 15000);
  EXPECT_FALSE(a.Modifie());
}

// A saved row keeps its designation and its product: the question, No
// leaves the row, Yes takes the free row after the last.
TEST_F(AidesProduitsTest, ASavedRowAsksToAddANewAid) {
  const QString question = U("Il n'est pas possible de modifier la désignation et l'affectation de l'aide (sauf pour les "
                             "aides non ventilées). Vous devez la supprimer et la recréer.\r\rVoulez vous ajouter une "
                             "nouvelle aide ?");
  TAidesProduitsIndividu a;
  a.ChargerIndividu(A::Paul);
  const int voyage = ligne(a, A::PaulAideVoyage);
  ui.answers = {MsgButton::Non};
  EXPECT_EQ(a.ChoisirDesignation(voyage, A::Montant), -1);
  EXPECT_EQ(ui.lastText(), question);
  EXPECT_EQ(a.Lignes()[voyage].Designation, U("AIDE SORTIES"));
  ui.answers = {MsgButton::Non};
  EXPECT_EQ(a.ChoisirProduit(voyage, 0), -1);
  EXPECT_EQ(a.Lignes()[voyage].Produit, U("Voyage à Londres"));
  EXPECT_FALSE(a.Modifie());
  ui.answers = {MsgButton::Oui};
  EXPECT_EQ(a.ChoisirProduit(voyage, 0), 3);
  EXPECT_EQ(a.Lignes()[3].Produit, U("<Non ventilé>"));
  EXPECT_EQ(a.Lignes()[voyage].Produit, U("Voyage à Londres"));
  // A catalogue fee whose amount differs from the row's: asked, No keeps the typed amount.
  a.ChoisirDesignation(3, A::Montant);
  a.SaisirMontant(3, U("12,50"));
  ui.answers = {MsgButton::Non};
  a.ChoisirProduit(3, a.IndexChoixFrais(1));
  EXPECT_EQ(ui.lastText(), U("Le montant du pour ce produit est différent du montant indiqué. Voulez vous prendre en "
                             "compte le montant du ?"));
  EXPECT_EQ(a.Lignes()[3].Montant, M("12.50"));
  EXPECT_EQ(a.Lignes()[3].Solde, M("-5"));
  // A header clears the product.
  a.ChoisirProduit(3, 1);
  EXPECT_TRUE(a.Lignes()[3].Produit.isEmpty());
}

// The check: an empty amount asks (No refuses, Yes accepts the row as it
// is), a row without product is refused; rows without designation skipped.
TEST_F(AidesProduitsTest, TheCheckBeforeSaving) {
  TAidesProduitsIndividu a;
  a.ChargerIndividu(A::Bruno);
  a.ChoisirDesignation(0, A::Montant);
  a.SaisirDate(1, DateTime::today());  // no designation: skipped
  ui.answers = {MsgButton::Non};
  EXPECT_FALSE(a.Enregistrer());
  EXPECT_EQ(ui.lastText(), U("Le montant de l'aide AIDE MONTANT est nulle, confirmez vous tout de même cette aide ?"));
  a.SaisirMontant(0, U("4"));
  EXPECT_FALSE(a.Enregistrer());
  EXPECT_EQ(ui.lastText(), U("Produit non renseigné"));
  EXPECT_EQ(scalar(U("select count(*) from AIDE_INDIV_PRODUIT where INDIVIDU = ?"), {A::Bruno}).toInt(), 0);
  a.ChoisirProduit(0, 0);
  ASSERT_TRUE(a.Enregistrer());
  EXPECT_EQ(scalar(U("select MONTANT || ':' || coalesce(PM_FRAIS_DETAIL, 'null') from AIDE_INDIV_PRODUIT where "
                     "INDIVIDU = ?"),
                   {A::Bruno})
                .toString(),
            U("4.00:null"));
  // Delete on the saved row: gone at the next save.
  a.Supprimer(0);
  EXPECT_TRUE(a.Modifie());
  ASSERT_TRUE(a.Enregistrer());
  EXPECT_EQ(scalar(U("select count(*) from AIDE_INDIV_PRODUIT where INDIVIDU = ?"), {A::Bruno}).toInt(), 0);
  attendreRecompte(scalar(U("select ID from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 2"), {A::Bruno}).toInt());
}

// An amount typed is taken to the cent by the installation's rule, as
// every money editor does; the stored amount is the one shown.
TEST_F(AidesProduitsTest, TypedAmountsAreRoundedToTheCentOnEntry) {
  for (const bool vrai : {false, true}) {
    RegleArrondiPour regle(vrai);
    for (const MontantSaisiCas& c : MontantsSaisis) {
      SCOPED_TRACE(QString::fromLatin1(c.texte).toStdString() + (vrai ? " nearest" : " below"));
      TAidesProduitsIndividu a;
      a.ChargerIndividu(A::Paul);
      a.SaisirMontant(ligne(a, A::PaulAideNonVentilee), QString::fromUtf8(c.texte));
      EXPECT_EQ(a.Lignes()[ligne(a, A::PaulAideNonVentilee)].Montant, MontantAttendu(c, vrai));
    }
  }
  RegleArrondiPour regle(true);
  TAidesProduitsIndividu a;
  a.ChargerIndividu(A::Paul);
  a.SaisirMontant(ligne(a, A::PaulAideNonVentilee), U("5,015"));
  ASSERT_TRUE(a.Enregistrer());
  EXPECT_EQ(rangee(A::PaulAideNonVentilee), U("640000:5.02:null:640000"));
}

// A saved row another workstation deleted meanwhile, edited here: the save
// writes it again under a new id, in the save's one transaction (a refused
// row of the same save leaves it unwritten).
TEST_F(AidesProduitsTest, ARowDeletedElsewhereIsWrittenAgain) {
  exec(U("create exception AIDE_REFUSEE 'aide refusée'"));
  exec(U("create trigger AIDE_PRODUIT_REFUS for AIDE_INDIV_PRODUIT active before insert or update position 0 as "
         "begin if (new.MONTANT = 66.66) then exception AIDE_REFUSEE; end"));
  TAidesProduitsIndividu a;
  a.ChargerIndividu(A::Paul);
  const int i = ligne(a, A::PaulAideNonVentilee);
  // The test's own connection is the other workstation.
  exec(U("delete from AIDE_INDIV_PRODUIT where ID = ?"), {A::PaulAideNonVentilee});
  a.SaisirMontant(i, U("11"));
  a.SaisirMontant(ligne(a, A::PaulAideVoyage), U("66,66"));
  const QString avant = etatProduits();
  EXPECT_FALSE(a.Enregistrer());
  EXPECT_EQ(etatProduits(), avant);
  a.SaisirMontant(ligne(a, A::PaulAideVoyage), U("20"));
  ASSERT_TRUE(a.Enregistrer());
  EXPECT_EQ(scalar(U("select list(AIDE || ':' || MONTANT || ':' || coalesce(PM_FRAIS_DETAIL, 'null') || ':' || "
                     "PORTE_MONNAIE || ':' || cast(DATE_ATTRIBUTION as date), ' ') from AIDE_INDIV_PRODUIT "
                     "where INDIVIDU = ? and ID > ?"),
                   {A::Paul, A::PaulAideVoyage})
                .toString(),
            U("640000:11.00:null:640000:2024-12-02"));
  EXPECT_EQ(scalar(U("select count(*) from AIDE_INDIV_PRODUIT where INDIVIDU = ?"), {A::Paul}).toInt(), 3);
  attendreRecompte(A::PaulProduits);
}

// The rows are the grid's: Delete empties a row where it stands (the rows
// below stay, the window is modified), "Oui" to the question of a saved row
// takes the first row whose date is empty, and an edit on an empty row
// below the first free one lands on that row.
TEST_F(AidesProduitsTest, RowsStayWhereTheGridShowsThem) {
  TAidesProduitsIndividu a;
  a.ChargerIndividu(A::Paul);
  const int nonVentilee = ligne(a, A::PaulAideNonVentilee);
  const int voyage = ligne(a, A::PaulAideVoyage);
  ASSERT_LT(nonVentilee, voyage);
  a.Supprimer(nonVentilee);
  EXPECT_TRUE(a.Modifie());
  EXPECT_TRUE(a.Lignes()[nonVentilee].Vide());
  EXPECT_EQ(a.Lignes()[nonVentilee].Id, 0);
  EXPECT_EQ(ligne(a, A::PaulAideVoyage), voyage) << "the rows below stay";
  ui.answers = {MsgButton::Oui};
  EXPECT_EQ(a.ChoisirDesignation(voyage, A::Montant), nonVentilee) << "the first row with an empty date";
  EXPECT_EQ(a.Lignes()[nonVentilee].Designation, U("AIDE MONTANT"));
  EXPECT_EQ(a.Lignes()[voyage].Designation, U("AIDE SORTIES"));
  // No row with an empty date left: one after the last.
  ui.answers = {MsgButton::Oui};
  EXPECT_EQ(a.ChoisirProduit(voyage, 0), 3);
  // Typed far below: rows 4 to 6 stay empty, 7 holds the amount and the date.
  a.SaisirMontant(7, U("4"));
  a.SaisirDate(7, DateTime::fromQDate(QDate(2024, 12, 10)));
  ASSERT_EQ(a.Lignes().size(), 8);
  for (int r = 4; r < 7; ++r) EXPECT_TRUE(a.Lignes()[r].Vide()) << r;
  EXPECT_EQ(a.Lignes()[7].Montant, M("4"));
  EXPECT_EQ(a.ChoisirDesignation(9, A::AideSorties), 9);
  EXPECT_EQ(a.Lignes()[9].Designation, U("AIDE SORTIES"));
  // Delete on a row never written marks the window modified too.
  TAidesProduitsIndividu b;
  b.ChargerIndividu(A::Paul);
  b.Supprimer(8);
  EXPECT_TRUE(b.Modifie());
  // Saved: the emptied row's aid is deleted, the typed rows written.
  a.ChoisirProduit(nonVentilee, 0);
  a.SaisirMontant(nonVentilee, U("2"));
  EXPECT_EQ(a.ChoisirDesignation(3, A::AideSorties), 3);
  a.SaisirMontant(3, U("3"));
  a.ChoisirDesignation(7, A::Montant);
  a.ChoisirProduit(7, 0);
  a.ChoisirProduit(9, 0);
  a.SaisirMontant(9, U("9"));
  ASSERT_TRUE(a.Enregistrer());
  EXPECT_EQ(scalar(U("select count(*) from AIDE_INDIV_PRODUIT where ID = ?"), {A::PaulAideNonVentilee}).toInt(), 0);
  EXPECT_EQ(scalar(U("select list(AIDE || ':' || MONTANT, ' ') from (select * from AIDE_INDIV_PRODUIT where "
                     "INDIVIDU = ? and ID > ? order by ID)"),
                   {A::Paul, A::PaulAideVoyage})
                .toString(),
            U("15000:2.00 640001:3.00 15000:4.00 640001:9.00"));
  attendreRecompte(A::PaulProduits);
}

}  // namespace
