// The balances engine on the school: the wallets it loads, the steps it asks
// of the scholarship module and in what order, what the distribution is
// given, and the balances it answers.
#include "finance/calcul_soldes.h"
#include "aids/bourse_dm.h"
#include "foundation/common/amount_routines.h"
#include "finance/cdm_monnaie.h"
#include "finance/monnaie_test_support.h"
#include "finance/porte_monnaie.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/testing/school_bourses.h"
#include <gtest/gtest.h>

using namespace Ecole;

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the same
// namespace as Money. Moved into the unnamed namespace below, it would no longer be picked up, and
// failed comparisons would not show readable amounts.
static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {
Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }
Money enMonnaie(const QVariant& v) { return v.canConvert<Money>() ? v.value<Money>() : Money::fromDouble(v.toDouble()); }

// A distribution that notes its two steps in the module's journal.
class VentilationNotee : public Tventilation {
public:
  // The journal is held by reference and belongs to the scholarship module that makes this object,
  // so that module must outlive the distribution. The fixture keeps to this by releasing the
  // engine before the module.
  explicit VentilationNotee(QStringList& journal) : journal_(journal) {}
  void VentilerBourses() override {
    // Noted before the base class runs, so the journal gives the order in which the steps start.
    // The real distribution still follows, and the amounts the tests read are computed ones.
    journal_ << QStringLiteral("VentilerBourses");
    Tventilation::VentilerBourses();
  }
  void VentilerAides() override {
    journal_ << QStringLiteral("VentilerAides");
    Tventilation::VentilerAides();
  }

private:
  QStringList& journal_;
};

// A scholarship module with set totals and values, noting each call the
// engine makes and what it passes.
class BoursesFactices : public TBourseDM {
public:
  // The last argument decides whether the module becomes the program's shared one: the test of the
  // unbound engine passes true and then finds its module through ::BourseDM(). With false the fake
  // stays private to its test.
  BoursesFactices() : TBourseDM(nullptr, nullptr, false) {}
  QStringList Journal;
  // Tests set these before a computation. They are kept apart from the base class's fields of
  // similar meaning because ChargerIndividu assigns those, and values put there directly would be
  // replaced at the next load.
  Money NonPayees, Payees, Forcees, SurRemise, Plafonnees, TicketRepas, TotalAides;
  TBourseIndivValeurs Valeurs;
  // One list serves scholarship codes and reduction identifiers alike, since both IsBourseTraitee
  // and EstReductionTraitee look in it. Empty by default, so nothing counts as processed.
  QList<int> Traitees;
  QList<TReduction> ReductionsFactices;
  bool ExonerationEchoue = false;

  void ChargerIndividu(int individu) override {
    Journal << QStringLiteral("ChargerIndividu(%1)").arg(individu);
    // The base class loads first and the scripted values are put over the result. In the other
    // order the load could replace them. Each new computation copies them again, so a change to
    // the script takes effect at the next load.
    TBourseDM::ChargerIndividu(individu);
    BoursesNonPayees = NonPayees;
    BoursesPayees = Payees;
    BoursesDeductionForcee = Forcees;
    BoursesRemisePrincipe = SurRemise;
    AidesPlafonnees = Plafonnees;
    AidesTicketRepas = TicketRepas;
    BourseIndiv = Valeurs;
    // An empty list leaves the reductions the base class loaded, so a test that scripts none works
    // with those of the database.
    if (!ReductionsFactices.isEmpty()) Reductions = ReductionsFactices;
  }
  // The base class is not called: the request is noted and no line is written. The first number is
  // the paid flag as 0 or 1, the second the amount with two decimals, so "(1,4.00)" means a paid
  // line of 4.00.
  void MajLigneRemisePrincipe(bool paye, Money montant) override {
    Journal << QStringLiteral("MajLigneRemisePrincipe(%1,%2)").arg(int(paye)).arg(montant.toFixed(2));
  }
  void CalculerAidesPourcent(Money base) override {
    Journal << QStringLiteral("CalculerAidesPourcent(%1)").arg(base.toFixed(2));
  }
  void CalculerAidesTicketRepas() override { Journal << QStringLiteral("CalculerAidesTicketRepas"); }
  void EcrireQuotientBourses(TQuotientBourses& q) override {
    Journal << QStringLiteral("EcrireQuotientBourses(%1)").arg(q.GetTotal().toFixed(2));
  }
  void EcrireReductionBourse(TReductionBourses& r) override {
    Journal << QStringLiteral("EcrireReductionBourse(%1,%2)").arg(r.IdReduction).arg(r.GetMontantReduction().toFixed(2));
  }
  void AppliquerExoneration(Money solde) override {
    // The call is noted before the failure is thrown, so a test can see both that the exemption
    // was asked for, with which balance, and that the computation went on after it failed.
    Journal << QStringLiteral("AppliquerExoneration(%1)").arg(solde.toFixed(2));
    if (ExonerationEchoue) throw Error(QStringLiteral("Exonération impossible"));
  }
  bool IsBourseTraitee(int code) const override { return Traitees.contains(code); }
  bool EstReductionTraitee(int code) const override { return Traitees.contains(code); }
  // The scripted total stands in for a sum over the aid rows, so the tests can give the
  // distribution a total without making any aid.
  Money GetTotalAides() const override { return TotalAides; }
  void CalculerBoursesIndividu() override { Journal << QStringLiteral("CalculerBoursesIndividu"); }
  // The distribution writes to the same journal as the module, which puts both sides in one list
  // and lets a test check how scholarship steps and distribution steps follow each other.
  std::unique_ptr<Tventilation> CreerVentilation() override { return std::make_unique<VentilationNotee>(Journal); }

  // The calls of the scholarship side only, without the distribution's.
  QStringList Etapes() const {
    // The split rests on the names: the distribution's two entries start with "Ventiler" and no
    // entry of the module does. A new journal entry with that prefix would land on the wrong side.
    QStringList e;
    for (const QString& a : Journal)
      if (!a.startsWith(QStringLiteral("Ventiler"))) e << a;
    return e;
  }
  QStringList Ventilation() const { return Journal.filter(QStringLiteral("Ventiler")); }
};

class QuotientAideScripte : public TQuotientFamilialAide {
public:
  // Both amounts start at zero, so a test that sets one of them gets no aid on the other wallet.
  // They are returned as they stand, without any family quotient computation.
  Money Forfait, Ticket;
  Money GetAideForfait() const override { return Forfait; }
  Money GetAideTicket() const override { return Ticket; }
};
}  // namespace

