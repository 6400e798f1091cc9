// The wallet module's loading on the school: rows of the period made when
// missing, the regime's tariffs, the regime periods, the family quotient's
// figures, remittance orders, balances of other periods, fee and
// photocopier rows, and the transaction of the caller.
#include "finance/cdm_monnaie.h"
#include "aids/quotient/quotient_familial_periode.h"
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "finance/monnaie_test_support.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "platform/base/errors.h"
#include "platform/db/attachment.h"
#include "platform/testing/recording_user_interaction.h"
#include <gtest/gtest.h>

using namespace Ecole;

static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {
Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }
Money enMonnaie(const QVariant& v) { return v.canConvert<Money>() ? v.value<Money>() : Money::fromDouble(v.toDouble()); }

constexpr int RegimeEssai = 1100;  // a regime the cases give tariffs of their own
}  // namespace

class ChargementTest : public MonnaieTest {
protected:
  int lignes(int individu, const char* condition = "1 = 1") {
    return nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and ") + QString::fromLatin1(condition),
                  {individu});
  }
  // Amounts of BLANC Hugo's regime periods as another program wrote them,
  // past the database's own reckoning of them.
  void montants(const char* valeurs) {
    exec(U("execute block as begin rdb$set_context('USER_TRANSACTION', 'SANS_TRIGGERS', '1');"
           " update RECONSTATATION set %1 where ID = 900; end").arg(QString::fromLatin1(valeurs)));
  }
  QVariant colonne(int id, const char* nom) {
    return scalar(U("select %1 from PORTE_MONNAIE where ID = ?").arg(QString::fromLatin1(nom)), {id});
  }
};

// ---------------------------------------------------------------- rows made when missing

// GRIS Malo has no wallet at all: loading makes the flat-rate and ticket
// rows of the quarter and the products row of the year, each prepaid, and
// prices them by his regime (60.00 for 20 days and 30.00 for 10 days on the
// flat rate; tickets at 3.20 and 3.50).
TEST_F(ChargementTest, LoadingWithoutRowsMakesThemAndPricesByTheRegime) {
  TCDMMonnaie& m = creer();
  const int malo = FinanceAcces::GrisMalo;
  ASSERT_EQ(lignes(malo), 0);
  m.ChargerForfait(malo);
  m.ChargerTicket(malo);
  m.ChargerFrais(malo);
  EXPECT_EQ(lignes(malo), 3);
  EXPECT_EQ(m.IndividuCourant, malo);

  const TPorteMonnaieForfait& f = *m.PMForfait;
  EXPECT_TRUE(f.Existe);
  EXPECT_EQ(colonne(f.Id, "SOUS_SERVICE").toInt(), 1);
  EXPECT_EQ(colonne(f.Id, "TRIMESTRE").toInt(), Trimestre);
  EXPECT_EQ(colonne(f.Id, "PREPAIEMENT").toInt(), 1);
  EXPECT_EQ(colonne(f.Id, "RESPECT_REGIME").toInt(), 1);
  EXPECT_EQ(f.GetMontant(), M("90"));
  EXPECT_EQ(f.MontantRemisePrincipe, M("60"));
  EXPECT_TRUE(f.TarifExiste);
  EXPECT_TRUE(f.TarifMultiple);
  EXPECT_TRUE(f.PrepaiementRegime);
  EXPECT_TRUE(f.Courant);
  EXPECT_EQ(f.GetSolde(), M("-90"));

  const TPorteMonnaieTicket& t = *m.PMTicket;
  EXPECT_TRUE(t.Existe);
  EXPECT_EQ(colonne(t.Id, "SOUS_SERVICE").toInt(), 2);
  EXPECT_EQ(t.PrixRepas, M("3.20"));
  EXPECT_TRUE(t.TarifMultiple);
  EXPECT_TRUE(t.TarifExiste);
  EXPECT_TRUE(m.PorteMonnaieTicketCDS.FieldByName(U("montant")).IsNull());
  EXPECT_TRUE(m.PorteMonnaieTicketCDS.FieldByName(U("creditRepas")).IsNull());

  const TPorteMonnaieFrais& p = *m.PMFrais;
  EXPECT_TRUE(p.Existe);
  EXPECT_EQ(colonne(p.Id, "SERVICE").toInt(), 2);
  EXPECT_EQ(colonne(p.Id, "PREPAIEMENT").toInt(), 1);
  EXPECT_TRUE(colonne(p.Id, "RESPECT_REGIME").isNull());
  EXPECT_EQ(p.Annee, Annee);

  // Loading again finds the same rows.
  const int idForfait = f.Id;
  m.ChargerForfait(malo);
  m.ChargerTicket(malo);
  m.ChargerFrais(malo);
  EXPECT_EQ(lignes(malo), 3);
  EXPECT_EQ(m.PMForfait->Id, idForfait);
}

// The figures written into the rows are the dataset's own: nothing goes
// back to the database.
TEST_F(ChargementTest, CalculatedFieldsAreNotWritten) {
  TCDMMonnaie& m = creer();
  m.ChargerForfait(Soldes::LambertRose);
  m.ChargerTicket(Soldes::LambertRose);
  EXPECT_EQ(m.PorteMonnaieForfaitCDS.FieldByName(U("Solde")).AsMoney(), m.PMForfait->GetSolde());
  EXPECT_EQ(m.PorteMonnaieForfaitCDS.ChangeCount(), 0);
  EXPECT_EQ(m.PorteMonnaieTicketCDS.ChangeCount(), 0);
  const auto avant = db->statementCount();
  EXPECT_EQ(m.PorteMonnaieForfaitCDS.ApplyUpdates(0), 0);
  EXPECT_EQ(m.PorteMonnaieTicketCDS.ApplyUpdates(0), 0);
  EXPECT_EQ(db->statementCount(), avant);
}

// A prepaid flat rate of the quarter shows the day its money runs out; an
// unpaid one (the day would be the first of the quarter or none) shows nothing.
TEST_F(ChargementTest, EndOfRightsOnlyWhenPositive) {
  TCDMMonnaie& m = creer();
  exec(U("update PORTE_MONNAIE set PAYE = 45 where ID = ?"), {FinanceAcces::ForfaitBlanc});
  exec(U("delete from RECONSTATATION where ID = ?"), {FinanceAcces::Reconstatation});
  m.ChargerForfait(FinanceAcces::BlancHugo);
  const Field& fin = m.PorteMonnaieForfaitCDS.FieldByName(U("finDroits"));
  ASSERT_FALSE(fin.IsNull());
  EXPECT_EQ(fin.AsDateTime(), m.PMForfait->GetFinDroits(m.TrimestreInfo));
  EXPECT_GT(fin.AsDateTime(), m.TrimestreInfo.DebutT);

  exec(U("update PORTE_MONNAIE set PREPAIEMENT = 0, RESPECT_REGIME = 0 where ID = ?"), {FinanceAcces::ForfaitBlanc});
  m.ChargerForfait(FinanceAcces::BlancHugo);
  EXPECT_TRUE(m.PorteMonnaieForfaitCDS.FieldByName(U("finDroits")).IsNull());
}

