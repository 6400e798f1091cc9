// Hand corrections of wallets on copies of the school: what is loaded per
// period, what typing recomputes, what a validation writes (wallet rows and
// history rows, all or nothing), and the lines of the corrections report.
#include "finance/modif_porte_monnaies.h"
#include "aids/bourse_dm.h"
#include "finance/acces_comptes.h"
#include "finance/calcul_soldes.h"
#include "finance/monnaie_test_support.h"
#include "finance/porte_monnaie.h"
#include "platform/base/errors.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

using namespace Ecole;

// Gives GoogleTest a readable decimal text for an amount when a comparison fails.
static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {
// Builds an amount from its decimal text, with a point as separator, so that the cents expected by
// a test do not pass through a floating value.
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }
Money enMonnaie(const QVariant& v) {
  return v.canConvert<Money>() && v.typeId() != QMetaType::Int ? v.value<Money>() : Money::fromDouble(v.toDouble());
}

// A scholarship module that hands the distribution a fixed amount to
// deduct: one computed line of its own, which the totals the engine's
// steps recount keep.
class BoursesCalculees : public TBourseDM {
public:
  explicit BoursesCalculees(Money montant) : TBourseDM(nullptr, nullptr, false), montant_(montant) {}
  // The base class loads the individual first, then the fixed line is added and the totals are
  // recounted. Recounting earlier would leave that line out of the amount to distribute.
  void ChargerIndividu(int individu) override {
    TBourseDM::ChargerIndividu(individu);
    TLigne l;
    l.Individu = individu;
    l.Bourse = 13;
    l.AutreBourse = true;
    l.Montant = l.ParamMontant = montant_;
    LignesCalculees << l;
    CalculerTotaux();
  }

private:
  Money montant_;
};

namespace So = Ecole::Soldes;
}  // namespace

// Tests of the model without any window. The model is built by modele() and not in SetUp, so that
// a test can alter tables or add triggers before it exists.
class CorrectionsTest : public MonnaieTest {
protected:
  void SetUp() override {
    MonnaieTest::SetUp();
    creer();
  }
  // Released from the user to the used: the model points to the engine, and the engine to the
  // scholarship module. The base fixture is taken down last.
  void TearDown() override {
    modele_.reset();
    calcul_.reset();
    bourses_.reset();
    MonnaieTest::TearDown();
  }
  // Builds a fresh chain of scholarships, engine and model. A zero amount takes the ordinary
  // scholarship module, anything else the one that distributes that fixed sum. A second call
  // destroys the previous model, so references obtained from it no longer hold.
  TModifPorteMonnaies& modele(Money boursesCalculees = Money()) {
    modele_.reset();
    calcul_.reset();
    bourses_ = boursesCalculees.isZero() ? std::make_unique<TBourseDM>(nullptr, nullptr, false)
                                         : std::make_unique<BoursesCalculees>(boursesCalculees);
    calcul_ = std::make_unique<TCalculSoldes>();
    calcul_->SetCDMMonnaie(monnaie.get());
    calcul_->SetBourseDM(bourses_.get());
    modele_ = std::make_unique<TModifPorteMonnaies>(calcul_.get(), monnaie.get());
    modele_->Login = U("intendant");
    return *modele_;
  }
  int historiques() { return nombre(U("select count(*) from MODIF_PORTEMONNAIE where ID <> 900")); }
  // The column's name is pasted into the query because a parameter can only stand for a value; the
  // wallet's identifier is bound normally.
  QVariant colonne(int porteMonnaie, const char* nom) {
    return scalar(U("select ") + QLatin1String(nom) + U(" from PORTE_MONNAIE where ID = ?"), {porteMonnaie});
  }
  // Reads a column without choosing a row, so it has a meaning only when the test has left a
  // single correction besides row 900. The callers check or produce that single row first.
  QVariant historique(const char* nom) {
    return scalar(U("select ") + QLatin1String(nom) + U(" from MODIF_PORTEMONNAIE where ID <> 900"));
  }
  // Joins a wallet's figures into one text so that a single comparison tells whether the row was
  // touched. In SQL a null makes the whole concatenation null, hence the coalesce on the columns
  // that may be empty.
  QString empreinte(int porteMonnaie) {
    return scalar(U("select SOLDE_ANTERIEUR || '/' || PAYE || '/' || coalesce(CONSOMME, 0) || '/' || "
                    "coalesce(REMISE_ORDRE, 0) || '/' || coalesce(REPAS_CONSOMMES, 0) || '/' || coalesce(BOURSES, 0) || "
                    "'/' || coalesce(AIDES, 0) from PORTE_MONNAIE where ID = ?"),
                  {porteMonnaie})
        .toString();
  }