class CalculSoldesTest : public MonnaieTest {
protected:
  void TearDown() override {
    // The engine goes first because it holds plain pointers to both modules and owns a
    // distribution that may refer to the fake's journal. The base fixture is torn down last, as
    // the wallet module bound to the engine comes from it.
    calcul_.reset();
    bourses_.reset();
    MonnaieTest::TearDown();
  }
  // The engine bound to a wallet module and a scholarship module made now
  // (the settings read as the database holds them at this point).
  TCalculSoldes& moteur(bool factice = true) {
    // The old engine is released before its modules are replaced, so it does not outlive what it
    // points to. References returned by an earlier call are dead from here on, and tests that need
    // new settings must use the newly returned engine.
    calcul_.reset();
    creer();
    if (factice)
      bourses_ = std::make_unique<BoursesFactices>();
    else
      bourses_ = std::make_unique<TBourseDM>(nullptr, nullptr, false);
    calcul_ = std::make_unique<TCalculSoldes>();
    // Both modules are bound before the first computation. Otherwise the engine would make modules
    // of its own, and the tests would look at a wallet module and a journal it does not use.
    calcul_->SetCDMMonnaie(monnaie.get());
    calcul_->SetBourseDM(bourses_.get());
    return *calcul_;
  }
  // The cast is unchecked and holds only after moteur() with its default argument. After
  // moteur(false) the module is a plain TBourseDM and this must not be called.
  BoursesFactices& factice() { return static_cast<BoursesFactices&>(*bourses_); }
  QString porteMonnaies() {
    // Puts the paid, consumed and scholarship amounts of every wallet row into one text, in
    // identifier order, so that comparing two calls shows whether a row was added, removed or
    // changed in these columns. A null counts as 0, so a change from null to 0 does not show.
    return scalar(U("select list(ID || ':' || coalesce(PAYE, 0) || ':' || coalesce(CONSOMME, 0) || ':' ||"
                    " coalesce(BOURSES, 0)) from (select * from PORTE_MONNAIE order by ID)"))
        .toString();
  }

  std::unique_ptr<TBourseDM> bourses_;
  std::unique_ptr<TCalculSoldes> calcul_;
};

// ---------------------------------------------------------------- wallets

TEST_F(CalculSoldesTest, AnIndividualWithoutRowsGetsThemPricedByHisRegime) {
  // A free meal between the two ticket prices: not a price of its own.
  exec(U("update TARIF set TARIF2 = 0 where ID = ?"), {FinanceAcces::TarifTicketDiner});
  // Gives the regime a price of 3.50 beside the 3.20 expected as PrixRepas below. These two
  // different prices are why the ticket wallet must report TarifMultiple, while the price set to 0
  // above must not count.
  exec(U("insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, PREPAIEMENT, NB_JOUR_SEM,"
         " ANNEE) values (12000, ?, ?, 3.50, 3.50, 3.50, 2, 1, 3, 2024)"),
       {FinanceAcces::Gouter, FinanceAcces::RegimeDemiPension3J});
  // Counts the rows one individual should have: two restaurant rows tied to the quarter and the
  // year, and one fees row tied to the year alone. The expected 3 is therefore 2 + 1.
  auto lignes = [this] {
    return scalar(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and ((SERVICE = 1 and TRIMESTRE = ?"
                    " and ANNEE = ? and SOUS_SERVICE in (1, 2)) or (SERVICE = 2 and ANNEE = ?))"),
                  {FinanceAcces::GrisMalo, Trimestre, Annee, Annee})
        .toInt();
  };
  // The individual must start without rows, otherwise the 3 found after the computation would not
  // show that the computation made them.
  ASSERT_EQ(lignes(), 0);
  TCalculSoldes& s = moteur(false);
  s.CalculSoldeIndividu(FinanceAcces::GrisMalo);
  EXPECT_EQ(lignes(), 3);
  const TPorteMonnaieForfait& f = *s.GetPorteMonnaieForfait();
  EXPECT_EQ(f.GetMontant(), M("90"));  // 60 + 30
  EXPECT_TRUE(f.TarifMultiple);
  EXPECT_TRUE(f.IsPrepaiement());
  // Nothing has been paid on the new wallet, so its balance is the whole amount due, 0 - 90.
  EXPECT_EQ(f.GetSolde(), M("-90"));
  const TPorteMonnaieTicket& t = *s.GetPorteMonnaieTicket();
  EXPECT_EQ(t.PrixRepas, M("3.20"));
  EXPECT_TRUE(t.TarifMultiple);
  EXPECT_EQ(t.GetCreditRepas(), -1);
  // The fees are checked against the database's own procedure rather than a fixed figure, so the
  // test follows the prices of the test school.
  EXPECT_EQ(s.GetPorteMonnaieFrais()->GetMontant(),
            enMonnaie(scalar(U("select mt from CalculMontantFrais(?)"), {FinanceAcces::GrisMalo})));
}

// The wallets alone (the access decision's reading): the two restaurant
// wallets and the scholarships paid on no service in one statement, the
// same figures as the loaders with their datasets; an individual without
// his wallets goes through the loaders, which make them.
TEST_F(CalculSoldesTest, TheWalletsAloneGiveTheLoadersFigures) {
  // Row 907 is BlancHugo's wallet without service. Its 12.50 must come out as DejaVerse whether it
  // is read with the wallets in one statement or by the loaders.
  exec(U("update PORTE_MONNAIE set BOURSES = 12.50 where ID = 907"));
  struct Figures {
    int forfait = 0, ticket = 0;
    Money soldeForfait, montantForfait, soldeTicket, prixRepas, consomme, paye, dejaVerse;
    bool multiple = false, prepaiement = false, tarifTicket = false;
    // The defaulted comparison covers every field, so a figure added to the struct is compared
    // without further change, provided the lambda below fills it in the same position.
    bool operator==(const Figures&) const = default;
  };
  const auto figures = [](TCalculSoldes& s) {
    const TPorteMonnaieForfait& f = *s.GetPorteMonnaieForfait();
    const TPorteMonnaieTicket& t = *s.GetPorteMonnaieTicket();
    return Figures{f.Id, t.Id, f.GetSolde(), f.GetMontant(), t.GetSolde(), t.PrixRepas, t.GetConsomme(), t.Paye,
                   s.Ventilation() ? s.Ventilation()->DejaVerse : Money(), t.TarifMultiple, t.PrepaiementRegime,
                   t.TarifExiste};
  };
  // GrisMalo has no wallets at the start, so he takes the way through the loaders that make them.
  // The casts give the list a single element type.
  for (const int individu : {int(FinanceAcces::BlancHugo), int(Individu::BernardEmma), int(FinanceAcces::GrisMalo)}) {
    SCOPED_TRACE(individu);
    TCalculSoldes& s = moteur(false);
    s.SansJeux = true;
    s.CalculSoldeIndividu(individu, true);
    const Figures seuls = figures(s);
    // An identifier other than 0 shows that the wallet stands on a database row. For GrisMalo this
    // also shows that his rows were made during this first pass.
    EXPECT_NE(seuls.forfait, 0);
    EXPECT_NE(seuls.ticket, 0);
    s.SansJeux = false;
    s.CalculSoldeIndividu(individu, true);
    EXPECT_TRUE(monnaie->PorteMonnaieTicketCDS.Active());
    EXPECT_TRUE(figures(s) == seuls);
    if (individu == FinanceAcces::BlancHugo) EXPECT_EQ(seuls.dejaVerse, M("12.50"));
    // A second reading alone, the wallets being there now.
    s.SansJeux = true;
    // For GrisMalo this is the first pass that finds his rows already there when it reads the
    // wallets alone. The pass before left the ticket dataset open, so finding it inactive
    // afterwards shows that this mode closes it.
    s.CalculSoldeIndividu(individu, true);
    EXPECT_TRUE(figures(s) == seuls);
    EXPECT_FALSE(monnaie->PorteMonnaieTicketCDS.Active());
  }
}

// A read-only workstation (Options/ConsultationSeule) computes an individual
// without wallets from his regime's prices, as a writing one does, but
// leaves the wallets missing: the writing workstation that loads him next
// makes them.
TEST_F(CalculSoldesTest, AReadOnlyWorkstationComputesWithoutCreatingWallets) {
  auto lignes = [this] {
    return scalar(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {FinanceAcces::GrisMalo}).toInt();
  };
  ASSERT_EQ(lignes(), 0);
  TCalculSoldes& s = moteur(false);
  // Set after the engine and its modules are made and switched back further down on the same
  // engine, so the setting has to be looked at during each computation and not once at creation.
  ini->ConsultationSeule = true;
  s.CalculSoldeIndividu(FinanceAcces::GrisMalo);
  EXPECT_EQ(lignes(), 0);
  // The balances are kept by value because the next computation changes the wallets. They are
  // compared at the end with those of the writing workstation.
  const Money forfait = s.GetPorteMonnaieForfait()->GetSolde();
  const Money ticket = s.GetPorteMonnaieTicket()->GetSolde();
  const Money frais = s.GetPorteMonnaieFrais()->GetSolde();
  EXPECT_NE(s.GetPorteMonnaieForfait()->GetMontant(), Money());
  // Asking for a service's balance computes the individual again, a second way by which wallets
  // could be made. The row count after it must still be 0.
  EXPECT_EQ(s.CalculSoldeService(FinanceAcces::GrisMalo, 1), forfait + ticket);
  EXPECT_EQ(lignes(), 0);

  ini->ConsultationSeule = false;
  s.CalculSoldeIndividu(FinanceAcces::GrisMalo);
  EXPECT_EQ(lignes(), 3);
  EXPECT_EQ(s.GetPorteMonnaieForfait()->GetSolde(), forfait);
  EXPECT_EQ(s.GetPorteMonnaieTicket()->GetSolde(), ticket);
  EXPECT_EQ(s.GetPorteMonnaieFrais()->GetSolde(), frais);
}

// A receipt line on the ticket wallet and an accepted passage reach the
// next computation through the rows the database keeps, and nothing else.
TEST_F(CalculSoldesTest, AReceiptLineAndAPassageMoveTheTicketBalanceByTheirAmounts) {
  TCalculSoldes& s = moteur(false);
  s.CalculSoldeIndividu(FinanceAcces::BlancHugo);
  const Money avant = s.GetPorteMonnaieTicket()->GetSolde();
  const Money forfaitAvant = s.GetPorteMonnaieForfait()->GetSolde();
  exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, DATE_ENCAISSEMENT, MODE, TYPE_ENREG, TRIMESTRE, ANNEE,"
         " SUPPRESSION, NON_MODIFIABLE) values (12000, ?, 20.00, '2025-01-20 09:00:00', 2, 1, 2, 2024, 0, 0)"),
       {FinanceAcces::BlancHugo});
  // The receipt alone names no wallet. This line ties it to the ticket wallet, and its
  // ENCAISSEMENT is the identifier of the receipt inserted just above, so the receipt has to be
  // there first.
  exec(U("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT, SUPPRESSION, VENTIL_ON)"
         " values (12000, 12000, ?, 20.00, 0, 0, 0)"),
       {FinanceAcces::TicketBlanc});
  exec(U("insert into PASSAGE (ID, JOUR, HEURE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, IDREPAS, PORTE_MONNAIE)"
         " values (12000, '2025-01-20', '2025-01-20 12:00:00', 1, 1, 3.10, ?, 0, 1, ?)"),
       {FinanceAcces::BlancHugo, FinanceAcces::TicketBlanc});
  s.CalculSoldeIndividu(FinanceAcces::BlancHugo);
  // The 20.00 paid in less the 3.10 eaten gives 16.90. The flat rate must not move, as neither row
  // names its wallet.
  EXPECT_EQ(s.GetPorteMonnaieTicket()->GetSolde() - avant, M("16.90"));
  EXPECT_EQ(s.GetPorteMonnaieForfait()->GetSolde(), forfaitAvant);
}

