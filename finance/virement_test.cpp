// Transfers between wallets on a copy of the school: the first debit line
// proposed, the checks in their order, the stored lines that only change
// their amount, the accounts, and the writing of a transfer in one
// transaction (directions, balances, history, retries, deletion).
#include "finance/virement_controleur.h"
#include "foundation/data/global_connection.h"
#include "app/data/cdm.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/finances_selection.h"
#include "finance/cdm_monnaie.h"
#include "finance/ventilation_model.h"
#include "finance/virement_test_support.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

using namespace Ecole;
// Amounts are written as decimal text and parsed by Money, so no expected value passes through a
// double.
Money M(const char* texte) { return Money::fromString(QString::fromLatin1(texte)); }

using namespace VirementEcole;

// The credit lines of the transfer: the ventilation model itself.
class Credits : public IVentilationVirement {
public:
  // The credit side works on VentilationCDS of the shared module, while the debits go to the other
  // dataset. The 4 is the same number as SetTypeEnreg(4) in SetUp and the TYPE_ENREG found in
  // FINANCES after a transfer is validated.
  explicit Credits(TCDM2& cdm2) { modele.Initialiser(4, &cdm2.VentilationCDS); }
  void Vider() override { modele.Vider(); }
  void SetIndividu(int individu) override { modele.SetIndividu(individu); }
  void SetMontant(Money montant) override { modele.SetMontant(montant); }
  Money TotalVentile() const override { return modele.TotalVentile(); }
  void Verifier() override { modele.Verifier(); }
  void Enregistrer() override { modele.Enregistrer(); }
  void AfficheDetail(int finance) override { modele.AfficheDetail(finance); }
  // Row `row`: the restaurant tickets of this quarter of `individu`.
  void ticket(int row, int individu, const char* montant) {
    // The later calls act on the selected row, so the selection comes first. The service precedes
    // the quarter and F/T, which describe a restaurant line; index 1 is "Ticket", as on the debit
    // side.
    modele.SelectionnerLigne(row);
    modele.ChoisirIndividu(individu);
    modele.ChoisirService(1);
    modele.ChoisirTrimestre(Trimestre);
    modele.ChoisirFT(1);
    modele.SaisirMontant(QString::fromLatin1(montant));
  }
  VentilationModel modele;
};

// Common ground of the transfer tests: the real controller with its debit model on one side and a
// real ventilation model for the credits on the other, both on the same data module. A test types
// through `c`, `p()` and `credits`, then checks the database with SQL. A derived fixture changes
// its starting rows in prepareCas.
class VirementTest : public Cdm2Test {
protected:
  void prepare() override {
    // The shared rows go in before the hook, so a derived fixture can update or delete them by
    // their IDs.
    Inserer([this](const QString& sql) { exec(sql); });
    prepareCas();
  }
  virtual void prepareCas() {}
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone; without this test the
    // lines below would go on with a module that may not exist.
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
    credits = std::make_unique<Credits>(*cdm2);
    // The controller is built on the module and the credit model, so both must exist first. Year
    // and quarter are passed as constants, which keeps the expected labels independent of today's
    // date.
    c = std::make_unique<TVirementControleur>(*cdm2, *credits, Annee, Trimestre);
    cdm2->Selection->SetTypeEnreg(4);
  }
  // Released in the reverse order of SetUp: the controller goes before the credit model it was
  // given, and both go before the base class takes down the module they work on.
  void TearDown() override {
    c.reset();
    credits.reset();
    Cdm2Test::TearDown();
  }
  TPrelevementsVirement& p() { return c->Prelevements(); }
  // The balance comes from the table by SQL and not from a dataset, so it shows what was really
  // written. Tests read it before and after an act and compare the difference.
  Money paye(int porteMonnaie) {
    return scalar(U("select PAYE from PORTE_MONNAIE where ID = ?"), {porteMonnaie}).value<Money>();
  }
  int nombre(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
  // A new transfer of Léa's flat rate (row 1, "Forfait") to Chloé's tickets.
  void nouveauVirement(const char* montant) {
    // Row 1 is set to "Forfait" explicitly because the proposal depends on the balance and could
    // be "Ticket". Debit, credit and transfer amount are equal, so the result can be validated as
    // it stands. A failed ASSERT here leaves this helper, not the test that called it.
    c->Ajouter();
    ASSERT_TRUE(c->ChargerIndividu(Individu::MartinLea));
    c->SetMontant(M(montant));
    p().SelectionnerLigne(1);
    p().ChoisirFT(0);
    p().SaisirMontant(M(montant));
    credits->ticket(1, Individu::DupontChloe, montant);
  }
  void ouvrir(int finance) {
    // Afficher takes no ID: it shows the record the dataset stands on, so the transfer has to be
    // located first.
    ASSERT_TRUE(cdm2->FinancesCDS.Locate(U("ID"), finance));
    c->Afficher();
  }

  std::unique_ptr<Credits> credits;
  std::unique_ptr<TVirementControleur> c;
};