  std::unique_ptr<TBourseDM> bourses_;
  std::unique_ptr<TCalculSoldes> calcul_;
  std::unique_ptr<TModifPorteMonnaies> modele_;
  LocaleScope locale_;
};

// ---------------------------------------------------------------- loading and typing

TEST_F(CorrectionsTest, TheCurrentQuarterComesFromTheBalancesEngineAndTypingRecomputesIt) {
  TModifPorteMonnaies& m = modele();
  EXPECT_EQ(m.AnneeCourante, Annee);
  EXPECT_EQ(m.TrimestreCourant, Trimestre);
  EXPECT_TRUE(m.EstPeriodeCourante());
  EXPECT_EQ(m.LibellePeriode(), QString());
  m.Charger(So::LambertRose);
  const TPorteMonnaieCorrige& forfait = m.PorteMonnaie(PagePM::Forfait);
  EXPECT_EQ(forfait.Id, So::ForfaitLambert);
  EXPECT_EQ(forfait.Ancien.Solde, M("-72.50"));
  EXPECT_EQ(forfait.Ancien.RemiseOrdre, M("2.50"));
  EXPECT_TRUE(forfait.Affichage.RemiseOrdreModifiable);
  EXPECT_FALSE(forfait.Affichage.BoursesModifiables) << "the current quarter's scholarships are computed";
  EXPECT_EQ(m.PorteMonnaie(PagePM::Ticket).Id, So::TicketLambert);
  EXPECT_EQ(m.PorteMonnaie(PagePM::Cafet).Id, So::CafetLambert);
  EXPECT_EQ(m.PorteMonnaie(PagePM::Photo).Id, So::PhotocopieLambert);
  EXPECT_EQ(m.PorteMonnaie(PagePM::Photo).Ancien.Solde, M("-2.00"));

  // Typing changes the wallet held by the engine, and the new balance is recomputed from it: 30
  // more paid than the 50 stored brings -72.50 to -42.50.
  m.Saisir(PagePM::Forfait, ChampPM::Paye, M("80"));
  EXPECT_EQ(calcul_->GetPorteMonnaieForfait()->Paye, M("80")) << "typed into the engine's wallet";
  EXPECT_EQ(m.PorteMonnaie(PagePM::Forfait).Nouveau.Solde, M("-42.50"));
  EXPECT_EQ(m.PorteMonnaie(PagePM::Forfait).Ancien.Solde, M("-72.50")) << "the situation before stays";
  // A field that the page does not let the user type is refused with an exception, not silently
  // ignored, so a caller must respect what Affichage allows.
  EXPECT_THROW(m.Saisir(PagePM::Forfait, ChampPM::Montant, M("1")), Error) << "a flat rate's amount is not typed";
  EXPECT_THROW(m.Saisir(PagePM::Cafet, ChampPM::Bourses, M("1")), Error);
}

TEST_F(CorrectionsTest, ThePanelsOfYearlyWalletsComputeTheirBalanceFromTheirFields) {
  TModifPorteMonnaies& m = modele();
  m.Charger(So::LambertRose);
  m.Saisir(PagePM::Photo, ChampPM::Paye, M("10"));
  m.Saisir(PagePM::Photo, ChampPM::Montant, M("4.40"));
  m.Saisir(PagePM::Photo, ChampPM::SoldeAnterieur, M("1"));
  // Previous balance less consumption plus payment: 1 - 4.40 + 10 = 6.60. The three figures are
  // entered in another order, which must not matter.
  EXPECT_EQ(m.PorteMonnaie(PagePM::Photo).Nouveau.Solde, M("6.60"));
  EXPECT_FALSE(m.PorteMonnaie(PagePM::Photo).Affichage.AvecRepas);
  EXPECT_TRUE(m.PorteMonnaie(PagePM::Cafet).Affichage.AvecRepas);
  EXPECT_FALSE(m.PorteMonnaie(PagePM::Cafet).Affichage.AvecBourses);
}