TEST_F(CalculSoldesTest, FamilyQuotientPricingAndTheCombinedWallet) {
  TCalculSoldes& s = moteur(false);
  s.CalculSoldeIndividu(FinanceAcces::NoirInes);
  EXPECT_FALSE(s.GetPorteMonnaieForfait()->TarifQuotient);
  EXPECT_EQ(s.GetPorteMonnaieOneService(), nullptr);

  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1, FINANCE_ONE_SERVICE = 1"));
  // These settings live in one shared instance. It is released after the update so that the next
  // engine works with the new row and not with values taken before it.
  TQuotientfamilialParams::Liberer();
  // A new engine is needed for the changed settings, and making it destroys the one behind s,
  // which must not be used after this line.
  TCalculSoldes& qf = moteur(false);
  qf.CalculSoldeIndividu(FinanceAcces::NoirInes);
  // The family quotient's loader made the computation object the
  // engine's scholarship steps read.
  ASSERT_NE(monnaie->QuotientAide, nullptr);
  EXPECT_EQ(monnaie->QuotientAide->IndividuCalcule, FinanceAcces::NoirInes);
  ASSERT_NE(qf.GetPorteMonnaieOneService(), nullptr);
  EXPECT_EQ(qf.CalculSoldeService(FinanceAcces::NoirInes, 6),
            qf.GetPorteMonnaieOneService()->GetSolde(false));
}

TEST_F(CalculSoldesTest, IndividualZeroEmptiesTheWalletsAndReadsNothing) {
  TCalculSoldes& s = moteur();
  s.CalculSoldeIndividu(FinanceAcces::BlancHugo);
  // The dataset has to be open at this point, otherwise finding it closed after the computation
  // for 0 would prove nothing.
  ASSERT_TRUE(monnaie->PorteMonnaieTicketCDS.Active());
  const auto avant = db->statementCount();
  s.CalculSoldeIndividu(0);
  // An equal statement count shows that individual 0 is handled without any database access, the
  // emptying of the wallets included.
  EXPECT_EQ(db->statementCount(), avant);
  EXPECT_EQ(s.GetPorteMonnaieForfait()->GetSolde(), Money());
  EXPECT_EQ(s.GetPorteMonnaieTicket()->GetSolde(), Money());
  EXPECT_FALSE(monnaie->PorteMonnaieTicketCDS.Active());
  // The journal is not cleared between the two computations, and these four entries all come from
  // the first one. Individual 0 therefore runs neither the scholarship steps nor the distribution.
  const QStringList journal{U("ChargerIndividu(900)"), U("MajLigneRemisePrincipe(0,0.00)"), U("VentilerAides"),
                            U("VentilerBourses")};
  EXPECT_EQ(factice().Journal, journal);
}