// ------------------------------------------------------------------ the first line

struct CasProposition {
  const char* nom;
  int individu;
  int porteMonnaie;  // its PAYE set to `paye`; 0 leaves the wallets as they are
  // Read when `porteMonnaie` is not 0; the other cases leave it empty.
  const char* paye;
  const char* ft;
};
class PropositionTest : public VirementTest, public ::testing::WithParamInterface<CasProposition> {
protected:
  void prepareCas() override {
    if (GetParam().porteMonnaie)
      exec(U("update PORTE_MONNAIE set PAYE = ? where ID = ?"),
           {QVariant::fromValue(M(GetParam().paye)), GetParam().porteMonnaie});
  }
};

// Row 1 gets the restaurant of the current quarter whatever the balance; the balance decides
// between "Forfait" and "Ticket". Row 2 must stay empty, since choosing an individual proposes a
// single line.
TEST_P(PropositionTest, RowOneIsThisQuartersRestaurantByTheFlatRateBalance) {
  c->Ajouter();
  ASSERT_TRUE(c->ChargerIndividu(GetParam().individu));
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColAffectation, 1), U("Restauration - Trimestre 2"));
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColFT, 1), U(GetParam().ft));
  EXPECT_EQ(p().GetServiceLigne(1), 1);
  EXPECT_EQ(p().Ligne(1).Annee, Annee);
  EXPECT_TRUE(p().Cellule(TPrelevementsVirement::ColAffectation, 2).isEmpty());
}
// The cases surround the limit of zero. With PAYE at 170.40 Léa's flat rate is exactly settled,
// and a balance of 0.00 is not a credit, so "Ticket" is proposed; left as stored it is 10.00 above
// and gives "Forfait". The other individual shows both sides with one wallet: in debit as stored,
// in credit with 300.
INSTANTIATE_TEST_SUITE_P(
    Cas, PropositionTest,
    ::testing::Values(CasProposition{"PaidUpIsZero", Individu::MartinLea, ForfaitLea, "170.40", "Ticket"},
                      // Paid up, and 10.00 more by Chloé's transfer.
                      CasProposition{"InCreditByATransfer", Individu::MartinLea, 0, "", "Forfait"},
                      CasProposition{"InDebit", Soldes::LambertRose, 0, "", "Ticket"},
                      CasProposition{"InCredit", Soldes::LambertRose, Soldes::ForfaitLambert, "300", "Forfait"}),
    [](const auto& info) { return std::string(info.param.nom); });

// The typed amount reaches both sides: row 1 of the debits and the amount to spread over the
// credits. Lowering row 1 to 4.00 leaves 10.00 - 4.00 = 6.00 for row 2; with 4.00 + 6.00 on the
// grid nothing is left, so row 3 holds no amount at all, not 0.00.
TEST_F(VirementTest, TheAmountTypedGoesToRowOneAndTheRestToAnEmptyRow) {
  c->Ajouter();
  ASSERT_TRUE(c->ChargerIndividu(Individu::MartinLea));
  c->SetMontant(M("10.00"));
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColMontant, 1), MontantToStr(M("10.00")));
  EXPECT_EQ(credits->modele.MontantAVentiler, M("10.00"));
  p().SaisirMontant(M("4.00"));
  // A second row proposed: the rest of the amount, only when above 0.
  p().SelectionnerLigne(2);
  // The argument supplies a flat-rate balance in case the engine has none for her; the amount
  // proposed does not depend on it.
  p().ProposerPrelevement(M("0"));
  EXPECT_EQ(p().Ligne(2).Montant, M("6.00"));
  p().SelectionnerLigne(3);
  p().ProposerPrelevement(M("0"));
  EXPECT_FALSE(p().Ligne(3).Montant) << "nothing left";
  EXPECT_EQ(p().TexteTotal(), MontantToStr(M("10.00")));
}