// A past quarter's row is valued at its closing amount.
TEST_F(ChargementTest, PastFlatRateQuarterTakesItsClosingAmount) {
  TCDMMonnaie& m = creer();
  TPorteMonnaieForfait f;
  m.OuvrirPorteMonnaie(Individu::MartinLea, 1, m.PorteMonnaieForfaitCDS, Annee, 1, 1);
  ASSERT_FALSE(m.PorteMonnaieForfaitCDS.IsEmpty());
  m.RemplirPorteMonnaieResto(m.PorteMonnaieForfaitCDS, f);
  f.SetMontant(M("999"));
  EXPECT_FALSE(f.Courant);
  EXPECT_EQ(f.Trimestre, 1);
  EXPECT_EQ(f.GetMontant(), f.MontantCloture);
  EXPECT_FALSE(m.EstPeriodeCourante(m.PorteMonnaieForfaitCDS));
}

// An older database without the overdraft column, overdrafts not managed.
TEST_F(ChargementTest, WithoutTheOverdraftColumnWhenOverdraftsAreNotManaged) {
  exec(U("alter table PORTE_MONNAIE drop DECOUVERT"));
  TCDMMonnaie& m = creer();
  ASSERT_FALSE(m.GestionDecouvert);
  m.ChargerTicket(Soldes::LambertRose);
  EXPECT_TRUE(m.PMTicket->Existe);
  EXPECT_EQ(m.PMTicket->Decouvert, Money());
  EXPECT_EQ(m.PMTicket->Paye, M("20"));
}

// ---------------------------------------------------------------- ticket prices

struct PrixCase {
  const char* name;
  std::vector<const char*> prix;  // ticket tariffs of the regime, in id order
  const char* attendu;
  bool plusieurs;
};

class PrixTicketTest : public ChargementTest, public ::testing::WithParamInterface<PrixCase> {};