// ---------------------------------------------------------------- the scholarship steps

struct CasEtapes {
  const char* nom;
  const char* parametres;  // the PARAM_BOURSES settings, SQL
  // Runs on the fake once the module exists and before the computation. The SQL settings run
  // earlier, before the engine is made, because the modules read them at that point.
  std::function<void(BoursesFactices&)> preparer;
  QStringList etapes;      // after ChargerIndividu and the remise line
};

class EtapesBoursesTest : public CalculSoldesTest, public testing::WithParamInterface<CasEtapes> {};

TEST_P(EtapesBoursesTest, StepsInOrderUnderTheirSettings) {
  const CasEtapes& c = GetParam();
  if (*c.parametres) exec(QString::fromLatin1(c.parametres));
  TCalculSoldes& s = moteur();
  if (c.preparer) c.preparer(factice());
  s.CalculSoldeIndividu(FinanceAcces::BlancHugo);
  QStringList attendu{U("ChargerIndividu(900)")};
  // The base for percentage aids is the flat rate's amount less RemiseOrdre. It is worked out from
  // the loaded wallet, so the expected text follows the prices of the test school.
  const Money base = s.GetPorteMonnaieForfait()->GetMontant() - s.GetPorteMonnaieForfait()->RemiseOrdre;
  // The exemption is asked for before the distribution, but these balances are read after it. What
  // the distribution put on each wallet is taken off again to get back the balance the exemption
  // was given.
  const Money restauration = s.GetPorteMonnaieForfait()->GetSolde() - s.GetPorteMonnaieForfait()->AidesCalcul -
                             s.GetPorteMonnaieForfait()->BoursesCalcul + s.GetPorteMonnaieTicket()->GetSolde() -
                             s.GetPorteMonnaieTicket()->AidesCalcul - s.GetPorteMonnaieTicket()->BoursesCalcul;
  // Each step is copied because replace() changes the string in place and the parameter is
  // constant. Steps without a placeholder pass through unchanged.
  for (QString e : c.etapes)
    attendu << e.replace(U("<base>"), base.toFixed(2)).replace(U("<restauration>"), restauration.toFixed(2));
  QStringList etapes = factice().Etapes();
  // There must be at least the load and the remise line before the entry at index 1 is removed.
  // The assertion ends the test here rather than letting it remove an entry that is not there.
  ASSERT_FALSE(etapes.size() < 2);
  etapes.removeAt(1);  // the remise line, below
  EXPECT_EQ(etapes, attendu);
  // The distribution ran whatever the steps did.
  EXPECT_EQ(factice().Ventilation().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Parametres, EtapesBoursesTest,
    testing::Values(
        CasEtapes{"Aucune", "", nullptr, {}},
        CasEtapes{"AidesPourcentEtTicketRepas", "update PARAM_BOURSES set USE_AIDES_POURCENT = 1, USE_AIDE_TICKET_REPAS = 1",
                  nullptr, {U("CalculerAidesPourcent(<base>)"), U("CalculerAidesTicketRepas")}},
        // The quotient: 50 % then 50 % of the flat rate's remise base (30.00).
        CasEtapes{"Quotient", "update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 1, USE_REDUCTION = 1",
                  [](BoursesFactices& b) {
                    b.Valeurs.Existe = true;
                    // The second rate applies to what the first leaves: 30.00 x 50 % = 15.00, then
                    // 15.00 x 50 % = 7.50, together 22.50. Applying both rates to the full base
                    // would give 30.00.
                    b.Valeurs.Quotient1 = b.Valeurs.Quotient2 = M("50");
                  },
                  {U("EcrireQuotientBourses(22.50)")}},
        CasEtapes{"QuotientTraite", "update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 1",
                  [](BoursesFactices& b) {
                    b.Valeurs.Quotient1 = M("50");
                    // With the first quotient already processed and the second left at 0, the
                    // total is 0.00. The write is still expected, so the module is told about the
                    // zero and not skipped.
                    b.Traitees << Quotient_Bourses1;
                  },
                  {U("EcrireQuotientBourses(0.00)")}},
        // A reduction is written only when the individual has one.
        CasEtapes{"SansReduction", "update PARAM_BOURSES set USE_REDUCTION = 1", nullptr, {}},
        CasEtapes{"Reduction", "update PARAM_BOURSES set USE_REDUCTION = 1",
                  [](BoursesFactices& b) {
                    b.Valeurs.Existe = true;
                    b.Valeurs.ReductionBoursesDef = 12001;
                    // The identifier must match ReductionBoursesDef for the reduction to be found.
                    // Its 10 % of the 30.00 base gives the expected 3.00.
                    b.ReductionsFactices << TBourseDM::TReduction{12001, M("10"), U("Réduction 10 %"), false};
                  },
                  {U("EcrireReductionBourse(12001,3.00)")}},
        CasEtapes{"ReductionTraitee", "update PARAM_BOURSES set USE_REDUCTION = 1",
                  [](BoursesFactices& b) {
                    b.Valeurs.ReductionBoursesDef = 12001;
                    b.ReductionsFactices << TBourseDM::TReduction{12001, M("10"), U("Réduction 10 %"), false};
                    // A processed reduction is still written, with 0.00, unlike the case of an
                    // individual without any reduction, where no call is made.
                    b.Traitees << 12001;
                  },
                  {U("EcrireReductionBourse(12001,0.00)")}},
        // An exemption that fails leaves the computation going.
        CasEtapes{"ExonerationEchoue", "update PARAM_BOURSES set EXONERATION_ID = 12002",
                  [](BoursesFactices& b) { b.ExonerationEchoue = true; }, {U("AppliquerExoneration(<restauration>)")}}),
    [](const testing::TestParamInfo<CasEtapes>& i) { return std::string(i.param.nom); });

TEST_F(CalculSoldesTest, RemiseDePrincipeLineUnlessProcessed) {
  exec(U("update PARAM_BOURSES set REMISEPRINCIPEPAYE = 1"));
  TCalculSoldes& s = moteur();
  // These go into the fake's script and reach the module when CalculSoldeIndividu loads the
  // individual, so they have to be set before that call.
  factice().Valeurs.Existe = true;
  factice().Valeurs.RemisePrincipe = 20;
  factice().SurRemise = M("10");
  s.CalculSoldeIndividu(FinanceAcces::BlancHugo);
  const TRemisePrincipe& r = *s.RemisePrincipe();
  EXPECT_EQ(r.Montant, s.GetPorteMonnaieForfait()->GetRemisePrincipeRestante());
  EXPECT_EQ(r.MontantTicket, s.GetPorteMonnaieTicket()->ConsommeRemisePrincipe);
  EXPECT_EQ(r.Deduit, M("10"));
  EXPECT_TRUE(r.Paye);
  // (30.00 of his regime period's remise base - 10) x 20 %
  EXPECT_EQ(r.Montant, M("30"));
  EXPECT_EQ(r.MontantTicket, Money());
  // Of the 30.00 base, the 10.00 already covered by scholarships comes off first: 20.00 x 20 % =
  // 4.00. The leading 1 comes from the REMISEPRINCIPEPAYE setting.
  EXPECT_EQ(factice().Journal.at(1), U("MajLigneRemisePrincipe(1,4.00)"));

  // Once the remise is processed, its rate is taken as 0 although the individual still has 20. A
  // line is written all the same, as 0.00 and unpaid, even with the paid setting still on.
  factice().Traitees << RemisePrincipe;
  // Cleared so that index 1 is the remise line of the second computation and not that of the
  // first.
  factice().Journal.clear();
  s.CalculSoldeIndividu(FinanceAcces::BlancHugo);
  EXPECT_EQ(s.RemisePrincipe()->Taux, 0);
  EXPECT_EQ(factice().Journal.at(1), U("MajLigneRemisePrincipe(0,0.00)"));
}

// ---------------------------------------------------------------- what the distribution is given

struct CasEntrees {
  const char* nom;
  const char* parametres;
  int individu;
  bool sansFrais;
  std::function<void(BoursesFactices&)> preparer;
  // Gets the distribution for its inputs and the engine for the wallets, so a case can check both
  // what went in and what was copied back.
  std::function<void(const Tventilation&, TCalculSoldes&)> verifier;
};

class EntreesVentilationTest : public CalculSoldesTest, public testing::WithParamInterface<CasEntrees> {};

TEST_P(EntreesVentilationTest, FromTheWalletsTheSettingsAndTheModule) {
  const CasEntrees& c = GetParam();
  if (*c.parametres) exec(QString::fromLatin1(c.parametres));
  TCalculSoldes& s = moteur();
  if (c.preparer) c.preparer(factice());
  s.CalculSoldeIndividu(c.individu, c.sansFrais);
  ASSERT_NE(s.Ventilation(), nullptr);
  c.verifier(*s.Ventilation(), s);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EntreesVentilationTest,
    testing::Values(
        // No wallet in use: the ticket takes the 30 to deduct.
        CasEntrees{"AucunPorteMonnaieUtilise", "update INDIVIDU set REGIME = 6 where ID = 20", Individu::GirardLina,
                   true, [](BoursesFactices& b) { b.NonPayees = M("30"); },
                   [](const Tventilation& v, TCalculSoldes& s) {
                     // Neither the flat rate nor the fees are in use here, so the whole 30 has one
                     // place to go. The ticket balance equals it because nothing else moves that
                     // wallet.
                     EXPECT_FALSE(v.ForfaitUtilise);
                     EXPECT_FALSE(v.FraisUtilise);
                     EXPECT_TRUE(v.TicketUtilise);
                     EXPECT_EQ(v.BoursesADeduire, M("30"));
                     EXPECT_EQ(s.GetPorteMonnaieTicket()->BoursesCalcul, M("30"));
                     EXPECT_EQ(s.GetPorteMonnaieTicket()->GetSolde(), M("30"));
                   }},
        CasEntrees{"PlafondLimite", "", FinanceAcces::BlancHugo, false,
                   [](BoursesFactices& b) {
                     b.Valeurs.Existe = true;
                     // Type 1 makes the amount an upper limit, type 2 in the next case an imposed
                     // one. It goes to one of the two ceilings and the other stays at zero.
                     b.Valeurs.DeductionType = 1;
                     b.Valeurs.DeductionMontant = M("40");
                   },
                   [](const Tventilation& v, TCalculSoldes&) {
                     EXPECT_EQ(v.PlafondLimite, M("40"));
                     EXPECT_EQ(v.PlafondImpose, Money());
                     EXPECT_FALSE(v.VerserExcedent);
                   }},
        CasEntrees{"PlafondImposeEtExcedentVerse", "", FinanceAcces::BlancHugo, false,
                   [](BoursesFactices& b) {
                     b.Valeurs.Existe = true;
                     b.Valeurs.DeductionType = 2;
                     b.Valeurs.DeductionMontant = M("40");
                     b.Valeurs.PayeExcedant = true;
                   },
                   [](const Tventilation& v, TCalculSoldes&) {
                     EXPECT_EQ(v.PlafondLimite, Money());
                     EXPECT_EQ(v.PlafondImpose, M("40"));
                     EXPECT_TRUE(v.VerserExcedent);
                   }},
        // Without a BOURSE_INDIV row neither ceiling nor payment of the excess.
        CasEntrees{"SansBourseIndiv", "update PARAM_BOURSES set FRAISPAYE = 1", FinanceAcces::BlancHugo, false,
                   [](BoursesFactices& b) {
                     // The same kinds of values as in the cases above, but with Existe left false,
                     // so they must be ignored. FraisExclus comes from the school's settings and
                     // holds without a row.
                     b.Valeurs.DeductionType = 1;
                     b.Valeurs.DeductionMontant = M("40");
                     b.Valeurs.PayeExcedant = true;
                   },
                   [](const Tventilation& v, TCalculSoldes&) {
                     EXPECT_EQ(v.PlafondLimite, Money());
                     EXPECT_FALSE(v.VerserExcedent);
                     EXPECT_TRUE(v.FraisExclus);
                   }},
        // Paid to the family this quarter: the wallet without service.
        CasEntrees{"DejaVerse", "update PORTE_MONNAIE set BOURSES = 12.50 where ID = 907", FinanceAcces::BlancHugo,
                   false, nullptr,
                   [](const Tventilation& v, TCalculSoldes&) { EXPECT_EQ(v.DejaVerse, M("12.50")); }},
        // Held by the wallets: their stored BOURSES.
        CasEntrees{"DejaDeduit", "", Individu::BernardEmma, false, nullptr,
                   [](const Tventilation& v, TCalculSoldes& s) {
                     EXPECT_EQ(v.DejaDeduit, M("192"));
                     EXPECT_EQ(v.DejaDeduit, s.GetPorteMonnaieForfait()->Bourses + s.GetPorteMonnaieTicket()->Bourses +
                                                 s.GetPorteMonnaieFrais()->Bourses);
                   }},
        CasEntrees{"TotauxEtAides", "", FinanceAcces::BlancHugo, false,
                   [](BoursesFactices& b) {
                     // Every amount is different, so two totals passed in each other's place would
                     // make a check fail.
                     b.Payees = M("11");
                     b.Forcees = M("5");
                     b.NonPayees = M("7");
                     b.TotalAides = M("3");
                     b.Plafonnees = M("2");
                     b.TicketRepas = M("1.5");
                   },
                   [](const Tventilation& v, TCalculSoldes& s) {
                     EXPECT_EQ(v.BoursesAVerser, M("11"));
                     EXPECT_EQ(v.DeductionForcee, M("5"));
                     EXPECT_EQ(v.BoursesADeduire, M("7"));
                     EXPECT_EQ(v.Aides, M("3"));
                     EXPECT_EQ(v.AidesPlafonnees, M("2"));
                     EXPECT_EQ(s.GetPorteMonnaieTicket()->AidesTicketRepas, M("1.5"));
                     // From here the checks go the other way: the shares the distribution worked
                     // out must have been copied into the wallets, where the balances take them
                     // into account.
                     EXPECT_EQ(s.GetPorteMonnaieForfait()->BoursesCalcul, v.BoursesForfait);
                     EXPECT_EQ(s.GetPorteMonnaieForfait()->AidesCalcul, v.GetAidesForfait());
                     EXPECT_EQ(s.GetPorteMonnaieTicket()->AidesCalcul, v.GetAidesTicket());
                   }}),
    [](const testing::TestParamInfo<CasEntrees>& i) { return std::string(i.param.nom); });

TEST_F(CalculSoldesTest, AidsAfterScholarshipsByTheSwitchAndItsColumn) {
  struct Cas {
    const char* sql;
    QStringList ordre;
  };
  // The order counts: the last case drops the column, after which the updates of the other two
  // could no longer run. A database without the column must behave as one with the switch at 0.
  const Cas cas[] = {
      {"update PARAM_BOURSES set AIDES_DEDUIT_APRES_BOURSES = 1", {U("VentilerBourses"), U("VentilerAides")}},
      {"update PARAM_BOURSES set AIDES_DEDUIT_APRES_BOURSES = 0", {U("VentilerAides"), U("VentilerBourses")}},
      {"alter table PARAM_BOURSES drop AIDES_DEDUIT_APRES_BOURSES", {U("VentilerAides"), U("VentilerBourses")}},
  };
  exec(U("update PARAM_BOURSES set AIDES_DEDUIT_APRES_BOURSES = 1"));
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.sql);
    exec(QString::fromLatin1(c.sql));
    // A new engine for each case, since the setting is read when the modules are made. An engine
    // kept from the case before would still use the old order.
    TCalculSoldes& s = moteur();
    s.CalculSoldeIndividu(FinanceAcces::BlancHugo);
    EXPECT_EQ(factice().Ventilation(), c.ordre);
  }
}