// Opening an individual makes no wallet: a missing one shows empty, and is
// made by a correction saved on it.
TEST_F(CorrectionsTest, AMissingWalletShowsEmptyAndIsMadeOnlyByACorrectionSavedOnIt) {
  const QString tous = U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?");
  const QString photo = U("select ID from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 7 and ANNEE = ?");
  const int avant = nombre(tous, {Individu::DupontChloe});
  // Checks the starting point: a query without a row reads as 0 here, and the rest of the test
  // would prove nothing if the wallet already existed.
  ASSERT_EQ(scalar(photo, {Individu::DupontChloe, Annee}).toInt(), 0);
  TModifPorteMonnaies& m = modele();
  m.Charger(Individu::DupontChloe);
  EXPECT_EQ(nombre(tous, {Individu::DupontChloe}), avant) << "opening makes no wallet";
  // An identifier of 0 is how the model shows a wallet that has no row yet.
  EXPECT_EQ(m.PorteMonnaie(PagePM::Photo).Id, 0);
  EXPECT_EQ(m.PorteMonnaie(PagePM::Photo).Ancien.Solde, Money());
  EXPECT_EQ(m.Valider(), 0);
  EXPECT_EQ(nombre(tous, {Individu::DupontChloe}), avant) << "saved untouched, none either";
  m.Saisir(PagePM::Photo, ChampPM::Paye, M("10"));
  EXPECT_EQ(m.Valider(), 1);
  // The identifier is given while saving, so the row has to be searched again by individual,
  // service and year.
  const int id = scalar(photo, {Individu::DupontChloe, Annee}).toInt();
  ASSERT_NE(id, 0);
  // Exactly one row more: other wallets that this individual may lack were not made along with it.
  EXPECT_EQ(nombre(tous, {Individu::DupontChloe}), avant + 1) << "that wallet only";
  EXPECT_EQ(enMonnaie(colonne(id, "PAYE")), M("10"));
  EXPECT_EQ(historiques(), 1);
  EXPECT_EQ(m.PorteMonnaie(PagePM::Photo).Id, id) << "read again";
}

TEST_F(CorrectionsTest, ATicketsConsumptionAndMealsTypedAreWhatTheValidationWrites) {
  TModifPorteMonnaies& m = modele();
  m.Charger(So::LambertRose);
  // Copied by value before typing, since the model updates the situation that PorteMonnaie refers
  // to.
  const Money avant = m.PorteMonnaie(PagePM::Ticket).Nouveau.Solde;
  m.Saisir(PagePM::Ticket, ChampPM::Montant, M("14.50"));
  // Meals are a count and have their own entry method. They leave the balance alone: the expected
  // change of 3.50 comes entirely from the consumption, 14.50 in place of 11.00.
  m.SaisirRepas(PagePM::Ticket, 4);
  EXPECT_EQ(calcul_->GetPorteMonnaieTicket()->Consomme, M("14.50"));
  EXPECT_EQ(m.PorteMonnaie(PagePM::Ticket).Nouveau.Solde, avant - M("3.50")) << "11.00 eaten before";
  EXPECT_EQ(m.PorteMonnaie(PagePM::Ticket).Nouveau.RepasConsommes, 4);
  // Two figures retyped on one wallet count as a single correction, so the result is a number of
  // wallets and not of fields.
  EXPECT_EQ(m.Valider(), 1);
  EXPECT_EQ(enMonnaie(colonne(So::TicketLambert, "CONSOMME")), M("14.50"));
  EXPECT_EQ(colonne(So::TicketLambert, "REPAS_CONSOMMES").toInt(), 4);
  // The old side of the history comes from the stored wallet, 11 and 2 meals, not from the figures
  // just typed.
  EXPECT_EQ(enMonnaie(historique("OLDCONSOMME")), M("11"));
  EXPECT_EQ(historique("OLDREPASCONSO").toInt(), 2);
  EXPECT_EQ(historique("NEWREPASCONSO").toInt(), 4);
}

// ---------------------------------------------------------------- validation

TEST_F(CorrectionsTest, AValidationWithoutChangeWritesNothing) {
  TModifPorteMonnaies& m = modele();
  m.Charger(So::LambertRose);
  QStringList avant;
  // The rows are printed before and after, because a returned 0 would not by itself show that no
  // wallet was updated.
  for (int id : {So::ForfaitLambert, So::TicketLambert, So::CafetLambert, So::PhotocopieLambert}) avant << empreinte(id);
  EXPECT_EQ(m.Valider(), 0);
  EXPECT_EQ(historiques(), 0);
  QStringList apres;
  for (int id : {So::ForfaitLambert, So::TicketLambert, So::CafetLambert, So::PhotocopieLambert}) apres << empreinte(id);
  EXPECT_EQ(apres, avant);
}