class ServiceUniqueTest : public VirementTest {
protected:
  void prepareCas() override { exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1")); }
};

// With the single-service setting, services 1 and 2 are the ones offered and a restaurant line has
// no F/T to choose. Validation must then accept the empty F/T that it refuses in the ordinary
// setting.
TEST_F(ServiceUniqueTest, RestaurantDebitsGoToTheTicketWalletWithoutFT) {
  ASSERT_TRUE(p().ServiceUnique());
  QList<int> services;
  for (const auto& s : p().Services()) services << s.Id;
  EXPECT_EQ(services, (QList<int>{1, 2}));
  c->Ajouter();
  ASSERT_TRUE(c->ChargerIndividu(Individu::MartinLea));
  c->SetMontant(M("5.00"));
  EXPECT_TRUE(p().Cellule(TPrelevementsVirement::ColFT, 1).isEmpty());
  EXPECT_FALSE(p().Controles().FTVisible);
  credits->ticket(1, Individu::DupontChloe, "5.00");
  c->Valider();
  const int id = cdm2->FinancesCDS.FieldByName(U("ID")).AsInteger();
  // PRELEVEMENT = 1 picks the debit line of the transfer. Its wallet has SOUS_SERVICE 2, the one
  // used for tickets, while the label names neither "Forfait" nor "Ticket".
  EXPECT_EQ(scalar(U("select p.SOUS_SERVICE || ':' || v.SERVICE_VENTILE from VENTILATION v join PORTE_MONNAIE p on "
                     "p.ID = v.PORTE_MONNAIE where v.ENCAISSEMENT = ? and v.PRELEVEMENT = 1"),
                   {id})
                .toString(),
            U("2:Service unique - T2 24/25"));
}

// ------------------------------------------------------------------ checks

struct CasVerification {
  const char* nom;
  // Types the faulty entry after Ajouter and before Valider, which the test itself calls. The
  // arguments are the fixture, the debits, the credits and the controller.
  std::function<void(VirementTest&, TPrelevementsVirement&, Credits&, TVirementControleur&)> saisir;
  const char* message;
};
class VerificationTest : public VirementTest, public ::testing::WithParamInterface<CasVerification> {};

// Compares the whole message, because a faulty entry can break several rules and the message tells
// which check spoke first. Another type of exception is not caught here and fails the test.
TEST_P(VerificationTest, TheFirstFaultIsRaisedAndNothingIsWritten) {
  c->Ajouter();
  GetParam().saisir(*this, p(), *credits, *c);
  // Counted after the entry is typed, so the comparison covers what Valider alone does.
  const int lignes = nombre(U("select count(*) from VENTILATION"));
  try {
    c->Valider();
    FAIL() << "validated";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), U(GetParam().message));
  }
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION")), lignes);
  EXPECT_EQ(c->Saisie, 1) << "the entry stays";
}

// Léa chosen, `montant` typed, Chloé's tickets credited with `credit`.
void base(TVirementControleur& c, Credits& credits, const char* montant, const char* credit) {
  // Leaves row 1 as the current row, which lets the cases change it without selecting it again. An
  // empty `montant` skips SetMontant, so the transfer has no amount, which differs from an amount
  // of "0".
  ASSERT_TRUE(c.ChargerIndividu(Individu::MartinLea));
  if (*montant) c.SetMontant(M(montant));
  c.Prelevements().SelectionnerLigne(1);
  c.Prelevements().ChoisirFT(0);
  credits.ticket(1, Individu::DupontChloe, credit);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, VerificationTest,
    ::testing::Values(
        CasVerification{"DebitsAndCreditsDiffer",
                        [](auto&, auto& p, auto& cr, auto& c) {
                          // The amount and the debits agree at 15.00, so the 10.00 of credits is
                          // the one thing that differs.
                          base(c, cr, "15.00", "10.00");
                          p.SaisirMontant(M("15.00"));
                        },
                        "Les montants prélevés et ventilés sont différents ! "},
        CasVerification{"NoIndividual",
                        [](auto&, auto& p, auto& cr, auto& c) {
                          // No individual is loaded, yet 10.00 stands on both sides. Service 5 is
                          // used because its line needs neither F/T nor product, which would bring
                          // faults of their own.
                          c.SetMontant(M("10.00"));
                          p.ChoisirService(5);
                          p.SaisirMontant(M("10.00"));
                          cr.ticket(1, Individu::DupontChloe, "10.00");
                        },
                        "Individu non sélectionné"},
        CasVerification{"NoAmount",
                        [](auto&, auto& p, auto& cr, auto& c) {
                          // The amount stays unset while debits and credits both make 10.00, so
                          // comparing the two sides finds nothing.
                          base(c, cr, "", "10.00");
                          p.SaisirMontant(M("10.00"));
                        },
                        "Montant non renseigné"},
        CasVerification{"AmountIsNotTheDebits",
                        [](auto&, auto& p, auto& cr, auto& c) {
                          // Debits and credits agree at 15.00; the transfer's 20.00 is what
                          // disagrees.
                          base(c, cr, "20.00", "15.00");
                          p.SaisirMontant(M("15.00"));
                        },
                        "Le montant du virement est différent du total des prélèvements"},
        CasVerification{"ALineOfZero",
                        [](auto&, auto& p, auto& cr, auto& c) {
                          // Row 1 already has 10.00 from SetMontant. A second line of 0.00 changes
                          // no total, so the check of each line has to find it.
                          base(c, cr, "10.00", "10.00");
                          p.SelectionnerLigne(2);
                          p.ChoisirService(5);
                          p.SaisirMontant(M("0"));
                        },
                        "Montant nul"},
        CasVerification{"ANegativeLine",
                        [](auto&, auto& p, auto& cr, auto& c) {
                          // 15.00 - 5.00 = 10.00 matches both the amount and the credits. Totals
                          // alone would let this through; the sign of the line is what fails.
                          base(c, cr, "10.00", "10.00");
                          p.SaisirMontant(M("15.00"));
                          p.SelectionnerLigne(2);
                          p.ChoisirService(5);
                          p.SaisirMontant(M("-5.00"));
                        },
                        "Le montant doit être positif !"},
        CasVerification{"AnAmountWithoutService",
                        [](auto&, auto& p, auto& cr, auto& c) {
                          // 7.00 + 3.00 makes the expected 10.00, and row 2 has an amount but no
                          // service.
                          base(c, cr, "10.00", "10.00");
                          p.SaisirMontant(M("7.00"));
                          p.SelectionnerLigne(2);
                          p.SaisirMontant(M("3.00"));
                        },
                        "Service non sélectionné"},
        CasVerification{"RestaurantWithoutFT",
                        [](auto&, auto& p, auto& cr, auto& c) {
                          // Choosing the restaurant again drops the "Forfait" that base had set,
                          // which leaves the line without F/T.
                          base(c, cr, "10.00", "10.00");
                          p.ChoisirService(1);
                        },
                        "Type de restauration non sélectionné"},
        CasVerification{"ProductsWithoutProduct",
                        [](auto&, auto& p, auto& cr, auto& c) {
                          // Service 2 needs a choice in the product list, and "<Non ventilé>"
                          // counts as a choice to be made: it is not assumed when nothing is
                          // picked.
                          base(c, cr, "10.00", "10.00");
                          p.ChoisirService(2);
                        },
                        "Produits non sélectionné"},
        CasVerification{"NoLineAtAll",
                        [](auto&, auto& p, auto& cr, auto& c) {
                          // With 0 everywhere the totals agree even without a line. The row is a
                          // new one, so SupprimerLigne empties it without a question and no answer
                          // is queued.
                          base(c, cr, "0", "0");
                          p.SupprimerLigne();
                        },
                        "Aucun prélevement renseigné"}),
    [](const auto& info) { return std::string(info.param.nom); });