// The first tariff's price; several prices as soon as one differs from the
// last non-zero price before it.
TEST_P(PrixTicketTest, FirstPriceAndSeveralPrices) {
  const PrixCase& c = GetParam();
  exec(U("insert into REGIME (ID, DESIGNATION) values (?, 'ESSAI')"), {RegimeEssai});
  int id = 1100;
  for (const char* p : c.prix)
    exec(U("insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, PREPAIEMENT, ANNEE)"
           " values (?, ?, ?, ?, ?, ?, 2, 0, 2024)"),
         {id, id % 2 ? Prestation::Diner : Prestation::Dejeuner, RegimeEssai, M(p).toDouble(), M(p).toDouble(),
          M(p).toDouble()}),
        ++id;
  // A cafeteria ticket of the regime is not a meal price.
  exec(U("insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, ANNEE)"
         " values (1149, 3, ?, 9, 9, 9, 2, 2024)"),
       {RegimeEssai});
  exec(U("update INDIVIDU set REGIME = ? where ID = ?"), {RegimeEssai, FinanceAcces::GrisMalo});
  TCDMMonnaie& m = creer();
  bool plusieurs = true;
  EXPECT_EQ(m.PrixTicketRegime(RegimeEssai, plusieurs), M(c.attendu));
  EXPECT_EQ(plusieurs, c.plusieurs);
  m.ChargerTicket(FinanceAcces::GrisMalo);
  EXPECT_EQ(m.PMTicket->PrixRepas, M(c.attendu));
  EXPECT_EQ(m.PMTicket->TarifMultiple, c.plusieurs);
  EXPECT_EQ(m.PMTicket->TarifExiste, !c.prix.empty());
  const DataSet& ds = m.PorteMonnaieTicketCDS;
  EXPECT_EQ(ds.FieldByName(U("montant")).IsNull(), c.plusieurs);
  EXPECT_EQ(ds.FieldByName(U("creditRepas")).IsNull(), c.plusieurs);
  if (!c.plusieurs) {
    EXPECT_EQ(ds.FieldByName(U("montant")).AsMoney(), M(c.attendu));
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, PrixTicketTest,
                         ::testing::Values(PrixCase{"FreeMealBetween", {"3.20", "0", "3.50"}, "3.20", true},
                                           PrixCase{"SamePrice", {"3.20", "3.20"}, "3.20", false},
                                           PrixCase{"ThenFree", {"3.20", "0"}, "3.20", false},
                                           PrixCase{"FreeFirst", {"0", "3.20"}, "0", false},
                                           PrixCase{"TwoPrices", {"4", "5.50"}, "4", true},
                                           PrixCase{"One", {"4.10"}, "4.10", false},
                                           PrixCase{"None", {}, "0", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- flat-rate tariffs

// The regime being edited is priced by its restaurant flat rates only, as
// the individual's own regime is.
TEST_F(ChargementTest, RegimeFlatRateKeepsToRestaurantPrestations) {
  exec(U("insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, JOUR1, JOUR2, JOUR3, FORFAIT_TICKET,"
         " PREPAIEMENT, ANNEE) values (1100, 3, 900, 50, 50, 50, 10, 10, 10, 1, 0, 2024)"));
  TCDMMonnaie& m = creer();
  TPorteMonnaieForfait f;
  m.TarifForfaitRegime(FinanceAcces::RegimeDemiPension3J, f);
  EXPECT_EQ(f.GetMontant(), M("90"));
  EXPECT_EQ(f.MontantRemisePrincipe, M("60"));
  EXPECT_TRUE(f.TarifExiste);

  TPorteMonnaieForfait externe;
  externe.SetMontant(M("5"));
  m.TarifForfaitRegime(Regime::Externe, externe);
  EXPECT_EQ(externe.GetMontant(), Money());
  EXPECT_FALSE(externe.TarifExiste);
}

// The file's record (not saved yet) gives the regime of its own individual only.
TEST_F(ChargementTest, RecordBeingEditedPricesItsIndividualOnly) {
  TCDMMonnaie& m = creer();
  TZylClientDataSet record;
  record.SetConnection(&sql);
  record.OpenSQL(U("select * from INDIVIDU where ID = ?").replace(U("?"), QString::number(FinanceAcces::GrisMalo)));
  record.Edit();
  record.FieldByName(U("REGIME")).SetAsInteger(Regime::Forfait4);
  m.SetIndividuDataSet(&record);
  m.ChargerForfait(FinanceAcces::GrisMalo);
  EXPECT_EQ(m.PMForfait->GetMontant(), M("170.40"));
  EXPECT_FALSE(m.PMForfait->TarifMultiple);
  m.ChargerForfait(FinanceAcces::BlancHugo);  // another individual: his own regime
  EXPECT_TRUE(m.PMForfait->TarifMultiple);
  m.SetIndividuDataSet(nullptr);
  record.Cancel();
}

// Regime periods with amounts price the quarter: the total, the periods
// that have an amount, the tariffs of the last such period's regime.
TEST_F(ChargementTest, RegimePeriodsWithATotalPriceTheQuarter) {
  montants("MONTANT1 = 30, MONTANT2 = 0.40, MONTANT_TOTAL = 30.40, MONTANT_RP_POSSIBLE = 20");
  TCDMMonnaie& m = creer();
  m.ChargerForfait(FinanceAcces::BlancHugo);
  const TPorteMonnaieForfait& f = *m.PMForfait;
  EXPECT_EQ(f.GetMontant(), M("30.40"));
  EXPECT_EQ(f.MontantRemisePrincipe, M("20"));
  ASSERT_NE(f.Reconstatations.GetPeriode(1), nullptr);
  EXPECT_EQ(f.Reconstatations.GetRegime(1), FinanceAcces::RegimeDemiPension3J);
  EXPECT_EQ(f.Reconstatations.GetPeriode(1)->Jours, 10);
  EXPECT_EQ(f.Reconstatations.GetMontant(1), M("30"));
  EXPECT_EQ(f.Reconstatations.GetMontant(2), M("0.40"));
  EXPECT_EQ(f.Reconstatations.GetPeriode(3), nullptr);
  // 0.40 has no integer part: the last regime is the first period's, with two flat rates.
  EXPECT_EQ(m.GetDernierRegimeReconstatation(), FinanceAcces::RegimeDemiPension3J);
  EXPECT_TRUE(f.TarifMultiple);
  EXPECT_TRUE(f.TarifExiste);

  montants("MONTANT2 = 45.50, MONTANT_TOTAL = 75.50");
  m.ChargerForfait(FinanceAcces::BlancHugo);
  EXPECT_EQ(m.PMForfait->GetMontant(), M("75.50"));
  EXPECT_EQ(m.GetDernierRegimeReconstatation(), FinanceAcces::RegimeQuotient);
  EXPECT_FALSE(m.PMForfait->TarifMultiple);

  // Without a total the regime's tariffs price it.
  montants("MONTANT_TOTAL = 0");
  m.ChargerForfait(FinanceAcces::BlancHugo);
  EXPECT_EQ(m.PMForfait->GetMontant(), M("90"));
  EXPECT_FALSE(m.PMForfait->HasReconstatation());
}

// With family-quotient pricing the periods are the database's quotient amounts.
TEST_F(ChargementTest, RegimePeriodAmountsOfTheFamilyQuotient) {
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  TCDMMonnaie& m = creer();
  m.OuvrirReconstatation(FinanceAcces::BlancHugo);
  ASSERT_FALSE(m.ReconstatationCDS.IsEmpty());
  const auto proc = [&](const char* c) {
    return enMonnaie(scalar(U("select %1 from GET_MT_RECONST_QUOTIENT(?, ?, ?)").arg(QString::fromLatin1(c)),
                            {FinanceAcces::BlancHugo, Trimestre, Annee}));
  };
  const DataSet& r = m.ReconstatationCDS;
  EXPECT_EQ(r.FieldByName(U("montant1")).AsMoney(), proc("MT1"));
  EXPECT_EQ(r.FieldByName(U("montant2")).AsMoney(), proc("MT2"));
  EXPECT_EQ(r.FieldByName(U("montant3")).AsMoney(), proc("MT3"));
  EXPECT_EQ(r.FieldByName(U("montant_total")).AsMoney(), proc("MT"));
  EXPECT_GT(proc("MT"), Money());
  // The row's own amounts (the tariffs') are not these.
  EXPECT_NE(r.FieldByName(U("MT2")).AsMoney(), proc("MT2"));
  EXPECT_EQ(r.FieldByName(U("MONTANT_RP_POSSIBLE")).AsMoney(), proc("MTRP"));
}

// ---------------------------------------------------------------- the family-quotient loader

// What the family-quotient computation answers, scripted.
class QuotientScripte : public TQuotientFamilialAide {
public:
  Money forfait, aideTicket, prixTicket, aideRepas;
  TDrapeauxTarif drapeauxForfait, drapeauxTicket;
  QList<TMontantPrestation> montants;
  Money remisePrincipe;
  int calculs = 0;
  void CalculerIndividu(int individu) override {
    TQuotientFamilialAide::CalculerIndividu(individu);
    ++calculs;
    TarifsForfait = drapeauxForfait;
    TarifsTicket = drapeauxTicket;
    MontantsForfait = montants;
    MontantRemisePrincipe = remisePrincipe;
  }
  Money GetMontantForfait() const override { return forfait; }
  Money GetAideTicket() const override { return aideTicket; }
  Money GetPrixTicket() const override { return prixTicket; }
  Money GetAideParRepas() const override { return aideRepas; }
};

TEST_F(ChargementTest, FamilyQuotientLoaderCopiesTheComputation) {
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  TCDMMonnaie& m = creer();
  ASSERT_NE(m.QuotientAide, nullptr);
  auto scripte = std::make_unique<QuotientScripte>();
  QuotientScripte& q = *scripte;
  q.forfait = Money::fromRaw(720049);  // 72.0049
  q.remisePrincipe = Money::fromRaw(300051);
  q.aideTicket = M("1.10");
  q.prixTicket = M("2.50");
  q.aideRepas = M("0.70");
  q.drapeauxForfait = {true, true, true, false};
  q.drapeauxTicket = {true, true, false, true};
  q.montants = {{1, FinanceAcces::RegimeDemiPension3J, Money::fromRaw(200049)},
                {900, FinanceAcces::RegimeDemiPension3J, M("5")},
                {1, FinanceAcces::RegimeQuotient, M("40")},
                {1, Regime::Forfait4, M("99")}};
  m.QuotientAide = std::move(scripte);

  m.ChargerRestoQuotient(FinanceAcces::BlancHugo);
  EXPECT_EQ(q.calculs, 1);
  EXPECT_EQ(q.IndividuCalcule, FinanceAcces::BlancHugo);
  const TPorteMonnaieForfait& f = *m.PMForfait;
  const bool arrondiVrai = RegleArrondiVrai();
  EXPECT_EQ(f.GetMontant(), arrondiVrai ? M("72") : M("72"));
  EXPECT_EQ(f.MontantRemisePrincipe, arrondiVrai ? M("30.01") : M("30"));
  EXPECT_TRUE(f.TarifQuotient);
  EXPECT_TRUE(f.TarifExiste);
  EXPECT_TRUE(f.PrepaiementRegime);
  EXPECT_FALSE(f.TarifMultiple);
  EXPECT_TRUE(f.Existe);
  EXPECT_EQ(f.Id, FinanceAcces::ForfaitBlanc);
  // Each period: its regime and days from the row, the computation's amounts of that regime.
  EXPECT_EQ(f.Reconstatations.GetRegime(1), FinanceAcces::RegimeDemiPension3J);
  EXPECT_EQ(f.Reconstatations.GetPeriode(1)->Jours, 10);
  EXPECT_EQ(f.Reconstatations.GetMontant(1), arrondiVrai ? M("25") : M("25"));
  EXPECT_EQ(f.Reconstatations.GetRegime(2), FinanceAcces::RegimeQuotient);
  EXPECT_EQ(f.Reconstatations.GetMontant(2), M("40"));
  EXPECT_EQ(f.Reconstatations.GetPeriode(3), nullptr);

  const TPorteMonnaieTicket& t = *m.PMTicket;
  EXPECT_EQ(t.AideQuotientTicket, M("1.10"));
  EXPECT_EQ(t.AideQuotientRepas, M("0.70"));
  EXPECT_TRUE(t.TarifQuotient);
  EXPECT_FALSE(t.PrepaiementRegime);
  EXPECT_TRUE(t.TarifMultiple);
  EXPECT_EQ(t.PrixRepas, M("2.50"));
  EXPECT_EQ(m.PorteMonnaieForfaitCDS.FieldByName(U("montant")).AsMoney(), f.GetMontant());

  // No ticket tariff: no price, whatever the computation says.
  q.drapeauxTicket = {};
  m.ChargerRestoQuotient(FinanceAcces::BlancHugo);
  EXPECT_EQ(m.PMTicket->PrixRepas, Money());
  EXPECT_FALSE(m.PMTicket->TarifExiste);

  // An individual without rows gets both made.
  m.ChargerRestoQuotient(FinanceAcces::NoirInes);
  EXPECT_EQ(lignes(FinanceAcces::NoirInes, "SERVICE = 1"), 2);
  EXPECT_EQ(m.PMForfait->Reconstatations.GetPeriode(1), nullptr);
}

// The family-quotient computation itself: NOIR Inès, regime QUOTIENT (40
// days priced by the family quotient), bracket B at 1.80 a day, base 3.40.
TEST_F(ChargementTest, FamilyQuotientComputationFillsTheWallets) {
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  struct {
    const char* designation;
    const char *montant, *aide;
  } cas[] = {{"", "72.00", "0"}, {"Aide QF", "136.00", "64.00"}};  // aid mode: 40 x 3.40, aid 40 x 1.60
  for (const auto& c : cas) {
    exec(U("update PARAM_APPLI set QF_AIDE_DESIGNATION = ?"), {U(c.designation)});
    TQuotientfamilialParams::Recreer(nullptr, nullptr);
    TCDMMonnaie& m = creer();
    m.ChargerRestoQuotient(FinanceAcces::NoirInes);
    EXPECT_EQ(m.QuotientAide->IndividuCalcule, FinanceAcces::NoirInes);
    EXPECT_EQ(m.PMForfait->GetMontant(), M(c.montant)) << c.designation;
    EXPECT_EQ(m.QuotientAide->GetAideForfait(), M(c.aide)) << c.designation;
    EXPECT_TRUE(m.PMForfait->TarifExiste);
    EXPECT_TRUE(m.PMForfait->TarifQuotient);
    EXPECT_FALSE(m.PMTicket->TarifExiste);
    EXPECT_EQ(m.PMTicket->PrixRepas, Money());
    EXPECT_EQ(m.QuotientAide->GetMontantTrancheZero(1), M("3.40"));
    EXPECT_EQ(m.QuotientAide->GetNbJoursForfait(), 40);
  }
}

// The module outlives a change of the current quarter (the settings window
// has it read PARAMETRES_GENERAUX again): the family quotient prices the
// quarter its wallets are loaded for, NOIR Inès's third quarter of 30 days
// at 1.80, not the 40 days of the quarter the module was made in.
TEST_F(ChargementTest, FamilyQuotientFollowsTheQuarterOfTheWallets) {
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  exec(U("update PARAM_APPLI set QF_AIDE_DESIGNATION = ''"));
  exec(U("update TARIF set TARIF3 = 30 where ID = ?"), {FinanceAcces::TarifQuotient});
  TCDMMonnaie& m = creer();
  m.ChargerRestoQuotient(FinanceAcces::NoirInes);
  EXPECT_EQ(m.PMForfait->GetMontant(), M("72.00"));

  exec(U("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 3"));
  m.LireParamGeneraux();
  m.ChargerRestoQuotient(FinanceAcces::NoirInes);
  EXPECT_EQ(m.PMForfait->Trimestre, 3);
  EXPECT_EQ(m.QuotientAide->Trimestre, 3);
  EXPECT_EQ(m.QuotientAide->GetNbJoursForfait(), 30);
  EXPECT_EQ(m.PMForfait->GetMontant(), M("54.00"));
}

// A tranche's amount saved in "Quotient familial" while the wallet module
// lives: its next individual is priced at the new amount, not the one read
// when the module was made.
TEST_F(ChargementTest, FamilyQuotientTakesTheTranchesSavedSince) {
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  exec(U("update PARAM_APPLI set QF_AIDE_DESIGNATION = ''"));
  TCDMMonnaie& m = creer();
  m.ChargerRestoQuotient(FinanceAcces::NoirInes);
  EXPECT_EQ(m.PMForfait->GetMontant(), M("72.00"));  // 40 days of tranche B at 1.80
  exec(U("update QUOTIENT_FAMILIAL set MONTANT = 2.00 where ID = 2 and ANNEE = 2024"));
  SignalerTranchesQuotientModifiees();  // what the window's save does
  m.ChargerRestoQuotient(FinanceAcces::NoirInes);
  EXPECT_EQ(m.PMForfait->GetMontant(), M("80.00"));
}

// ---------------------------------------------------------------- balances of other periods

TEST_F(ChargementTest, ClosedBalancesOfOtherServicesAndPeriods) {
  TCDMMonnaie& m = creer();
  for (int service : {1, 2}) {
    try {
      m.GetSoldeCloturer(Soldes::LambertRose, service);
      ADD_FAILURE() << service;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Appeler Calculator.calculSoldeIndividu"));
    }
  }
  // The database keeps SOLDECLOTURER (paid 15, used 4.50).
  EXPECT_EQ(m.GetSoldeCloturer(Soldes::LambertRose, 9), M("10.50"));
  EXPECT_EQ(m.GetSoldeCloturer(Soldes::LambertRose, 8), Money());  // no row

  try {
    m.getSoldeRestoCloturer(Soldes::LambertRose, 1, Annee, Trimestre, 2);
    ADD_FAILURE() << "current quarter";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(),
              U("Cette fonction \"getSoldeRestoCloturer\" ne peut pas être appelée pour le trimestre courant"));
  }
  exec(U("update PORTE_MONNAIE set PAYE = 11.10 where ID = ?"), {Soldes::TicketLambertT1});  // closed: 3.10 left
  EXPECT_EQ(m.getSoldeRestoCloturer(Soldes::LambertRose, 1, Annee, 1, 2), M("3.10"));
  const int avant = lignes(Soldes::LambertRose);
  EXPECT_EQ(m.getSoldeRestoCloturer(Soldes::LambertRose, 1, Annee, 1, 1), Money());  // made
  EXPECT_EQ(lignes(Soldes::LambertRose), avant + 1);
  EXPECT_EQ(lignes(Soldes::LambertRose, "SERVICE = 1 and SOUS_SERVICE = 1 and TRIMESTRE = 1"), 1);
}

TEST_F(ChargementTest, ScholarshipsFeesAndUnassignedPayments) {
  TCDMMonnaie& m = creer();
  exec(U("update PORTE_MONNAIE set BOURSES = 12.50 where ID = ?"), {FinanceAcces::FamilleBlanc});
  EXPECT_EQ(m.GetBoursesSansService(FinanceAcces::BlancHugo), M("12.50"));
  EXPECT_EQ(m.GetBoursesSansService(FinanceAcces::GrisMalo), Money());
  exec(U("update PM_FRAIS_DETAIL set PAYE = 4 where ID in (902, 903)"));
  EXPECT_EQ(m.GetPayeNonAffecte(FinanceAcces::ProduitsBlanc), M("4"));  // only the line given to no product
  EXPECT_EQ(m.MontantFrais(FinanceAcces::BlancHugo),
            enMonnaie(scalar(U("select mt from CalculMontantFrais(?)"), {FinanceAcces::BlancHugo})));
  EXPECT_EQ(m.MontantFraisIndiv(FinanceAcces::BlancHugo, FinanceAcces::RegimeDemiPension3J, Division::SecondeA),
            enMonnaie(scalar(U("select mt from MtFraisIndiv(?, ?, ?)"),
                             {FinanceAcces::BlancHugo, FinanceAcces::RegimeDemiPension3J, Division::SecondeA})));
  m.ChargerFrais(FinanceAcces::BlancHugo);
  EXPECT_EQ(m.PMFrais->PayeNonAffecte, M("4"));
  EXPECT_EQ(m.PMFrais->GetMontant(), m.MontantFrais(FinanceAcces::BlancHugo));
  EXPECT_EQ(m.PMFraisCDS.FieldByName(U("NonAffecte")).AsMoney(), M("4"));
}

// ---------------------------------------------------------------- remittance orders

class RemisesOrdreTest : public ChargementTest {
protected:
  // A receipt of remittance orders of that regime (null: none) on the flat rate.
  void remise(int id, QVariant regime, const char* montantOrdre, int jours, int ventilOn = 1) {
    exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, REFERENCE, DATE_ENCAISSEMENT, MODE, NB_JOURS, REGIME,"
           " TRIMESTRE, ANNEE, TYPE_ENREG) values (?, 900, ?, ?, '2025-02-10', 1, ?, ?, 2, 2024, 3)"),
         {id, M(montantOrdre).toDouble(), U("RO %1").arg(id), jours, regime});
    exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, VENTIL_ON) values (?, ?, ?, ?, ?)"),
         {id, id, FinanceAcces::ForfaitBlanc, M(montantOrdre).toDouble(), ventilOn});
  }
};