TEST_F(CorrectionsTest, TheCafeteriaPaidAmountAloneWritesOneRowWithItsKindsPairs) {
  TModifPorteMonnaies& m = modele();
  m.Charger(So::LambertRose);
  m.Saisir(PagePM::Cafet, ChampPM::Paye, M("12"));
  EXPECT_EQ(m.Valider(), 1);
  ASSERT_EQ(historiques(), 1);
  EXPECT_EQ(historique("PORTE_MONNAIE").toInt(), So::CafetLambert);
  EXPECT_EQ(historique("LOGIN").toString(), U("intendant"));
  EXPECT_FALSE(historique("DATE_MODIF").isNull());
  // The previous balance did not change, yet both its sides are recorded: the row keeps the full
  // situation of the wallet, not just the figure corrected.
  EXPECT_EQ(enMonnaie(historique("OLDSA")), M("1.25"));
  EXPECT_EQ(enMonnaie(historique("NEWSA")), M("1.25"));
  EXPECT_EQ(enMonnaie(historique("OLDPAYE")), M("0"));
  EXPECT_EQ(enMonnaie(historique("NEWPAYE")), M("12"));
  EXPECT_FALSE(historique("OLDCONSOMME").isNull());
  EXPECT_FALSE(historique("NEWCONSOMME").isNull());
  EXPECT_FALSE(historique("OLDREPASCONSO").isNull());
  EXPECT_FALSE(historique("NEWREPASCONSO").isNull());
  // Figures that a cafeteria wallet does not have stay null, which tells them apart from a real
  // amount of 0.
  for (const char* nul : {"OLDRO", "NEWRO", "OLDBOURSES", "NEWBOURSES", "OLDAIDES", "NEWAIDES"})
    EXPECT_TRUE(historique(nul).isNull()) << nul;
  EXPECT_EQ(enMonnaie(colonne(So::CafetLambert, "PAYE")), M("12"));
  EXPECT_EQ(m.PorteMonnaie(PagePM::Cafet).Ancien.Paye, M("12")) << "read again after the validation";
}

// Each kind writes its own pairs, and only those.
struct CasGenre {
  PagePM page;
  const char* nom;
  // Names of the pairs without their OLD or NEW prefix; the test adds both.
  QStringList nonNuls;
};

class GenreCorrectionTest : public CorrectionsTest, public ::testing::WithParamInterface<CasGenre> {};

TEST_P(GenreCorrectionTest, APreviousBalanceCorrectionWritesTheKindsPairs) {
  const CasGenre& c = GetParam();
  TModifPorteMonnaies& m = modele();
  m.Charger(So::LambertRose);
  const TPorteMonnaieCorrige& pm = m.PorteMonnaie(c.page);
  // Adding to the balance shown guarantees a real change whatever the fixture holds; a fixed
  // amount could equal the stored one and write nothing.
  const Money sa = pm.Nouveau.SoldeAnterieur + M("7.25");
  m.Saisir(c.page, ChampPM::SoldeAnterieur, sa);
  EXPECT_EQ(m.Valider(), 1);
  ASSERT_EQ(historiques(), 1);
  // pm refers to the model's live entry, so its identifier is read after the save. That matters
  // for a wallet made by this very validation, whose identifier was 0 until then.
  EXPECT_EQ(historique("PORTE_MONNAIE").toInt(), pm.Id);
  EXPECT_EQ(enMonnaie(colonne(pm.Id, "SOLDE_ANTERIEUR")), sa);
  // Goes through the full list of pairs and compares presence both ways, so a pair written for the
  // wrong kind fails as surely as a missing one.
  for (const char* paire : {"SA", "PAYE", "CONSOMME", "REPASCONSO", "RO", "BOURSES", "AIDES"}) {
    const bool attendu = c.nonNuls.contains(QLatin1String(paire));
    for (const char* sens : {"OLD", "NEW"})
      EXPECT_EQ(!historique((QByteArray(sens) + paire).constData()).isNull(), attendu) << sens << paire;
  }
}

// Ticket and flat rate differ by one pair: the first records what was consumed, the second its RO
// figure. The names given here become the ends of the test names.
INSTANTIATE_TEST_SUITE_P(
    Genres, GenreCorrectionTest,
    ::testing::Values(CasGenre{PagePM::Ticket, "Ticket", {"SA", "PAYE", "CONSOMME", "REPASCONSO", "BOURSES", "AIDES"}},
                      CasGenre{PagePM::Forfait, "Forfait", {"SA", "PAYE", "RO", "REPASCONSO", "BOURSES", "AIDES"}},
                      CasGenre{PagePM::Frais, "Frais", {"SA", "PAYE", "BOURSES", "AIDES"}},
                      CasGenre{PagePM::Cafet, "Cafet", {"SA", "PAYE", "CONSOMME", "REPASCONSO"}},
                      CasGenre{PagePM::Photo, "Photo", {"SA", "PAYE", "CONSOMME"}}),
    [](const ::testing::TestParamInfo<CasGenre>& i) { return std::string(i.param.nom); });

