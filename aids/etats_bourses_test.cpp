// The scholarship reports' figures on the school's holders: the general
// list's rows, echelon totals and variables, and the per-row figures of the
// remises de principe and of the scholarships to process; none writes.
#include "aids/etats_bourses.h"
#include "app/data/cdm_test_support.h"
#include "finance/calcul_soldes.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/testing/school_bourses.h"
#include "platform/testing/school_paiement_bourses.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
namespace B = Ecole::Bourses::Boursier;
namespace I = Ecole::PaiementBourses::Individu;

// Fixture over the in-memory-visible school data of the two scholarship seeds. A test takes etat()
// before its calls and compares it afterwards, so a calculation that adds or removes a row, or
// takes a wallet id, fails the test.
class EtatsBoursesTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this return the
    // seeding would go on with a fixture that is not ready.
    if (HasFatalFailure()) return;
    Ecole::Bourses::Ajouter(*db);
    Ecole::PaiementBourses::Ajouter(*db);
    // With this setting the first test reads the report variable "echelon" as 1; the rate-filtered
    // test still reads 0.
    exec(U("update PARAM_BOURSES set ECHELON = 1"));
    creer();
  }
  // Gives wallets/scholarship holders/scholarships/generator as one text, for instance "3/8/5/12".
  // gen_id with a step of 0 reads the generator without advancing it, so the probe changes nothing
  // itself.
  QString etat() {
    // The wallets' generator too: an id taken for a wallet rolled back stays taken.
    return scalar(U("select (select count(*) from PORTE_MONNAIE) || '/' || (select count(*) from BOURSE_INDIV) || '/' "
                    "|| (select count(*) from BOURSES) || '/' || gen_id(PORTE_MONNAIE, 0) from rdb$database"))
        .toString();
  }
  // The pointer goes into e.Lignes, so take it after Calculer and Trier, which may move the rows.
  // It is null when no row matches, hence the ASSERT_NE before each use.
  static const TLigneBoursesGenerale* ligne(const TEtatBoursesGenerale& e, const char* nom, const char* prenom) {
    for (const TLigneBoursesGenerale& l : e.Lignes)
      if (l.Nom == U(nom) && l.Prenom == U(prenom)) return &l;
    return nullptr;
  }
  LocaleScope francais;
};

TEST_F(EtatsBoursesTest, GeneralListRowsTotalsAndVariables) {
  TEtatBoursesGenerale e;
  const QString avant = etat();
  // The empty second condition leaves echelons and rates unrestricted.
  e.Calculer(U("INDIVIDU.ID in (23000, 23001, 23002, 23005, 24000, 24004)"), QString());
  EXPECT_EQ(etat(), avant);
  e.Trier(0);
  QStringList noms;
  // Parts carries three kinds of value in one text: E2 for echelon 2, T2 for rate 2, a bare number
  // for a count of parts; it is empty for the two PAIE rows.
  for (const TLigneBoursesGenerale& l : e.Lignes) noms << l.Nom + U(" ") + l.Prenom + U(":") + l.Parts;
  // BOURSIER Traite is a holder with an other scholarship: once.
  EXPECT_EQ(noms, (QStringList{U("BOURSIER Echelon:E2"), U("BOURSIER Parts:3"), U("BOURSIER Taux:T2"),
                               U("BOURSIER Traite:4"), U("PAIE Especes:"), U("PAIE Iban:")}));
  const TLigneBoursesGenerale* parts = ligne(e, "BOURSIER", "Parts");
  ASSERT_NE(parts, nullptr);
  // The entry bonus recalled from the first quarter (1105) counts as an entry bonus.
  EXPECT_GT(parts->Entree, Money());
  EXPECT_EQ(parts->TauxRemise, 30);
  const TLigneBoursesGenerale* traite = ligne(e, "BOURSIER", "Traite");
  ASSERT_NE(traite, nullptr);
  EXPECT_EQ(traite->AutrePaye, Money::fromString(U("60.00")));
  const TLigneBoursesGenerale* echelon = ligne(e, "BOURSIER", "Echelon");
  ASSERT_NE(echelon, nullptr);
  EXPECT_TRUE(echelon->EchelonIsSup0);
  EXPECT_EQ(echelon->Echelon, 2);

  const QVariantMap v = e.Variables(U("Nom/Prénom"), U("Sélections\r\n"));
  EXPECT_EQ(v.value(U("echelon")).toInt(), 1);
  EXPECT_EQ(v.value(U("NbreParts")).toInt(), 7);  // 3 + 4
  // One row alone is at echelon 2, so the count is 1 and the total just below equals that row's
  // own national scholarship.
  EXPECT_EQ(v.value(U("NE2")).toInt(), 1);
  EXPECT_EQ(v.value(U("TotalE2")).value<Money>(), echelon->BourseNationale);
  // The merit count follows the amount: a holder at echelon 2 without merit money must leave it at
  // 0.
  EXPECT_EQ(v.value(U("NEM2")).toInt(), echelon->Merite > Money() ? 1 : 0);
  EXPECT_EQ(v.value(U("NE")).toInt(), 1);
  EXPECT_EQ(v.value(U("NE3")).toInt(), 0);
  EXPECT_EQ(v.value(U("Tri")).toString(), U("Tri : Nom/Prénom"));
  // The report's and the export's tables.
  TZylClientDataSet resultat, echelons;
  e.RemplirResultat(resultat);
  e.RemplirEchelons(echelons);
  EXPECT_EQ(resultat.RecordCount(), 6);
  // Read without moving the dataset: the filled table must stand on its first row, which after
  // Trier(0) is BOURSIER Echelon.
  EXPECT_EQ(resultat.FieldByName(U("PARTS")).AsString(), U("E2"));
  EXPECT_EQ(resultat.FieldByName(U("BourseNationale")).AsMoney(), echelon->BourseNationale);
  EXPECT_EQ(echelons.RecordCount(), 3);  // ids 1 to 3
  EXPECT_EQ(TEtatBoursesGenerale::Modele(true), U("Bourses\\TotalBourses.frf"));
  EXPECT_EQ(TEtatBoursesGenerale::Modele(false), U("Bourses\\Generale.frf"));
}