TEST_F(RemisesOrdreTest, ByRegimePeriodAndTheOthers) {
  remise(1100, FinanceAcces::RegimeDemiPension3J, "6", 2);
  remise(1101, FinanceAcces::RegimeQuotient, "3.60", 2);
  remise(1102, QVariant(), "1.50", 1);
  remise(1103, Regime::Forfait4, "2", 1);
  remise(1104, FinanceAcces::RegimeDemiPension3J, "9", 3, 0);  // not an order
  TCDMMonnaie& m = creer();
  TPorteMonnaieForfait f;
  f.Id = FinanceAcces::ForfaitBlanc;
  f.Reconstatations.GetPeriode(1, true)->Regime = FinanceAcces::RegimeDemiPension3J;
  f.Reconstatations.GetPeriode(1)->Jours = 10;
  f.Reconstatations.GetPeriode(2, true)->Regime = FinanceAcces::RegimeQuotient;
  f.Reconstatations.GetPeriode(2)->Jours = 20;
  f.Reconstatations.GetPeriode(3, true)->Regime = FinanceAcces::RegimeDemiPension3J;  // already handled
  f.Reconstatations.GetPeriode(3)->Jours = 1;
  ASSERT_TRUE(f.HasReconstatation());
  m.LoadRemisesOrdreForfait(f);
  ASSERT_EQ(f.Reconstatations.GetPeriode(1)->RemisesOrdre.size(), 1u);
  EXPECT_EQ(f.Reconstatations.GetPeriode(1)->RemisesOrdre[0]->Montant, M("6"));
  EXPECT_EQ(f.Reconstatations.GetPeriode(1)->RemisesOrdre[0]->Jours, 2);
  EXPECT_EQ(f.Reconstatations.GetPeriode(1)->RemisesOrdre[0]->Motif, U("RO 1100"));
  EXPECT_EQ(f.Reconstatations.GetPeriode(1)->RemisesOrdre[0]->RegimeDesignation, U("DEMI-PENSION 3J"));
  ASSERT_EQ(f.Reconstatations.GetPeriode(2)->RemisesOrdre.size(), 1u);
  EXPECT_EQ(f.Reconstatations.GetPeriode(2)->RemisesOrdre[0]->Montant, M("3.60"));
  EXPECT_TRUE(f.Reconstatations.GetPeriode(3)->RemisesOrdre.empty());
  ASSERT_EQ(f.Reconstatations.RemisesOrdreSansPeriode.size(), 2u);
  Money autres;
  for (const auto& o : f.Reconstatations.RemisesOrdreSansPeriode) autres += o->Montant;
  EXPECT_EQ(autres, M("3.50"));
  EXPECT_EQ(f.RemisesOrdre, nullptr);
}