TEST_F(CorrectionsTest, ARefusedSecondWalletLeavesTheFirstUnwrittenToo) {
  exec(U("create exception CORRECTION_REFUSEE 'refus de test'"));
  // The trigger refuses just the flat rate's row, and just when its previous balance changes. The
  // identifier is written into the text because a trigger definition takes no parameter.
  exec(U("create trigger TEST_REFUS_FORFAIT for PORTE_MONNAIE before update as begin "
         "if (new.ID = %1 and new.SOLDE_ANTERIEUR <> old.SOLDE_ANTERIEUR) then exception CORRECTION_REFUSEE; end")
           .arg(So::ForfaitLambert));
  TModifPorteMonnaies& m = modele();
  m.Charger(So::LambertRose);
  const QString ticket = empreinte(So::TicketLambert), forfait = empreinte(So::ForfaitLambert);
  m.Saisir(PagePM::Ticket, ChampPM::SoldeAnterieur, M("3"));
  // Two wallets are corrected so that one is acceptable and the other refused within the same
  // validation.
  m.Saisir(PagePM::Forfait, ChampPM::SoldeAnterieur, M("4"));
  EXPECT_THROW(m.Valider(), std::exception);
  EXPECT_EQ(historiques(), 0);
  EXPECT_EQ(empreinte(So::TicketLambert), ticket) << "the ticket's correction went with the refused one";
  EXPECT_EQ(empreinte(So::ForfaitLambert), forfait);
  EXPECT_EQ(m.PorteMonnaie(PagePM::Ticket).Nouveau.SoldeAnterieur, M("3")) << "the typed figures stay for a retry";
  exec(U("drop trigger TEST_REFUS_FORFAIT"));
  // Validated again without reloading or retyping: the figures kept after the refusal are enough
  // to write both wallets.
  EXPECT_EQ(m.Valider(), 2);
  EXPECT_EQ(historiques(), 2);
}

TEST_F(CorrectionsTest, ComputedScholarshipsAreNeverStoredByAValidation) {
  TModifPorteMonnaies& m = modele(M("30"));
  m.Charger(So::LambertRose);
  Money calcule;
  // Summed over the three pages because the way the engine divides the 30 is not the subject.
  // Without this check, the absence of any write below could simply mean that nothing had been
  // distributed.
  for (PagePM p : {PagePM::Ticket, PagePM::Forfait, PagePM::Frais}) calcule += m.PorteMonnaie(p).Nouveau.BoursesCalcul;
  ASSERT_EQ(calcule, M("30")) << "the engine spread the scholarship over the wallets";
  const QString forfait = empreinte(So::ForfaitLambert), ticket = empreinte(So::TicketLambert);
  // The computed share is part of what is displayed, but it must not count as a correction;
  // otherwise merely opening and saving would store it.
  EXPECT_EQ(m.Valider(), 0);
  EXPECT_EQ(historiques(), 0);
  EXPECT_EQ(empreinte(So::ForfaitLambert), forfait);
  EXPECT_EQ(empreinte(So::TicketLambert), ticket);

  // A real correction beside them keeps the stored scholarships as they were.
  const Money stockees = enMonnaie(colonne(So::ForfaitLambert, "BOURSES"));
  // One more than the 50 already paid, the smallest correction that makes the flat rate's row be
  // written while a computed scholarship is present.
  m.Saisir(PagePM::Forfait, ChampPM::Paye, M("51"));
  EXPECT_EQ(m.Valider(), 1);
  EXPECT_EQ(enMonnaie(historique("OLDBOURSES")), stockees);
  EXPECT_EQ(enMonnaie(historique("NEWBOURSES")), stockees);
  EXPECT_EQ(enMonnaie(colonne(So::ForfaitLambert, "BOURSES")), stockees);
  EXPECT_EQ(enMonnaie(colonne(So::ForfaitLambert, "AIDES")), M("5"));
}