// ------------------------------------------------------------------ stored lines

TEST_F(VirementTest, AStoredLineOnlyChangesItsAmountAndAccount) {
  ouvrir(VirementDupont);
  ASSERT_EQ(p().Cellule(TPrelevementsVirement::ColAffectation, 1), U("Restauration - Trimestre 2"));
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColFT, 1), U("Ticket"));
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColCompte, 1), U("7067"));
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColAffectation, 2), U("Produits - <Non ventilé>"));
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColFLId, 2), U("0"));
  // 6.00 from the tickets and 4.00 from the products.
  EXPECT_EQ(p().TexteTotal(), MontantToStr(M("10.00")));
  ASSERT_TRUE(c->Modifier());
  p().SelectionnerLigne(1);
  // Each act would move the stored line to another wallet. All three must return false, show the
  // message and leave the cells and the editors as they were; the amount, tried after the loop, is
  // accepted.
  for (auto change : std::initializer_list<std::function<bool()>>{[this] { return p().ChoisirTrimestre(1); },
                                                                   [this] { return p().ChoisirFT(0); },
                                                                   [this] { return p().ChoisirService(5); }}) {
    // Cleared on each pass, so the message read below comes from this change and not from the one
    // before.
    prompts.shown.clear();
    EXPECT_FALSE(change());
    EXPECT_EQ(prompts.lastText(), TPrelevementsVirement::MessageLigneNonModifiable());
    EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColAffectation, 1), U("Restauration - Trimestre 2")) << "restored";
    EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColFT, 1), U("Ticket"));
    // In the quarter list, position and quarter number coincide because position 0 is taken by the
    // earlier year.
    EXPECT_EQ(p().Controles().PositionTrimestre, Trimestre);
  }
  EXPECT_TRUE(p().SaisirMontant(M("5.00")));
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColMontant, 1), MontantToStr(M("5.00")));
}

class SoldeProduitTest : public VirementTest {
protected:
  // Her self card (5.00) in credit by 3.00.
  void prepareCas() override { exec(U("update PM_FRAIS_DETAIL set PAYE = 8.00 where ID = 1")); }
};

// The product line has 8.00 paid for a price of 5.00, so its balance is 3.00. Taking 2.00 passes
// without a question; taking 10.00 asks, "no" keeps the 2.00 and "yes" accepts the 10.00 in spite
// of the balance.
TEST_F(SoldeProduitTest, MoreThanTheProductLinesBalanceAsksFirst) {
  c->Ajouter();
  ASSERT_TRUE(c->ChargerIndividu(Individu::DupontChloe));
  ASSERT_TRUE(p().ChoisirService(2));
  QStringList textes;
  for (const auto& e : p().Produits()) textes << e.Texte;
  // An ASSERT, because the lines below index the list: "<Non ventilé>" and the one product line in
  // credit.
  ASSERT_EQ(textes.size(), 2) << textes.join(U(" | ")).toStdString();
  EXPECT_EQ(textes[0], U("<Non ventilé>"));
  EXPECT_TRUE(textes[1].endsWith(U(" - Solde = ") + MontantToStr(M("3.00")))) << textes[1].toStdString();
  ASSERT_TRUE(p().ChoisirProduit(1));
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColAffectation, 1), U("Produits - Carte de self"));
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColSolde, 1), MontantToStr(M("3.00")));
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColCompte, 1), U("7088"));
  p().SaisirMontant(M("2.00"));
  // The answer is queued before the call, since the question is asked and answered inside
  // SaisirMontant.
  prompts.answers.push_back(MsgButton::Non);
  EXPECT_FALSE(p().SaisirMontant(M("10.00")));
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColMontant, 1), MontantToStr(M("2.00"))) << "no: unchanged";
  EXPECT_TRUE(prompts.questions().last().startsWith(U("Attention, le montant saisie est supérieur au solde")));
  prompts.answers.push_back(MsgButton::Oui);
  EXPECT_TRUE(p().SaisirMontant(M("10.00")));
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColMontant, 1), MontantToStr(M("10.00")));
}