TEST_F(CalculSoldesTest, FamilyQuotientAidsOnlyWithAnAidDesignation) {
  TCalculSoldes& s = moteur();
  auto qf = std::make_unique<QuotientAideScripte>();
  qf->Forfait = M("7");
  qf->Ticket = M("2");
  // The scripted quotient is handed to the wallet module, where the engine looks for it. It must
  // survive both computations below, as it is not set again between them.
  monnaie->QuotientAide = std::move(qf);
  // With no designation the scripted 7 and 2 must be left out altogether. The object is there in
  // both runs, so the designation is all that differs.
  TQuotientfamilialParams::Instance().AideDesignation.clear();
  s.CalculSoldeIndividu(FinanceAcces::BlancHugo);
  EXPECT_EQ(s.Ventilation()->AideQFForfait, Money());
  const Money sansAide = s.GetPorteMonnaieForfait()->GetSolde();

  TQuotientfamilialParams::Instance().AideDesignation = U("Aide QF");
  s.CalculSoldeIndividu(FinanceAcces::BlancHugo);
  EXPECT_EQ(s.Ventilation()->AideQFForfait, M("7"));
  EXPECT_EQ(s.Ventilation()->AideQFTicket, M("2"));
  EXPECT_EQ(s.GetPorteMonnaieForfait()->AidesCalcul, M("7"));
  // The balance rises by the 7 of the flat rate alone. The 2 meant for the ticket must not show up
  // here.
  EXPECT_EQ(s.GetPorteMonnaieForfait()->GetSolde(), sansAide + M("7"));
}