TEST_F(CorrectionsTest, APastQuartersScholarshipCorrectionIsWrittenIntoThatQuartersRow) {
  TModifPorteMonnaies& m = modele();
  // The period is chosen before Charger, which then reads that quarter's wallets.
  m.ChoisirPeriode(false, Annee, 1);
  EXPECT_FALSE(m.EstPeriodeCourante());
  EXPECT_EQ(m.LibellePeriode(), U("T1 2024"));
  m.Charger(So::LambertRose);
  const TPorteMonnaieCorrige& ticket = m.PorteMonnaie(PagePM::Ticket);
  EXPECT_EQ(ticket.Id, So::TicketLambertT1);
  // For a past quarter the stored scholarship can be typed, unlike the current quarter's, which
  // the engine computes.
  EXPECT_TRUE(ticket.Affichage.BoursesModifiables);
  EXPECT_TRUE(ticket.Affichage.AvecAides);
  // ticket is a reference that follows the typing, so the balance before has to be copied.
  const Money avant = ticket.Nouveau.Solde;
  m.Saisir(PagePM::Ticket, ChampPM::Bourses, M("15"));
  // The new scholarship replaces the old one: 15 is added and the former amount taken away.
  EXPECT_EQ(m.PorteMonnaie(PagePM::Ticket).Nouveau.Solde, avant + M("15") - ticket.Ancien.Bourses);
  EXPECT_EQ(m.Valider(), 1);
  ASSERT_EQ(historiques(), 1);
  EXPECT_EQ(historique("PORTE_MONNAIE").toInt(), So::TicketLambertT1);
  EXPECT_EQ(enMonnaie(historique("NEWBOURSES")), M("15"));
  EXPECT_EQ(enMonnaie(colonne(So::TicketLambertT1, "BOURSES")), M("15"));
  EXPECT_EQ(enMonnaie(colonne(So::TicketLambert, "BOURSES")), M("0")) << "the current quarter untouched";

  // Scholarships are not among the report's figures.
  TZylClientDataSet source;
  source.SetConnection(&sql);
  ClientDataSet lignes;
  // The validation has just dated its row, so today is the range that contains it. The scholarship
  // is the sole change there, and the report finds no line to show.
  EXPECT_EQ(RemplirLignesAccesCompte(source, lignes, DateTime::today(), DateTime::today(), 2), 0);
}

TEST_F(CorrectionsTest, AFlatRateOfAnotherQuarterShowsItsClosingAmount) {
  TModifPorteMonnaies& m = modele();
  m.ChoisirPeriode(false, Annee, 1);
  m.Charger(Individu::MartinLea);
  const TPorteMonnaieCorrige& f = m.PorteMonnaie(PagePM::Forfait);
  EXPECT_EQ(f.Affichage.LibelleMontant, U("Montant"));
  // Outside the current quarter the flat rate's amount is read from the closing column of its row.
  EXPECT_EQ(f.Nouveau.Montant, enMonnaie(colonne(f.Id, "MONTANT_CLOTURE")));
  m.Saisir(PagePM::Forfait, ChampPM::RemiseOrdre, f.Nouveau.RemiseOrdre + M("2"));
  const TValeursPM& v = m.PorteMonnaie(PagePM::Forfait).Nouveau;
  // The balance is checked from the model's own figures: the amount is the one term taken away,
  // and payment, RO, aids and scholarships are added.
  EXPECT_EQ(v.Solde, v.SoldeAnterieur - v.Montant + v.Paye + v.RemiseOrdre + v.Aides + v.Bourses);
  EXPECT_EQ(m.Valider(), 1);
  EXPECT_EQ(historique("PORTE_MONNAIE").toInt(), f.Id);
}

TEST_F(CorrectionsTest, WalletsChangedSinceTheirDisplayRefuseTheValidationAndAreReadAgain) {
  TModifPorteMonnaies& m = modele();
  m.Charger(So::LambertRose);
  m.Saisir(PagePM::Ticket, ChampPM::SoldeAnterieur, M("6"));
  // A receipt from another workstation meanwhile.
  exec(U("update PORTE_MONNAIE set PAYE = PAYE + 5 where ID = ?"), {So::TicketLambert});
  // Caught by hand instead of with EXPECT_THROW because the message matters too; FAIL ends the
  // test if the validation goes through.
  try {
    m.Valider();
    FAIL() << "validated over the receipt";
  } catch (const Error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), TModifPorteMonnaies::MessagePorteMonnaiesChanges());
  }
  EXPECT_EQ(historiques(), 0);
  // The 5 received meanwhile were added to the 20 already paid and remain, while the correction
  // was not written over them.
  EXPECT_EQ(enMonnaie(colonne(So::TicketLambert, "PAYE")), M("25"));
  EXPECT_EQ(enMonnaie(colonne(So::TicketLambert, "SOLDE_ANTERIEUR")), M("0"));
  EXPECT_EQ(m.PorteMonnaie(PagePM::Ticket).Ancien.Paye, M("25")) << "read again";
  // Here the 6 typed are given up, unlike after a write refused by the database, where they stay:
  // the figures on which they were based are out of date.
  EXPECT_EQ(m.PorteMonnaie(PagePM::Ticket).Nouveau.SoldeAnterieur, M("0"));
}