// ------------------------------------------------------------------ accounts

// The school's accounts replaced by a set of its own (COMPTE has no key
// the lines depend on).
class CompteTest : public VirementTest {
protected:
  void prepareCas() override {
    exec(U("delete from COMPTE"));
    // The values follow the column list of the insert: ID, number, service, sub-service, statut,
    // product, quarter code, establishment. A null means the account is not tied to that
    // criterion, which makes it the fallback when no closer account fits.
    const char* comptes[] = {
        "(13700, 'AUTRE-ETAB', 1, 1, null, null, null, 2)",   // flat rates of the collège
        "(13701, 'SANS-ETAB', 1, 1, null, null, null, null)", // flat rates of any establishment
        "(13702, 'TICKET-T0', 1, 2, 1, null, 0, null)",       // tickets of the current quarter, statut 1
        "(13703, 'TICKET-T1', 1, 2, 1, null, 1, null)",       // tickets of an earlier quarter
        "(13704, 'TICKET', 1, 2, null, null, null, null)",    // tickets without quarter code
        "(13705, 'SELF', 2, null, null, 1, null, null)",       // the self card
        "(13706, 'PRODUITS', 2, null, null, null, null, null)",
        "(13707, 'CAFET', 5, null, null, null, null, null)",
        "(13708, 'PHOTO', 7, null, null, null, null, null)",
        "(13709, 'FOYER', 9, null, null, null, null, null)"};
    for (const char* v : comptes)
      exec(U("insert into COMPTE (ID, NUMERO, SERVICE, SOUS_SERVICE, STATUT, FRAIS, TRIMESTRE_COMPTE, ETABLISSEMENT) "
             "values ") + QString::fromLatin1(v));
    // Comes last because the insert above names TRIMESTRE_COMPTE and ETABLISSEMENT, the columns an
    // override may drop.
    prepareColonnes();
  }
  virtual void prepareColonnes() {}
  // The account found for row 1 of a new transfer of Léa (statut 1, lycée).
  QString compte(const std::function<void()>& choisir) {
    c->Ajouter();
    // EXPECT and not ASSERT: a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(c->ChargerIndividu(Individu::MartinLea));
    p().SelectionnerLigne(1);
    choisir();
    return p().Cellule(TPrelevementsVirement::ColCompte, 1);
  }
};

// Léa's establishment has no flat-rate account of its own, so the search falls back on 13701,
// which names none, and does not borrow 13700 from establishment 2. Asked for establishment 2, it
// prefers 13700 to the general account.
TEST_F(CompteTest, AnAccountOfNoEstablishmentWhenOnlyOthersHaveOne) {
  ASSERT_TRUE(p().ComptesParService());
  EXPECT_EQ(compte([this] { p().ChoisirFT(0); }), U("SANS-ETAB"));
  EXPECT_EQ(p().ChercherCompte(1, 1, 2), U("AUTRE-ETAB")) << "the collège's own account first";
}

// For statut 1, the current quarter gives code 0 and 13702. Statut 3 fits neither coded account
// and gets 13704. Quarter 1 comes before the current quarter 2, so the code becomes 1 and 13703 is
// found. The account follows each choice at once, without a separate call.
TEST_F(CompteTest, TheQuarterCodeAndStatutComeInTheirOrder) {
  EXPECT_EQ(compte([this] { p().ChoisirFT(1); }), U("TICKET-T0"));
  EXPECT_EQ(p().ChercherCompte(1, 3, 1), U("TICKET")) << "another statut: the account without statut nor code";
  p().ChoisirTrimestre(1);
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColCompte, 1), U("TICKET-T1")) << "an earlier quarter";
}