// ---------------------------------------------------------------- capped aids

TEST_F(CalculSoldesTest, CappedAidsSpreadOverTheRowsWithAMaximum) {
  struct Cas {
    const char* applique;
    QList<const char*> maxima;
    QList<const char*> montants;  // nullptr: untouched
  };
  // In the first case 50 gives 30 to the first row, passes over the row with no maximum and leaves
  // 20 for the last, under its 40. A total of 0 at the start is different from one used up on the
  // way: it leaves the rows untouched instead of setting them to 0.
  const Cas cas[] = {
      {"50", {"30", "0", "40"}, {"30", nullptr, "20"}},
      {"50", {"60", "40"}, {"50", "0"}},  // later rows get 0 once it is spent
      {"0", {"30", "40"}, {nullptr, nullptr}},
  };
  TCalculSoldes& s = moteur();
  s.CalculSoldeIndividu(FinanceAcces::BlancHugo);
  // Fills a dataset with one row per maximum. The dates rise with the row number, which fixes the
  // order of the spreading, and 99 marks an amount not touched, as no case expects it as a result.
  auto remplir = [](DataSet& ds, const QList<const char*>& maxima) {
    for (int i = 0; i < maxima.size(); ++i) {
      ds.Append();
      ds.FieldByName(U("ID")).SetAsInteger(12000 + i);
      ds.FieldByName(U("DATE_ATTRIBUTION")).SetAsDateTime(DateTime::fromDate(2025, 1, 1 + i));
      ds.FieldByName(U("MONTANT")).SetAsMoney(M("99"));
      ds.FieldByName(U("MONTANT_MAX")).SetAsMoney(M(maxima[i]));
      ds.Post();
    }
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.applique);
    // Runs each case twice: once with a dataset passed by the caller, once with none, where the
    // engine must turn to the module's own aids.
    for (bool donne : {true, false}) {
      TZylClientDataSet propres;
      for (const char* f : {"ID", "DATE_ATTRIBUTION", "MONTANT", "MONTANT_MAX"})
        propres.AddField(QString::fromLatin1(f), QString(f) == "ID" ? FieldType::Integer
                                                 : QString(f) == "DATE_ATTRIBUTION" ? FieldType::DateTime
                                                                                      : FieldType::Money);
      propres.CreateDataSet();
      s.CalculSoldeIndividu(FinanceAcces::BlancHugo);  // empties the module's aids
      DataSet& aides = donne ? static_cast<DataSet&>(propres) : factice().AidesIndivCDS();
      remplir(aides, c.maxima);
      // The caller's dataset is filled here although it is not passed, so that a wrong write into
      // it would show as an amount other than 99.
      if (!donne) remplir(propres, c.maxima);
      // Set by hand in place of what the distribution worked out. It must come after the
      // computation above, which leaves its own figure in the distribution.
      s.Ventilation()->AidesPlafonneesVentilees = M(c.applique);
      s.RepartirAidesPlafonnees(donne ? &propres : nullptr);
      aides.First();
      for (const char* m : c.montants) {
        EXPECT_EQ(aides.FieldByName(U("MONTANT")).AsMoney(), m ? M(m) : M("99"));
        aides.Next();
      }
      if (!donne) {  // the given dataset is the only one touched
        propres.First();
        EXPECT_EQ(propres.FieldByName(U("MONTANT")).AsMoney(), M("99"));
      }
    }
  }
}

// ---------------------------------------------------------------- balances by service, global balance