TEST_F(CorrectionsTest, AHistoryTableWithoutNewBoursesStopsTheValidation) {
  // The view goes first, as the database does not let a column be dropped while a view depends on
  // it. Both changes come before modele(), so the model meets the table as it now stands.
  exec(U("drop view R_MODIF_PORTEMONNAIE"));
  exec(U("alter table MODIF_PORTEMONNAIE drop NEWBOURSES"));
  TModifPorteMonnaies& m = modele();
  m.Charger(So::LambertRose);
  m.Saisir(PagePM::Cafet, ChampPM::Paye, M("12"));
  try {
    m.Valider();
    FAIL() << "validated without NEWBOURSES";
  } catch (const Error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), U("La base de données doit être en version >= 337 "));
  }
  EXPECT_EQ(historiques(), 0);
  // The missing column must be noticed before the wallet is updated, or a payment would have
  // changed without its history.
  EXPECT_EQ(enMonnaie(colonne(So::CafetLambert, "PAYE")), M("0"));
}

// ---------------------------------------------------------------- the report

class RapportCorrectionsTest : public CorrectionsTest {
protected:
  void SetUp() override {
    CorrectionsTest::SetUp();
    source.SetConnection(&sql);
    // Three corrections beside the fixture's (BLANC Hugo, badge 1900, on
    // the 7th): LAMBERT Rose's cafeteria (badge 1250, every figure but the
    // scholarships) on the 10th, MARTIN Léa's flat rate (badge 1001)
    // scholarships and aids only on the 11th, and her closed quarter's
    // paid amount late on the 9th.
    inserer(13800, So::CafetLambert, "2025-03-10 09:00:00",
            "OLDSA, NEWSA, OLDPAYE, NEWPAYE, OLDCONSOMME, NEWCONSOMME, OLDRO, NEWRO, OLDREPASCONSO, NEWREPASCONSO",
            "1.25, 2.00, 0, 12345.67, 1, 3, 0, 0, 2, 5");
    // The payment is 10 on both sides, so the differences lie in scholarships and aids, which the
    // report leaves out.
    inserer(13801, 2, "2025-03-11 10:00:00", "OLDSA, NEWSA, OLDPAYE, NEWPAYE, OLDBOURSES, NEWBOURSES, OLDAIDES, NEWAIDES",
            "0, 0, 10, 10, 0, 30, 0, 4");
    // Placed half an hour before midnight to test the end of the range: a limit set at the start
    // of the last day would miss it.
    inserer(13802, 1, "2025-03-09 23:30:00", "OLDSA, NEWSA, OLDPAYE, NEWPAYE", "0, 0, 20, 20.5");
  }
  // Column names and values are pasted as text and must match in number and order. The chained
  // arg() calls fill %1 to %5 in turn, so none of the pasted texts may itself contain such a
  // marker.
  void inserer(int id, int pm, const char* date, const char* colonnes, const char* valeurs) {
    exec(U("insert into MODIF_PORTEMONNAIE (ID, PORTE_MONNAIE, DATE_MODIF, LOGIN, %1) values (%2, %3, '%4', 'compta', %5)")
             .arg(QLatin1String(colonnes))
             .arg(id)
             .arg(pm)
             .arg(QLatin1String(date))
             .arg(QLatin1String(valeurs)));
  }
  // Fills affichage and flattens its lines to "badge|figure|old|new". The data set keeps its
  // content, so a test can go on to read the other fields from it.
  QStringList lignes(DateTime debut, DateTime fin, int tri) {
    RemplirLignesAccesCompte(source, affichage, debut, fin, tri);
    QStringList l;
    for (affichage.First(); !affichage.Eof(); affichage.Next())
      l << QStringList{affichage.FieldByName(U("Badge")).AsString(), affichage.FieldByName(U("ValeurModif")).AsString(),
                       affichage.FieldByName(U("OldValue")).AsString(), affichage.FieldByName(U("NewValue")).AsString()}
               .join(U("|"))
               // The locale's group separator is a no-break space.
               .replace(QChar(0x202F), QLatin1Char(' '))
               .replace(QChar(0x00A0), QLatin1Char(' '));
    return l;
  }
  TZylClientDataSet source;
  ClientDataSet affichage;
};