TEST_F(RemisesOrdreTest, WithoutPeriodsAllGoToTheWallet) {
  remise(1100, FinanceAcces::RegimeDemiPension3J, "6", 2);
  remise(1101, QVariant(), "1.50", 1);
  remise(1102, QVariant(), "0", 0);  // nothing refunded
  TCDMMonnaie& m = creer();
  TPorteMonnaieForfait f;
  f.Id = FinanceAcces::ForfaitBlanc;
  m.LoadRemisesOrdreForfait(f);
  ASSERT_NE(f.RemisesOrdre, nullptr);
  ASSERT_EQ(f.RemisesOrdre->size(), 2u);
  EXPECT_EQ((*f.RemisesOrdre)[0]->Montant, M("6"));
  EXPECT_EQ((*f.RemisesOrdre)[1]->Montant, M("1.50"));
  // Loading again appends to the list already there.
  m.LoadRemisesOrdreForfait(f);
  EXPECT_EQ(f.RemisesOrdre->size(), 4u);
}

// A line taken off its order in the movement's editor stays in VENTILATION,
// marked SUPPRESSION 1: it refunds nothing and is no order of the wallet,
// with or without regime periods.
TEST_F(RemisesOrdreTest, ALineTakenOffItsOrderIsNoOrder) {
  remise(1100, FinanceAcces::RegimeDemiPension3J, "6", 2);
  remise(1101, QVariant(), "1.50", 1);
  remise(1102, FinanceAcces::RegimeDemiPension3J, "9", 3);
  exec(U("update VENTILATION set SUPPRESSION = 1, DATE_DELETE = current_timestamp where ID in (1101, 1102)"));
  TCDMMonnaie& m = creer();
  TPorteMonnaieForfait f;
  f.Id = FinanceAcces::ForfaitBlanc;
  m.LoadRemisesOrdreForfait(f);
  ASSERT_NE(f.RemisesOrdre, nullptr);
  ASSERT_EQ(f.RemisesOrdre->size(), 1u);
  EXPECT_EQ((*f.RemisesOrdre)[0]->Motif, U("RO 1100"));

  TPorteMonnaieForfait p;
  p.Id = FinanceAcces::ForfaitBlanc;
  p.Reconstatations.GetPeriode(1, true)->Regime = FinanceAcces::RegimeDemiPension3J;
  p.Reconstatations.GetPeriode(1)->Jours = 10;
  m.LoadRemisesOrdreForfait(p);
  ASSERT_EQ(p.Reconstatations.GetPeriode(1)->RemisesOrdre.size(), 1u);
  EXPECT_EQ(p.Reconstatations.GetPeriode(1)->RemisesOrdre[0]->Jours, 2);
  EXPECT_TRUE(p.Reconstatations.RemisesOrdreSansPeriode.empty());
}