TEST_F(CompteTest, AProductOrItsServiceAndNothingForCafeteriaPhotocopiesAndCommonRoom) {
  // Done before ChargerIndividu, which reads her product lines; a line that is not in credit would
  // not be offered and ChoisirProduit(1) would have nothing to take.
  exec(U("update PM_FRAIS_DETAIL set PAYE = 8.00 where ID = 1"));
  c->Ajouter();
  ASSERT_TRUE(c->ChargerIndividu(Individu::DupontChloe));
  p().ChoisirService(2);
  // Before a product is chosen, either no account or the general one of service 2 is accepted; the
  // exact account is checked once the choice is made.
  EXPECT_TRUE(p().Cellule(TPrelevementsVirement::ColCompte, 1).isEmpty() ||
              p().Cellule(TPrelevementsVirement::ColCompte, 1) == U("PRODUITS"));
  p().ChoisirProduit(1);
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColCompte, 1), U("SELF"));
  p().ChoisirProduit(0);
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColCompte, 1), U("PRODUITS")) << "<Non ventilé>";
  // COMPTE does hold an account for each of these services (13707 to 13709), so an empty cell
  // shows that none is proposed, not that none exists.
  for (int service : {5, 7, 9}) {
    p().ChoisirService(service);
    EXPECT_TRUE(p().Cellule(TPrelevementsVirement::ColCompte, 1).isEmpty()) << service;
  }
}

class CompteSansColonnesTest : public CompteTest {
protected:
  void prepareColonnes() override {
    // These rows differ from others by the columns about to go. Without ETABLISSEMENT, 13700 would
    // look the same as 13701, and without TRIMESTRE_COMPTE the two statut 1 ticket accounts could
    // not be told apart.
    exec(U("delete from COMPTE where ID in (13700, 13702, 13703)"));
    // Ahead of the two column drops, as Firebird refuses to drop a column that a view depends on.
    exec(U("drop view COMPTES_INFOS"));  // an older database has none
    exec(U("alter table COMPTE drop ETABLISSEMENT"));
    exec(U("alter table COMPTE drop TRIMESTRE_COMPTE"));
    exec(U("insert into COMPTE (ID, NUMERO, SERVICE, SOUS_SERVICE, STATUT) values (13710, 'TICKET-S1', 1, 2, 1)"));
  }
};

TEST_F(CompteSansColonnesTest, WithoutEstablishmentAndQuarterColumnsTheStatutDecides) {
  EXPECT_EQ(compte([this] { p().ChoisirFT(0); }), U("SANS-ETAB"));
  p().ChoisirFT(1);
  EXPECT_EQ(p().Cellule(TPrelevementsVirement::ColCompte, 1), U("TICKET-S1"));
  // No account is tied to statut 3, so the one without statut is taken; the empty QVariant stands
  // for an unknown establishment.
  EXPECT_EQ(p().ChercherCompte(1, 3, QVariant()), U("TICKET"));
}

// ------------------------------------------------------------------ writing

TEST_F(VirementTest, AFlatRateMovedToAnothersTicketsMovesBothBalances) {
  const Money forfait = paye(ForfaitLea), ticket = paye(TicketChloe);
  nouveauVirement("20.00");
  c->Valider();
  EXPECT_EQ(c->Saisie, 0);
  const int id = cdm2->FinancesCDS.FieldByName(U("ID")).AsInteger();
  EXPECT_GT(id, VirementDupont);
  // In SQL a null makes the whole concatenation null, hence the coalesce around MODE.
  EXPECT_EQ(scalar(U("select TYPE_ENREG || ':' || coalesce(MODE, 'null') || ':' || MONTANT || ':' || INDIVIDU from "
                     "FINANCES where ID = ?"),
                   {id})
                .toString(),
            U("4:null:20.00:1"));
  // Both lines hold a positive 20.00; PRELEVEMENT gives the direction. Wallet 4, Chloé's tickets,
  // is credited (0) and wallet 2, Léa's flat rate, is debited (1). The inner order by fixes the
  // order in which list() joins them.
  EXPECT_EQ(scalar(U("select list(PORTE_MONNAIE || '/' || PRELEVEMENT || '/' || MONTANT || '/' || VENTIL_ON, ' ') "
                     "from (select * from VENTILATION where ENCAISSEMENT = ? order by PRELEVEMENT)"),
                   {id})
                .toString(),
            U("4/0/20.00/0 2/1/20.00/0"));
  EXPECT_EQ(scalar(U("select SERVICE_VENTILE from VENTILATION where ENCAISSEMENT = ? and PRELEVEMENT = 1"), {id}).toString(),
            U("Restauration - Forfait - T2 24/25"));
  EXPECT_EQ(paye(ForfaitLea), forfait - M("20.00"));
  EXPECT_EQ(paye(TicketChloe), ticket + M("20.00"));
}