TEST_F(RapportCorrectionsTest, EachChangedFigureIsALineInItsOrderWithItsFullValues) {
  // The correction of the 10th has five pairs but gives four lines: its RO is 0 before and after.
  // Amounts carry two decimals, meals are plain whole numbers.
  const QStringList l = lignes(DateTime::fromDate(2025, 3, 10), DateTime::fromDate(2025, 3, 10), 2);
  EXPECT_EQ(l, (QStringList{U("1250|Solde antérieur|1,25|2,00"), U("1250|Payé|0,00|12 345,67"),
                            U("1250|Consommé|1,00|3,00"), U("1250|Repas consommés|2|5")}));
  // The helper left the cursor past the last line, so it has to go back before a field is read.
  affichage.First();
  EXPECT_EQ(affichage.FieldByName(U("NomPrenom")).AsString(), U("LAMBERT Rose"));
  EXPECT_EQ(affichage.FieldByName(U("login")).AsString(), U("compta"));
  EXPECT_EQ(affichage.FieldByName(U("Date")).AsDateTime(), DateTime::fromDateTime(2025, 3, 10, 9, 0));
  EXPECT_TRUE(affichage.FieldByName(U("Service")).AsString().startsWith(
      scalar(U("select trim(DESIGNATION) from SERVICE where ID = 5")).toString()));
}

TEST_F(RapportCorrectionsTest, TheRangeTakesWholeDaysAndScholarshipsAloneGiveNoLine) {
  // The 11th holds only MARTIN Léa's scholarships and aids: no line.
  EXPECT_TRUE(lignes(DateTime::fromDate(2025, 3, 11), DateTime::fromDate(2025, 3, 11), 2).isEmpty());
  // The 9th's correction at 23:30 is inside its day.
  EXPECT_EQ(lignes(DateTime::fromDate(2025, 3, 9), DateTime::fromDate(2025, 3, 9), 2),
            QStringList{U("1001|Payé|20,00|20,50")});
  // The data set still held the line of the 9th from the call before, so an empty result also
  // shows that each filling starts afresh.
  EXPECT_TRUE(lignes(DateTime::fromDate(2025, 3, 13), DateTime::fromDate(2025, 3, 31), 2).isEmpty());
}

struct CasTri {
  int tri;
  const char* nom;
  QList<int> ordre;  // the day of the corrections, in the order of the lines
};
class TriCorrectionsTest : public RapportCorrectionsTest, public ::testing::WithParamInterface<CasTri> {};

// All three sorts run downwards. By name that is MARTIN, LAMBERT, BLANC, thus days 9, 10, 7; by
// badge 1900, 1250, 1001, thus 7, 10, 9; by date 10, 9, 7.
TEST_P(TriCorrectionsTest, TheChosenSortOrdersTheCorrections) {
  const CasTri& c = GetParam();
  // The sort is passed as an index into this list, so its label is checked with the order it
  // produces: moving an entry would change what the number means.
  EXPECT_EQ(TrisAccesCompte()[c.tri].first, QString::fromUtf8(c.nom));
  RemplirLignesAccesCompte(source, affichage, DateTime::fromDate(2025, 3, 1), DateTime::fromDate(2025, 3, 31), c.tri);
  QList<int> jours;
  for (affichage.First(); !affichage.Eof(); affichage.Next()) {
    const int jour = affichage.FieldByName(U("Date")).AsDateTime().toQDateTime().date().day();
    // Lines of one correction follow each other and count once, so the four lines of the 10th give
    // a single 10. If a sort scattered them, that day would appear twice and the comparison would
    // fail.
    if (jours.isEmpty() || jours.last() != jour) jours << jour;
  }
  EXPECT_EQ(jours, c.ordre);
}

// MARTIN (1001) on the 9th, LAMBERT (1250) on the 10th, BLANC (1900) on the 7th.
INSTANTIATE_TEST_SUITE_P(Tris, TriCorrectionsTest,
                         ::testing::Values(CasTri{0, "Nom/Prénom", {9, 10, 7}}, CasTri{1, "Badge", {7, 10, 9}},
                                           CasTri{2, "Date", {10, 9, 7}}),
                         [](const ::testing::TestParamInfo<CasTri>& i) { return std::to_string(i.param.tri); });