// ---------------------------------------------------------------- rows of fees and counters

TEST_F(ChargementTest, ProductsWalletRowAndItsLines) {
  TCDMMonnaie& m = creer();
  const int malo = FinanceAcces::GrisMalo;
  const int pm = m.CreerPorteMonnaieFrais(malo);
  EXPECT_EQ(colonne(pm, "SERVICE").toInt(), 2);
  EXPECT_EQ(colonne(pm, "ANNEE").toInt(), Annee);
  EXPECT_EQ(colonne(pm, "ISCLOTURER").toInt(), 0);
  EXPECT_EQ(m.CreerPorteMonnaieFrais(malo), pm);  // the same row, edited
  EXPECT_EQ(lignes(malo), 1);
  m.EditPorteMonnaieFrais(malo, Annee + 1, m.SelectCDS(), 1149);
  EXPECT_EQ(m.SelectCDS().State(), DataSetState::Insert);
  EXPECT_EQ(m.SelectCDS().FieldByName(U("ID")).AsInteger(), 1149);
  m.SelectCDS().Cancel();

  const int sansLien = m.GetIDPMFraisDetail(0, pm);
  EXPECT_EQ(m.GetIDPMFraisDetail(0, pm), sansLien);
  EXPECT_TRUE(scalar(U("select FRAIS_LIEN from PM_FRAIS_DETAIL where ID = ?"), {sansLien}).isNull());
  const int avecLien = m.GetIDPMFraisDetail(FinanceAcces::ProduitPropre, pm);
  EXPECT_NE(avecLien, sansLien);
  EXPECT_EQ(scalar(U("select ACTIF from PM_FRAIS_DETAIL where ID = ?"), {avecLien}).toInt(), 1);

  const int detail = m.AjouterFraisIndividu(malo, pm, M("12.30"), 2);
  const int lien = scalar(U("select FRAIS_LIEN from PM_FRAIS_DETAIL where ID = ?"), {detail}).toInt();
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = ? and REGROUPEMENT = 5 and VALEUR = ? and FRAIS = 2"
                     " and MONTANT = 12.30 and DATE_FRAIS = current_date"),
                   {lien, malo}),
            1);
  EXPECT_EQ(scalar(U("select PORTE_MONNAIE from PM_FRAIS_DETAIL where ID = ?"), {detail}).toInt(), pm);
}

// The product and its line are one write: a line refused leaves no product.
TEST_F(ChargementTest, ProductOfTheIndividualIsOneWrite) {
  TCDMMonnaie& m = creer();
  const int liens = nombre(U("select count(*) from FRAIS_LIEN"));
  EXPECT_THROW(m.AjouterFraisIndividu(FinanceAcces::GrisMalo, 999999, M("1"), 2), std::exception);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN")), liens);
}