TEST_F(VirementTest, ARefusedDebitLineChangesNothingAndARetryWritesEachLineOnce) {
  exec(U("create exception REFUS_TEST 'prélèvement refusé'"));
  // Refuses debit lines and lets credit lines in, so the failure can come after other rows of the
  // same transfer have been written. Those must disappear with the rollback.
  exec(U("create trigger REFUS_PRELEVEMENT for VENTILATION before insert as begin if (new.PRELEVEMENT = 1) then "
         "exception REFUS_TEST; end"));
  const int finances = nombre(U("select count(*) from FINANCES"));
  const int lignes = nombre(U("select count(*) from VENTILATION"));
  // Counted too because saving can create a missing wallet on the way, and a refused transfer must
  // not leave one behind.
  const int porteMonnaies = nombre(U("select count(*) from PORTE_MONNAIE"));
  const Money forfait = paye(ForfaitLea), ticket = paye(TicketChloe);
  nouveauVirement("20.00");
  EXPECT_ANY_THROW(c->Valider());
  EXPECT_EQ(nombre(U("select count(*) from FINANCES")), finances);
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION")), lignes);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE")), porteMonnaies);
  EXPECT_EQ(paye(TicketChloe), ticket);
  EXPECT_EQ(c->Saisie, 1) << "the entry stays";
  EXPECT_EQ(p().TexteTotal(), MontantToStr(M("20.00")));

  execSchema(U("drop trigger REFUS_PRELEVEMENT"), *GetGlobalConnection());
  // Nothing is typed again: the second attempt has to start from the grid. A line left marked as
  // saved by the first attempt would be missing, and one still pending in a dataset would be
  // written twice.
  c->Valider();
  const int id = cdm2->FinancesCDS.FieldByName(U("ID")).AsInteger();
  // One debit and one credit.
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {id}), 2);
  EXPECT_EQ(nombre(U("select count(*) from FINANCES")), finances + 1);
  EXPECT_EQ(paye(ForfaitLea), forfait - M("20.00"));
  EXPECT_EQ(paye(TicketChloe), ticket + M("20.00"));
}

TEST_F(VirementTest, AModifiedTransferIsHistorisedAndLosesTheLineRemoved) {
  // The stored transfer takes 6.00 from Chloé's tickets and 4.00 from her products for 10.00 on
  // Léa's flat rate. After the change the tickets bear the whole 10.00, the products regain 4.00
  // and the flat rate does not move, since the credit is still 10.00.
  const Money produits = paye(ProduitsChloe), forfait = paye(ForfaitLea);
  ouvrir(VirementDupont);
  ASSERT_TRUE(c->Modifier());
  // 10.00 off the tickets alone, onto Léa's flat rate as before.
  p().SelectionnerLigne(2);
  prompts.answers.push_back(MsgButton::Oui);
  ASSERT_TRUE(p().SupprimerLigne());
  EXPECT_EQ(prompts.questions().last(), U("Confirmer la suppression de la ventilation Produits - <Non ventilé>"));
  p().SelectionnerLigne(1);
  p().SaisirMontant(M("10.00"));
  c->Valider();
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ID = ?"), {DebitProduits}), 0);
  EXPECT_EQ(scalar(U("select MONTANT from VENTILATION where ID = ?"), {DebitTicket}).value<Money>(), M("10.00"));
  EXPECT_EQ(paye(ProduitsChloe), produits + M("4.00")) << "the products got their 4.00 back";
  EXPECT_EQ(paye(ForfaitLea), forfait);
  // After one change the transfer has two history rows, TYPE_MODIF 0 and then 1 in the order of
  // ID_MODIF.
  EXPECT_EQ(scalar(U("select list(TYPE_MODIF, ' ') from (select TYPE_MODIF from H_FINANCE where ID = ? order by ID_MODIF)"),
                   {VirementDupont})
                .toString(),
            U("0 1"));
}

// Neither the amount nor the header of the transfer changes here. The history must be written all
// the same, so a change seen in the debit lines has to be enough to trigger it.
TEST_F(VirementTest, AChangeOfTheDebitLinesAloneIsHistorised) {
  ouvrir(VirementDupont);
  ASSERT_TRUE(c->Modifier());
  p().SelectionnerLigne(1);
  p().ChoisirCompte(U("7088"));
  c->Valider();
  // The line stores the ID of the account, not its number: 7088 is account 3.
  EXPECT_EQ(scalar(U("select COMPTE from VENTILATION where ID = ?"), {DebitTicket}).toInt(), 3);
  EXPECT_EQ(nombre(U("select count(*) from H_FINANCE where ID = ?"), {VirementDupont}), 2);
  EXPECT_EQ(scalar(U("select MONTANT from VENTILATION where ID = ?"), {DebitProduits}).value<Money>(), M("4.00"))
      << "an unchanged line is left alone";
}

class DouzeLignesTest : public VirementTest {
protected:
  // Twelve debits of 1.00 off her tickets for one credit of 12.00.
  void prepareCas() override {
    exec(U("update VENTILATION set MONTANT = 12.00 where ID = 13702"));
    exec(U("update FINANCES set MONTANT = 12.00 where ID = 13700"));
    exec(U("delete from VENTILATION where ID in (13700, 13701)"));
    for (int i = 0; i < 12; ++i)
      exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON, "
             "SERVICE_VENTILE) values (?, 13700, 4, 1.00, 1, 0, 0, 'Restauration - Ticket - T2 24/25')"),
           {13710 + i});
    // The lines were inserted with explicit IDs, which do not advance the generator; set to the
    // last one used, it gives 13722 next and cannot collide.
    exec(U("set generator VENTILATION to 13721"));
  }
};