TEST_F(CalculSoldesTest, BalanceOfAServiceComputedForTheIndividualAsked) {
  TCalculSoldes& s = moteur(false);
  // Products: the fees of the one asked even after another's were loaded.
  s.CalculSoldeIndividu(FinanceAcces::BlancHugo);
  const Money fraisBlanc = s.GetPorteMonnaieFrais()->GetSolde();
  s.CalculSoldeIndividu(Individu::DupontChloe);
  const Money fraisDupont = s.GetPorteMonnaieFrais()->GetSolde();
  // If the two individuals had equal fees, the checks below could not tell whose were returned.
  ASSERT_NE(fraisBlanc, fraisDupont);
  EXPECT_EQ(s.CalculSoldeService(FinanceAcces::BlancHugo, 2), fraisBlanc);
  s.CalculSoldeIndividu(Individu::DupontChloe, true);
  // The fees were skipped for the other individual just before, so the engine has to load them
  // now. This also leaves BlancHugo as the loaded individual, which makes the two restaurant
  // balances taken next his.
  EXPECT_EQ(s.CalculSoldeService(FinanceAcces::BlancHugo, 2), fraisBlanc);

  // Restaurant by kind.
  const Money f = s.GetPorteMonnaieForfait()->GetSolde(), t = s.GetPorteMonnaieTicket()->GetSolde();
  // Kind 0 is the sum of both wallets, and a kind that is none of the known ones, here 3, gives
  // zero rather than the sum.
  struct Cas {
    int genre;
    Money attendu;
  };
  for (const Cas& c : {Cas{0, f + t}, Cas{1, f}, Cas{2, t}, Cas{3, Money()}})
    EXPECT_EQ(s.CalculSoldeService(FinanceAcces::BlancHugo, 1, c.genre), c.attendu) << c.genre;

  // No combined wallet outside single-service finance.
  EXPECT_EQ(s.CalculSoldeService(FinanceAcces::BlancHugo, 6), Money());
  // Other services: the closed balance the triggers keep.
  for (int service : {5, 7, 9}) {
    const Money cloture =
        enMonnaie(scalar(U("select SOLDECLOTURER from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = ? and ANNEE = ?"),
                         {FinanceAcces::BlancHugo, service, Annee}));
    EXPECT_EQ(s.CalculSoldeService(FinanceAcces::BlancHugo, service), cloture) << service;
    // This call takes no individual and reads what is loaded, so it relies on the computation in
    // the line before.
    EXPECT_EQ(s.GetSoldeService(service), cloture) << service;
  }
  EXPECT_EQ(s.GetSoldeService(1), f + t);
}

TEST_F(CalculSoldesTest, GlobalBalanceOfThisYearsWallets) {
  TCalculSoldes& s = moteur(false);
  const Money global = s.GetSoldeGlobal(FinanceAcces::BlancHugo);
  // The four yearly services are summed from the database by their closed balance. The restaurant
  // and the fees are left out, as the engine computes those and they are added separately below.
  const Money annuels = enMonnaie(scalar(U("select sum(SOLDECLOTURER) from PORTE_MONNAIE where INDIVIDU = ? and"
                                           " SERVICE in (5, 7, 8, 9) and ANNEE = ?"),
                                         {FinanceAcces::BlancHugo, Annee}));
  // The wallets still hold BlancHugo from the call to GetSoldeGlobal, so these three balances
  // belong to the same individual as the total.
  EXPECT_EQ(global, s.GetPorteMonnaieForfait()->GetSolde() + s.GetPorteMonnaieTicket()->GetSolde() +
                        s.GetPorteMonnaieFrais()->GetSolde() + annuels);
  // Last year's cafeteria and the closed restaurant quarters are not counted.
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE, PAYE) values (12000, ?, 5, ?, 40)"),
       {FinanceAcces::BlancHugo, Annee - 1});
  // A ticket row of this year but of quarter 1. Counting the restaurant by year alone would add
  // its 40 to the total.
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, PAYE)"
         " values (12001, ?, 1, 2, 1, ?, 40)"),
       {FinanceAcces::BlancHugo, Annee});
  EXPECT_EQ(s.GetSoldeGlobal(FinanceAcces::BlancHugo), global);
  // Balances that cancel out give 0.
  exec(U("update PORTE_MONNAIE set PAYE = coalesce(PAYE, 0) - ? where ID = ?"),
       {global.toFixed(2), FinanceAcces::CafetBlanc});
  // The whole total was taken off what the cafeteria wallet has as paid. Were the total 25.40,
  // that wallet would now hold 25.40 less and the sum would be exactly 0.
  EXPECT_EQ(s.GetSoldeGlobal(FinanceAcces::BlancHugo), Money());
}

// ---------------------------------------------------------------- fees skipped, regime changes, modules

TEST_F(CalculSoldesTest, SkippedFeesAreNeverAnotherIndividuals) {
  TCalculSoldes& s = moteur(false);
  s.CalculSoldeIndividu(FinanceAcces::BlancHugo);
  // The first individual must really use fees, otherwise nothing could be left over from him and
  // the test would pass for no reason.
  ASSERT_TRUE(s.GetPorteMonnaieFrais()->EstUtilise());
  s.CalculSoldeIndividu(Individu::DupontChloe, true);
  // Copied by value to keep the state after the skipped fees apart from anything the engine does
  // later.
  const Tventilation apres = *s.Ventilation();
  const Money ticket = s.GetPorteMonnaieTicket()->GetSolde();

  // Not bound to any module, this engine makes its own and has seen no other individual. Its
  // figures are the reference for an engine that has just held someone else's fees.
  TCalculSoldes frais;
  frais.CalculSoldeIndividu(Individu::DupontChloe, true);
  EXPECT_EQ(apres.SoldeFrais, frais.Ventilation()->SoldeFrais);
  EXPECT_EQ(apres.FraisUtilise, frais.Ventilation()->FraisUtilise);
  EXPECT_FALSE(apres.FraisUtilise);
  EXPECT_EQ(apres.TicketUtilise, frais.Ventilation()->TicketUtilise);
  EXPECT_EQ(ticket, frais.GetPorteMonnaieTicket()->GetSolde());
  EXPECT_EQ(s.GetPorteMonnaieFrais()->GetSolde(), Money());
}

TEST_F(CalculSoldesTest, RegimeChangeRunsTheScholarshipStepsAgainAndWritesNoWallet) {
  TCalculSoldes& s = moteur();
  factice().Valeurs.Existe = true;
  factice().Valeurs.RemisePrincipe = 30;
  s.CalculSoldeIndividu(FinanceAcces::GrisMalo);
  // Taken after the first computation, which makes the missing rows of this individual. Taken
  // earlier, the snapshot would differ for that reason alone.
  const QString avant = porteMonnaies();
  factice().Journal.clear();
  s.RecalculerRegime(Regime::Forfait5, Division::SecondeA);
  EXPECT_EQ(s.GetPorteMonnaieForfait()->MontantRemisePrincipe, Money());
  EXPECT_EQ(s.GetPorteMonnaieForfait()->Paye, Money());  // what his row holds: nothing paid
  EXPECT_EQ(s.GetPorteMonnaieTicket()->PrixRepas, Money());
  // There is no ChargerIndividu: the scholarships are computed again from the rows already loaded.
  // The rate is 30, but the new regime leaves no remise base, so the line is written as 0.00.
  EXPECT_EQ(factice().Journal,
            (QStringList{U("CalculerBoursesIndividu"), U("MajLigneRemisePrincipe(0,0.00)"), U("VentilerAides"),
                         U("VentilerBourses")}));
  factice().Journal.clear();
  // Changed on the module itself and not in the script, because a change of division does not load
  // the individual again and the scripted value would not be copied.
  factice().BourseIndiv.RemisePrincipe = 0;
  s.RecalculerDivision(Division::PremiereB, Regime::Forfait5);
  // No rate: no remise line.
  EXPECT_EQ(factice().Journal,
            (QStringList{U("CalculerBoursesIndividu"), U("VentilerAides"), U("VentilerBourses")}));
  EXPECT_EQ(porteMonnaies(), avant);
}