// Another workstation makes the counter between this one's look-up and its
// insert (a trigger inserting it first in a transaction of its own).
TEST_F(ChargementTest, CounterMadeMeanwhileByAnotherWorkstationIsTaken) {
  TCDMMonnaie& m = creer();
  const int nouveau = m.GetIDPhotocopieurIndiv(FinanceAcces::GrisMalo, FinanceAcces::Photocopieur);
  EXPECT_EQ(m.GetIDPhotocopieurIndiv(FinanceAcces::GrisMalo, FinanceAcces::Photocopieur), nouveau);
  EXPECT_EQ(m.GetIDPhotocopieurIndiv(FinanceAcces::BlancHugo, FinanceAcces::Photocopieur),
            FinanceAcces::CompteurPhotocopie);
  exec(U("create trigger AUTRE_POSTE for PHOTOCOPIEUR_INDIV active before insert position 10 as "
         "begin "
         "  if (new.INDIVIDU = 20 and rdb$get_context('USER_TRANSACTION', 'AUTRE_POSTE') is null) then "
         "    in autonomous transaction do "
         "    begin "
         "      rdb$set_context('USER_TRANSACTION', 'AUTRE_POSTE', '1'); "
         "      insert into PHOTOCOPIEUR_INDIV (ID, INDIVIDU, PRESTATION) values (5000, new.INDIVIDU, new.PRESTATION); "
         "    end "
         "end"));
  EXPECT_EQ(m.GetIDPhotocopieurIndiv(Individu::GirardLina, FinanceAcces::Photocopieur), 5000);
  EXPECT_EQ(nombre(U("select count(*) from PHOTOCOPIEUR_INDIV where INDIVIDU = ?"), {Individu::GirardLina}), 1);
}

// Another workstation makes the wallet's line of a product between this
// one's look-up and its insert (a trigger inserting it first in a
// transaction of its own): the unique index refuses the second line and both
// get the one made first, whether the caller holds a transaction or not.
class LigneProduitConcurrenteTest : public ChargementTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LigneProduitConcurrenteTest, LineMadeMeanwhileByAnotherWorkstationIsTaken) {
  TCDMMonnaie& m = creer();
  const int pm = m.CreerPorteMonnaieFrais(FinanceAcces::GrisMalo);
  exec(U("create trigger AUTRE_POSTE for PM_FRAIS_DETAIL active before insert position 10 as "
         "begin "
         "  if (new.PORTE_MONNAIE = %1 and rdb$get_context('USER_TRANSACTION', 'AUTRE_POSTE') is null) then "
         "    in autonomous transaction do "
         "    begin "
         "      rdb$set_context('USER_TRANSACTION', 'AUTRE_POSTE', '1'); "
         "      insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, ACTIF) "
         "        values (5000, new.PORTE_MONNAIE, new.FRAIS_LIEN, 1); "
         "    end "
         "end")
           .arg(pm));
  const bool transactionAppelant = GetParam();
  if (transactionAppelant) sql.StartTransaction();
  const int ligne = m.GetIDPMFraisDetail(FinanceAcces::ProduitPropre, pm);
  if (transactionAppelant) {
    ASSERT_TRUE(sql.InTransaction());
    sql.Commit();
  }
  EXPECT_EQ(ligne, 5000);
  EXPECT_EQ(nombre(U("select count(*) from PM_FRAIS_DETAIL where PORTE_MONNAIE = ? and FRAIS_LIEN = ?"),
                   {pm, FinanceAcces::ProduitPropre}),
            1);
  // The other workstation's next look finds the same line.
  EXPECT_EQ(creer().GetIDPMFraisDetail(FinanceAcces::ProduitPropre, pm), 5000);
}

INSTANTIATE_TEST_SUITE_P(Appelant, LigneProduitConcurrenteTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "DansSaTransaction" : "SansTransaction"; });

// ---------------------------------------------------------------- ids

TEST_F(ChargementTest, IdsPassRowsWrittenWithIdsOfTheirOwn) {
  TCDMMonnaie& m = creer();
  // An id well past every wallet of the school and past the generator.
  const int propre = nombre(U("select max(ID) from PORTE_MONNAIE")) + 36;
  ASSERT_GT(propre, nombre(U("select gen_id(PORTE_MONNAIE, 0) from RDB$DATABASE")) + 1);
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE) values (?, 902, 5, 2024)"), {propre});
  EXPECT_EQ(m.GetID(U("PORTE_MONNAIE")), propre + 1);
  EXPECT_EQ(m.GetID(U("porte_monnaie")), propre + 2);
  // A wallet made now takes an id past that row instead of colliding with it.
  EXPECT_GT(m.GetIDPorteMonnaie(FinanceAcces::GrisMalo, 7), propre + 2);
  exec(U("insert into SOUS_SERVICE (ID, DESIGNATION) values (1149, 'Essai')"));
  EXPECT_EQ(m.GetID(U("SOUS_SERVICE")), 1150);  // no generator: max + 1
}

// ---------------------------------------------------------------- the caller's transaction

TEST_F(ChargementTest, RowsJoinTheCallersTransaction) {
  TCDMMonnaie& m = creer();
  sql.StartTransaction();
  const int id = m.GetIDPorteMonnaie(FinanceAcces::GrisMalo, 5);
  const int detail = m.GetIDPMFraisDetail(0, m.GetIDPorteMonnaieFrais(FinanceAcces::GrisMalo));
  EXPECT_GT(id, 0);
  EXPECT_GT(detail, 0);
  ASSERT_TRUE(sql.InTransaction());
  // Another transaction does not see them before the caller commits.
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {FinanceAcces::GrisMalo}), 0);
  sql.Rollback();
  EXPECT_EQ(lignes(FinanceAcces::GrisMalo), 0);
  EXPECT_EQ(nombre(U("select count(*) from PM_FRAIS_DETAIL where ID = ?"), {detail}), 0);

  // Without a transaction of the caller, each write is committed at once.
  EXPECT_GT(m.GetIDPorteMonnaie(FinanceAcces::GrisMalo, 5), 0);
  EXPECT_FALSE(sql.InTransaction());
  EXPECT_EQ(lignes(FinanceAcces::GrisMalo), 1);
}

// ---------------------------------------------------------------- reconcile