TEST_F(EtatsBoursesTest, EchelonAndRateListsRestrictBothParts) {
  TEtatBoursesGenerale e;
  e.Calculer(U("INDIVIDU.ID in (23000, 23001, 23002, 24000)"), U("BOURSE_INDIV.taux in (2)"));
  // Fatal on purpose, as the next line indexes row 0.
  ASSERT_EQ(e.Lignes.size(), 1);
  EXPECT_EQ(e.Lignes[0].Parts, U("T2"));
  EXPECT_FALSE(e.AvecEchelon);
  // PARAM_BOURSES.ECHELON is still 1 here; the variable is 0 because the rate condition leaves no
  // echelon row.
  EXPECT_EQ(e.Variables(QString(), QString()).value(U("echelon")).toInt(), 0);
}

TEST_F(EtatsBoursesTest, PerRowFiguresOfTheRemiseAndOfWhatIsToPay) {
  // One engine serves the three individuals in turn, as in a report, so figures left over from the
  // previous one would show.
  TCalculSoldes calcul;
  const QString avant = etat();
  const QVariantMap remise = VariablesRemisePrincipe(calcul, B::Parts);
  EXPECT_EQ(remise.value(U("RemisePerCent")).toInt(), 30);
  // Must run just before the individual without a regime: it leaves a non-empty base text that the
  // next call has to clear.
  EXPECT_EQ(VariablesRemisePrincipe(calcul, I::Iban).value(U("Base")).toString(), U("montant forfait"));
  // Neither amount (no regime, no meal): no base text, not the previous row's.
  exec(U("update INDIVIDU set REGIME = null where ID = ?"), {I::Especes});
  // The update touches none of the counted tables, so this equals the first reading, and the last
  // comparison covers every call.
  const QString sansRegime = etat();
  const QVariantMap aucune = VariablesRemisePrincipe(calcul, I::Especes);
  EXPECT_EQ(aucune.value(U("Base")).toString(), QString());
  EXPECT_EQ(aucune.value(U("RemiseValue")).value<Money>(), Money());
  const QVariantMap aTraiter = VariablesBoursesATraiter(calcul, I::Iban);
  EXPECT_EQ(aTraiter.value(U("Apayer")).value<Money>(), Money::fromString(U("100.00")));
  EXPECT_EQ(aTraiter.value(U("Deduit")).value<Money>(), Money());
  EXPECT_EQ(avant, sansRegime);
  EXPECT_EQ(etat(), avant);
}

}  // namespace