TEST_F(CalculSoldesTest, AnUnboundEngineMakesAndFreesModulesOfItsOwn) {
  creer();
  // Passing true makes this module the program's shared one, which the private engine below must
  // neither use nor replace.
  TBourseDM programme(nullptr, nullptr, true);
  TCDMMonnaie* monnaieProgramme = CDMMonnaie();
  ASSERT_EQ(monnaieProgramme, monnaie.get());
  monnaie->ChargerForfait(Individu::MartinLea);
  // Kept as an address so that the check inside the block can tell a wallet that was left alone
  // from one replaced by an equal one.
  const TPorteMonnaieForfait* forfaitMontre = monnaie->PMForfait.get();
  // A QPointer turns null when its object is destroyed, which shows after the block that the
  // engine freed the module it made.
  QPointer<QObject> module;
  {
    TCalculSoldes prive;
    EXPECT_EQ(prive.CDMMonnaie(), nullptr);
    EXPECT_EQ(prive.GetPorteMonnaieForfait(), nullptr);
    prive.CalculSoldeIndividu(FinanceAcces::BlancHugo);
    ASSERT_NE(prive.CDMMonnaie(), nullptr);
    EXPECT_NE(prive.CDMMonnaie(), monnaieProgramme);
    EXPECT_NE(prive.BourseDM(), &programme);
    EXPECT_EQ(CDMMonnaie(), monnaieProgramme);
    EXPECT_EQ(::BourseDM(), &programme);
    module = prive.CDMMonnaie();
    EXPECT_EQ(monnaie->PMForfait.get(), forfaitMontre);  // the wallets the file shows stay
    EXPECT_EQ(monnaie->PMForfait->Individu, Individu::MartinLea);
  }
  EXPECT_TRUE(module.isNull());
  // Checked again after the private engine is gone: destroying its modules must not clear the
  // program's registration of its own.
  EXPECT_EQ(CDMMonnaie(), monnaieProgramme);
  EXPECT_EQ(::BourseDM(), &programme);
}

// ---------------------------------------------------------------- the real scholarship module

// BOURSIER Exoneration (the scholarship holders added to the school): regime "FORFAIT 5
// JOURS" (213.00 due this quarter, nothing paid), 1ERE B, 2 parts, merit,
// a partial exemption line of 20.00 and a full one of 0, both deducted.
struct CasBoursesReelles {
  const char* nom;
  // Run after the common settings, so a case can override them, as the last one does with
  // PARTCYCLE2.
  QList<const char*> avant;
  const char* lignes;   // the module's lines after the engine's steps
  const char* forfait;  // what the distribution puts on the flat rate
};

class BoursesReellesTest : public CalculSoldesTest, public ::testing::WithParamInterface<CasBoursesReelles> {
protected:
  void SetUp() override {
    CalculSoldesTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, not from this one.
    // Without the check the next line could use a database that was not opened.
    if (HasFatalFailure()) return;
    Ecole::Bourses::Ajouter(*db);
  }
};

TEST_P(BoursesReellesTest, TheDistributionTakesTheRealLines) {
  constexpr int boursier = Ecole::Bourses::Boursier::Exoneration;
  exec(U("update PARAM_BOURSES set PARTCYCLE2 = 10, BOURSEMERITE = 10"));
  exec(U("update BOURSE_INDIV set REMISE_PRINCIPE = 20 where INDIVIDU = ?"), {boursier});
  for (const char* s : GetParam().avant) exec(QString::fromUtf8(s));
  TCalculSoldes& s = moteur(false);
  s.CalculSoldeIndividu(boursier);
  const TBourseDM& b = *s.BourseDM();
  QStringList l;
  // Lines are joined in the order the module holds them, so the comparison covers their order as
  // well as their amounts, and an extra or missing line fails too.
  for (const TBourseDM::TLigne& x : b.LignesCalculees) l << QStringLiteral("%1=%2").arg(x.Bourse).arg(x.ParamMontant.toFixed(2));
  EXPECT_EQ(l.join(U(" ")), QString::fromUtf8(GetParam().lignes));
  const TPorteMonnaieForfait& f = *s.GetPorteMonnaieForfait();
  EXPECT_EQ(f.GetMontant(), M("213.00"));
  EXPECT_EQ(f.BoursesCalcul, M(GetParam().forfait));
  EXPECT_EQ(s.Ventilation()->BoursesADeduire, b.BoursesNonPayees);
  // Nothing has been paid, so the balance is what the distribution gave less the 213.00 due:
  // -126.40 for "Remise", and 0 for "Exoneration", where the whole amount is covered.
  EXPECT_EQ(f.GetSolde(), M(GetParam().forfait) - M("213.00"));
}

// In each case the flat-rate figure is the sum of the lines. "Remise": 20.00 + 36.60 + 10.00 +
// 20.00 = 86.60. "Quotients" adds 73.20 and 36.60 to that and reaches 196.40. "Exoneration":
// 193.00 + 20.00 = 213.00, exactly what is due.
INSTANTIATE_TEST_SUITE_P(
    Modes, BoursesReellesTest,
    ::testing::Values(
        // Remise: (213.00 - 30.00 of national and merit) x 20 % = 36.60.
        CasBoursesReelles{"Remise", {}, "1=20.00 2=36.60 6=10.00 23002=20.00 23003=0.00", "86.60"},
        // Quotients on what the remise and the scholarships leave: 146.40 x 50 %, then 73.20 x 50 %.
        CasBoursesReelles{"Quotients",
                          {"update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 1",
                           "update BOURSE_INDIV set QUOTIENT1 = 50, QUOTIENT2 = 50 where INDIVIDU = 23008"},
                          "1=20.00 2=36.60 6=10.00 8=73.20 9=36.60 23002=20.00 23003=0.00",
                          "196.40"},
        // A national scholarship of 200.00: the remise is 0.60; 213.00 owed
        // caps the partial exemption's 20.00, then the national line at
        // 193.00 and every later line at 0.
        CasBoursesReelles{"Exoneration",
                          {"update PARAM_BOURSES set PARTCYCLE2 = 100, EXONERATION_ID = 23002"},
                          "1=193.00 2=0.00 6=0.00 23002=20.00 23003=0.00",
                          "213.00"}),
    [](const auto& info) { return std::string(info.param.nom); });