TEST_F(ChargementTest, RefusedWalletChangeIsShownAndCancelled) {
  exec(U("create exception REFUS_ESSAI 'Porte-monnaie verrouillé'"));
  exec(U("create trigger REFUS_PM for PORTE_MONNAIE active before update position 20 as "
         "begin if (new.ID = 251) then exception REFUS_ESSAI; end"));
  RecordingUserInteraction ui;
  TCDMMonnaie& m = creer();
  m.ChargerTicket(Soldes::LambertRose);
  m.PorteMonnaieTicketCDS.Edit();
  m.PorteMonnaieTicketCDS.FieldByName(U("PAYE")).SetAsMoney(M("99"));
  m.PorteMonnaieTicketCDS.Post();
  EXPECT_EQ(m.PorteMonnaieTicketCDS.ApplyUpdates(-1), 1);
  ASSERT_EQ(ui.shown.size(), 1) << ui.texts().join(U(" | ")).toStdString();
  EXPECT_TRUE(ui.lastText().startsWith(
      U("Impossible d'effectuer l'opération demandée. Fermer la fenêtre et réessayer. \rErreur : ")))
      << ui.lastText().toStdString();
  EXPECT_TRUE(ui.lastText().contains(U("Porte-monnaie verrouillé")));
  EXPECT_EQ(m.PorteMonnaieTicketCDS.ChangeCount(), 0);  // cancelled
  EXPECT_EQ(m.PorteMonnaieTicketCDS.FieldByName(U("PAYE")).AsMoney(), M("20"));

  // In debug mode the reconcile prompt decides.
  SetLecteurReglagePoste([](const QString& section, const QString& key) {
    return section == U("General") && key == U("debug") ? U("1") : QString();
  });
  ui.reconcileAnswers.push_back(ReconcileAction::Skip);
  m.PorteMonnaieTicketCDS.Edit();
  m.PorteMonnaieTicketCDS.FieldByName(U("PAYE")).SetAsMoney(M("98"));
  m.PorteMonnaieTicketCDS.Post();
  EXPECT_EQ(m.PorteMonnaieTicketCDS.ApplyUpdates(-1), 1);
  SetLecteurReglagePoste({});
  EXPECT_EQ(ui.reconcileRequests.size(), 1);
  ASSERT_EQ(ui.shown.size(), 2);  // the prompt, no message
  EXPECT_EQ(ui.shown.last().kind, U("reconcile"));
  EXPECT_EQ(m.PorteMonnaieTicketCDS.ChangeCount(), 1);  // skipped: still pending

  // The work datasets cancel silently.
  TZylClientDataSet& w = m.SelectCDS();
  w.OpenSQL(U("select * from PORTE_MONNAIE where ID = 251"));
  w.Edit();
  w.FieldByName(U("PAYE")).SetAsMoney(M("97"));
  w.Post();
  EXPECT_EQ(w.ApplyUpdates(-1), 1);
  EXPECT_EQ(w.ChangeCount(), 0);
  EXPECT_EQ(ui.shown.size(), 2);
  w.Close();
}

// ---------------------------------------------------------------- statements per individual

// What each loader costs, for an individual whose rows exist and for one
// whose rows it makes; the figures go to the test's output.
TEST_F(ChargementTest, StatementsPerIndividual) {
  TCDMMonnaie& m = creer();
  m.LireParamGeneraux();
  const auto compter = [&](const std::function<void()>& f) {
    const auto avant = db->statementCount();
    f();
    return int(db->statementCount() - avant);
  };
  const int forfaitExistant = compter([&] { m.ChargerForfait(Soldes::LambertRose); });
  const int ticketExistant = compter([&] { m.ChargerTicket(Soldes::LambertRose); });
  const int fraisExistant = compter([&] { m.ChargerFrais(FinanceAcces::BlancHugo); });
  const int forfaitNeuf = compter([&] { m.ChargerForfait(FinanceAcces::GrisMalo); });
  const int ticketNeuf = compter([&] { m.ChargerTicket(FinanceAcces::GrisMalo); });
  const int fraisNeuf = compter([&] { m.ChargerFrais(FinanceAcces::GrisMalo); });
  RecordProperty("ChargerForfait", forfaitExistant);
  RecordProperty("ChargerTicket", ticketExistant);
  RecordProperty("ChargerFrais", fraisExistant);
  std::printf("statements per individual: ChargerForfait %d (%d creating), ChargerTicket %d (%d creating),"
              " ChargerFrais %d (%d creating)\n",
              forfaitExistant, forfaitNeuf, ticketExistant, ticketNeuf, fraisExistant, fraisNeuf);
  // Rows that exist cost no id and no insert.
  EXPECT_LT(forfaitExistant, forfaitNeuf);
  EXPECT_LT(ticketExistant, ticketNeuf);
  EXPECT_LT(fraisExistant, fraisNeuf);
  EXPECT_LE(forfaitExistant, 4);
  EXPECT_LE(ticketExistant, 2);
  EXPECT_LE(fraisExistant, 3);

  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1"));
  TCDMMonnaie& q = creer();
  q.LireParamGeneraux();
  q.ChargerRestoQuotient(FinanceAcces::BlancHugo);
  const int quotient = compter([&] { q.ChargerRestoQuotient(FinanceAcces::BlancHugo); });
  std::printf("statements per individual: ChargerRestoQuotient %d (family-quotient computation included)\n", quotient);
  // The wallets and regime periods, then the computation's individual,
  // regime periods and tariff rows (his ticket rows are not priced by the
  // family quotient: no wallet or passage query).
  EXPECT_LE(quotient, 7);
}

// ---------------------------------------------------------------- creation

TEST_F(ChargementTest, CreationFollowsTheCurrentPeriodAndThePricing) {
  TCDMMonnaie& m = creer();
  EXPECT_EQ(m.TrimestreInfo.Annee, Annee);
  EXPECT_EQ(m.TrimestreInfo.Trimestre, Trimestre);
  EXPECT_EQ(m.QuotientAide, nullptr) << "no family-quotient pricing in the school";
  EXPECT_TRUE(m.PassageCDS.HasInternalProvider());
  exec(U("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 3"));
  EXPECT_EQ(m.TrimestreCourant(), Trimestre);
  m.LireParamGeneraux();
  EXPECT_EQ(m.TrimestreInfo.Trimestre, 3);
  EXPECT_EQ(m.TrimestreCourant(), 3);
  // The wallets loaded now are those of the third quarter.
  m.ChargerForfait(Individu::MartinLea);
  EXPECT_EQ(m.PMForfait->Trimestre, 3);
}