TEST_F(DouzeLignesTest, EveryStoredLineIsShownAndKept) {
  ouvrir(VirementDupont);
  EXPECT_GE(p().NombreLignes(), 12);
  EXPECT_EQ(p().Ligne(12).VentilationId, 13721);
  EXPECT_EQ(p().TexteTotal(), MontantToStr(M("12.00")));
  ASSERT_TRUE(c->Modifier());
  p().SelectionnerLigne(12);
  p().ChoisirCompte(U("7067"));
  c->Valider();
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = 13700 and PRELEVEMENT = 1")), 12);
  EXPECT_EQ(scalar(U("select COMPTE from VENTILATION where ID = 13721")).toInt(), 1);
}

// Each text would change the meaning of a statement it was pasted into; taken as a value it
// matches no badge and no individual is set. Spaces around a real badge are tolerated.
TEST_F(VirementTest, ABadgeIsAValueNeverSql) {
  c->Ajouter();
  for (const char* badge : {"12 or 1=1", "O'1", "1001)"}) {
    EXPECT_FALSE(c->ChargerIndividuBadge(QString::fromLatin1(badge))) << badge;
    EXPECT_EQ(p().Individu(), 0) << badge;
  }
  EXPECT_TRUE(c->ChargerIndividuBadge(U(" 1001 ")));
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("INDIVIDU")).AsInteger(), Individu::MartinLea);
  EXPECT_EQ(cdm2->FinancesCDS.FieldByName(U("NOM_PRENOM")).AsString(), U("MARTIN Léa"));
}

TEST_F(VirementTest, ADeletedTransferTakesItsLinesAndGivesTheMoneyBack) {
  const Money ticket = paye(TicketChloe), forfait = paye(ForfaitLea);
  ouvrir(VirementDupont);
  prompts.answers.push_back(MsgButton::Non);
  EXPECT_FALSE(c->Supprimer());
  // The two debits and the credit.
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {VirementDupont}), 3) << "refused: kept";
  // Located again so that the second attempt works on this transfer wherever the refused one left
  // the dataset.
  ASSERT_TRUE(cdm2->FinancesCDS.Locate(U("ID"), VirementDupont));
  prompts.answers.push_back(MsgButton::Oui);
  EXPECT_TRUE(c->Supprimer());
  EXPECT_EQ(nombre(U("select count(*) from FINANCES where ID = ?"), {VirementDupont}), 0);
  EXPECT_EQ(nombre(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {VirementDupont}), 0);
  // Deleting reverses both directions: the 6.00 debited returns to the tickets, and the 10.00
  // credited is taken off Léa's flat rate.
  EXPECT_EQ(paye(TicketChloe), ticket + M("6.00"));
  EXPECT_EQ(paye(ForfaitLea), forfait - M("10.00"));
}

TEST_F(VirementTest, AnEarlierYearChosenOnOneRowLeavesTheOthersOnTheCurrentYear) {
  // Stands in for the dialog that asks for a year and quarter, and answers the previous year;
  // returning 1 accepts the choice. It stays installed until it is set back to nullptr after the
  // validation.
  SetSaisieTrimestreAnnee([](int& annee, int& trimestre, int) {
    annee = Annee - 1;
    trimestre = 2;
    return 1;
  });
  nouveauVirement("20.00");
  p().SelectionnerLigne(1);
  // Lowered so that 15.00 + 5.00 still makes the 20.00 of the transfer and of the credit.
  p().SaisirMontant(M("15.00"));
  p().SelectionnerLigne(2);
  p().ChoisirService(1);
  // Position 0 is the entry for an earlier year and calls the replacement above. The year belongs
  // to the row: row 2 moves to 2023 and row 1 keeps 2024.
  p().ChoisirTrimestre(0);
  p().ChoisirFT(0);
  p().SaisirMontant(M("5.00"));
  EXPECT_EQ(p().Ligne(2).Annee, Annee - 1);
  c->Valider();
  SetSaisieTrimestreAnnee(nullptr);
  const int id = cdm2->FinancesCDS.FieldByName(U("ID")).AsInteger();
  // Ordered by ID, the lines come out in the order they were written, row 1 first. Each is joined
  // to its wallet because the year and quarter are read from there.
  EXPECT_EQ(scalar(U("select list(p.ANNEE || '-' || p.TRIMESTRE || ':' || v.MONTANT, ' ') from (select * from "
                     "VENTILATION where ENCAISSEMENT = ? and PRELEVEMENT = 1 order by ID) v join PORTE_MONNAIE p on "
                     "p.ID = v.PORTE_MONNAIE"),
                   {id})
                .toString(),
            U("2024-2:15.00 2023-2:5.00"));
}

}  // namespace
