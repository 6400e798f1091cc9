#include "aids/bourses.h"
#include "aids/bourse_regles.h"
#include "foundation/common/amount_routines.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include <gtest/gtest.h>

namespace {
Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

// The installation's rounding rules for one test, put back afterwards.
struct ReglesArrondi {
  ReglesArrondi(bool vrai, bool vraiRemise) : vrai_(RegleArrondiVrai()), remise_(RegleArrondiVraiRemisePrincipe()) {
    SetReglesArrondi(vrai, vraiRemise);
  }
  ~ReglesArrondi() { SetReglesArrondi(vrai_, remise_); }
  bool vrai_, remise_;
};
}  // namespace

// ---------------------------------------------------------------- scholarships over the wallets

struct CasBourses {
  const char* nom;
  // inputs
  const char* forfait;  // balance, nullptr: not in use
  const char* ticket;
  const char* frais;
  bool fraisExclus;
  const char* aDeduire;
  const char* forcee;
  const char* dejaDeduit;
  const char* limite;
  const char* impose;
  bool verser;
  bool restauration;
  // results
  const char* boursesForfait;
  const char* boursesTicket;
  const char* boursesFrais;
  const char* excedent;
  const char* complement;
};

class VentilerBoursesTest : public testing::TestWithParam<CasBourses> {};

TEST_P(VentilerBoursesTest, WalletsTakeTheirDebtsThenTheRestGoesWhereTheSettingsSay) {
  const CasBourses& c = GetParam();
  Tventilation v;
  if (c.forfait) { v.ForfaitUtilise = true; v.SoldeForfait = M(c.forfait); }
  if (c.ticket) { v.TicketUtilise = true; v.SoldeTicket = M(c.ticket); }
  if (c.frais) { v.FraisUtilise = true; v.SoldeFrais = M(c.frais); }
  v.FraisExclus = c.fraisExclus;
  v.BoursesADeduire = M(c.aDeduire);
  v.DeductionForcee = M(c.forcee);
  v.DejaDeduit = M(c.dejaDeduit);
  v.PlafondLimite = M(c.limite);
  v.PlafondImpose = M(c.impose);
  v.VerserExcedent = c.verser;
  v.RestaurationUtilisee = c.restauration;
  v.VentilerBourses();
  EXPECT_EQ(v.BoursesForfait, M(c.boursesForfait));
  EXPECT_EQ(v.BoursesTicket, M(c.boursesTicket));
  EXPECT_EQ(v.BoursesFrais, M(c.boursesFrais));
  EXPECT_EQ(v.Excedent, M(c.excedent));
  EXPECT_EQ(v.ComplementForce, M(c.complement));
  EXPECT_EQ(v.ResteADeduire, Money());
  // Nothing is lost or made: what is deducted, credited or paid out is
  // what was to deduct, plus the forced complement beyond it.
  EXPECT_EQ(v.GetTotalBoursesVentilees() + v.Excedent,
            std::max(M(c.aDeduire), M(c.forcee)));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, VentilerBoursesTest,
    testing::Values(
        // Ceiling 100 ("Limitée"), 30 held, 150 to deduct: 70 covers the
        // flat rate's debt, 80 beyond the ceiling is credited to the ticket...
        CasBourses{"LimiteExcedentCredite", "-100", "0", nullptr, false, "150", "0", "30", "100", "0", false, true,
                   "70", "80", "0", "0", "0"},
        // ...or paid to the payee.
        CasBourses{"LimiteExcedentVerse", "-100", "0", nullptr, false, "150", "0", "30", "100", "0", true, true,
                   "70", "0", "0", "80", "0"},
        // The part of the 70 no debt took follows the excess.
        CasBourses{"LimiteResteCredite", "-50", "0", nullptr, false, "150", "0", "30", "100", "0", false, true,
                   "50", "100", "0", "0", "0"},
        CasBourses{"LimiteResteVerse", "-50", "0", nullptr, false, "150", "0", "30", "100", "0", true, true,
                   "50", "0", "0", "100", "0"},
        // A ceiling already reached by what the wallets hold is no ceiling.
        CasBourses{"PlafondAtteint", "-100", nullptr, nullptr, false, "40", "0", "100", "100", "0", true, true,
                   "40", "0", "0", "0", "0"},
        // None of the three in use: the ticket takes them.
        CasBourses{"AucunUtilise", nullptr, nullptr, nullptr, false, "30", "0", "0", "0", "0", false, true,
                   "0", "30", "0", "0", "0"},
        CasBourses{"AucunUtiliseVerse", nullptr, nullptr, nullptr, false, "30", "0", "0", "0", "0", true, true,
                   "0", "0", "0", "30", "0"},
        // Forced minimum on the flat rate beyond its debt.
        CasBourses{"MinimumForce", "-10", nullptr, nullptr, false, "50", "40", "0", "0", "0", true, true,
                   "40", "0", "0", "10", "30"},
        // Imposed amount: the wallets keep up to it, the rest is paid.
        CasBourses{"ImposeCredite", nullptr, "-20", nullptr, false, "100", "0", "0", "0", "60", true, true,
                   "0", "60", "0", "40", "0"},
        // Fees: taken unless excluded by FRAISPAYE.
        CasBourses{"FraisDeduits", nullptr, nullptr, "-50", false, "30", "0", "0", "0", "0", true, true,
                   "0", "0", "30", "0", "0"},
        CasBourses{"FraisExclus", nullptr, nullptr, "-50", true, "30", "0", "0", "0", "0", true, true,
                   "0", "0", "0", "30", "0"},
        // Credit kept with only the fees in use: the ticket when the
        // restaurant service is used, else paid out.
        CasBourses{"CreditRestauration", nullptr, nullptr, "-10", false, "30", "0", "0", "0", "0", false, true,
                   "0", "20", "10", "0", "0"},
        CasBourses{"CreditSansRestauration", nullptr, nullptr, "-10", false, "30", "0", "0", "0", "0", false, false,
                   "0", "0", "10", "20", "0"}),
    [](const testing::TestParamInfo<CasBourses>& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- aids

struct CasAides {
  const char* nom;
  const char* forfait;
  const char* ticket;
  const char* aides;
  const char* ticketRepas;
  const char* plafonnees;
  const char* aidesForfait;
  const char* aidesTicket;
  const char* ventilees;
  const char* restantes;
};

class VentilerAidesTest : public testing::TestWithParam<CasAides> {};

TEST_P(VentilerAidesTest, FlatRateDebtFirstThenTheTicket) {
  const CasAides& c = GetParam();
  Tventilation v;
  if (c.forfait) { v.ForfaitUtilise = true; v.SoldeForfait = M(c.forfait); }
  if (c.ticket) { v.TicketUtilise = true; v.SoldeTicket = M(c.ticket); }
  v.Aides = M(c.aides);
  v.AidesTicketRepas = M(c.ticketRepas);
  v.AidesPlafonnees = M(c.plafonnees);
  v.VentilerAides();
  EXPECT_EQ(v.AidesForfait, M(c.aidesForfait));
  EXPECT_EQ(v.AidesTicket, M(c.aidesTicket));
  EXPECT_EQ(v.AidesPlafonneesVentilees, M(c.ventilees));
  EXPECT_EQ(v.AidesRestantes, M(c.restantes));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, VentilerAidesTest,
    testing::Values(
        CasAides{"ForfaitSeulPrendTout", "-20", nullptr, "50", "0", "0", "50", "0", "0", "0"},
        CasAides{"DetteForfaitPuisTicket", "-20", "-5", "50", "0", "0", "20", "30", "0", "0"},
        CasAides{"ForfaitSansDette", "0", "-5", "50", "0", "0", "0", "50", "0", "0"},
        CasAides{"DetteSuperieure", "-80", "0", "50", "0", "0", "50", "0", "0", "0"},
        CasAides{"TicketRepasAjoute", "0", "0", "10", "7", "0", "0", "17", "0", "0"},
        CasAides{"AucuneNeLesPrend", nullptr, nullptr, "10", "0", "0", "0", "0", "0", "10"},
        // Capped aids cover the debts only, flat rate first.
        CasAides{"PlafonneesCouvrentLesDettes", "-25", "-30", "0", "0", "40", "25", "15", "40", "0"},
        CasAides{"PlafonneesAuDelaDesDettes", "-25", "-30", "0", "0", "100", "25", "30", "55", "45"}),
    [](const testing::TestParamInfo<CasAides>& i) { return std::string(i.param.nom); });

// Which of aids and scholarships covers the flat rate's debt first is the
// order the engine runs them in.
TEST(VentilationTest, AidsBeforeOrAfterScholarships) {
  auto ventilation = [] {
    Tventilation v;
    v.ForfaitUtilise = v.TicketUtilise = true;
    v.SoldeForfait = M("-100");
    v.Aides = M("60");
    v.BoursesADeduire = M("80");
    v.VerserExcedent = true;
    return v;
  };
  Tventilation aidesAvant = ventilation();
  aidesAvant.VentilerAides();
  aidesAvant.VentilerBourses();
  EXPECT_EQ(aidesAvant.AidesForfait, M("60"));
  EXPECT_EQ(aidesAvant.BoursesForfait, M("40"));
  EXPECT_EQ(aidesAvant.Excedent, M("40"));
  EXPECT_EQ(aidesAvant.GetSoldeForfaitApres(), Money());

  Tventilation boursesAvant = ventilation();
  boursesAvant.VentilerBourses();
  boursesAvant.VentilerAides();
  EXPECT_EQ(boursesAvant.BoursesForfait, M("80"));
  EXPECT_EQ(boursesAvant.AidesForfait, M("20"));
  EXPECT_EQ(boursesAvant.AidesTicket, M("40"));
  EXPECT_EQ(boursesAvant.Excedent, Money());
  EXPECT_EQ(boursesAvant.GetTotalAides(), M("60"));
}

TEST(VentilationTest, FamilyQuotientAidsCountInTheBalancesAndTheTotals) {
  Tventilation v;
  v.ForfaitUtilise = v.TicketUtilise = true;
  v.SoldeForfait = M("-30");
  v.AideQFForfait = M("10");
  v.AideQFTicket = M("2.5");
  v.BoursesADeduire = M("50");
  v.BoursesAVerser = M("12.345");
  v.DejaVerse = M("5");
  v.VerserExcedent = true;
  v.VentilerBourses();
  EXPECT_EQ(v.BoursesForfait, M("20"));  // the QF aid already covers 10 of the 30
  EXPECT_EQ(v.GetSoldeForfaitApres(), Money());
  EXPECT_EQ(v.GetAidesForfait(), M("10"));
  EXPECT_EQ(v.GetTotalAidesVentilees(), M("12.5"));
  EXPECT_EQ(v.Excedent, M("30"));
  EXPECT_EQ(v.GetMontantAVerser(), M("42.34"));  // 42.345 to the even cent
  EXPECT_EQ(v.GetBoursesVersees(), M("47.34"));
}

// ---------------------------------------------------------------- remise, quotients, reduction

TEST(RemisePrincipeTest, RateOfThePositiveBaseRoundedByTheInstallationRule) {
  struct Cas {
    const char* montant;
    const char* ticket;
    const char* deduit;
    int taux;
    bool vraiRemise;
    bool vrai;
    const char* remise;
    const char* base;
  };
  const Cas cas[] = {
      {"100", "20", "30", 20, false, false, "18", "90"},
      {"33.33", "0", "0", 30, false, false, "9.99", "33.33"},  // 9.999: the cent below
      {"33.33", "0", "0", 30, true, false, "10", "33.33"},     // the nearest cent
      {"33.33", "0", "0", 30, false, true, "10", "33.33"},     // ArrondiMontant's nearest cent
      {"10", "5", "20", 40, true, true, "0", "-5"},            // nothing when the base is negative
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.montant + std::string(" ") + std::to_string(c.taux));
    ReglesArrondi regles(c.vrai, c.vraiRemise);
    TRemisePrincipe r;
    r.Montant = M(c.montant);
    r.MontantTicket = M(c.ticket);
    r.Deduit = M(c.deduit);
    r.Taux = c.taux;
    EXPECT_EQ(r.GetMontantRemise(), M(c.remise));
    EXPECT_EQ(r.Base, M(c.base));
  }
}

TEST(QuotientBoursesTest, EachPercentageOnWhatThePreviousLeft) {
  TQuotientBourses q;
  q.Montant = M("80");
  q.MontantTicket = M("20");
  q.Quotient1 = M("50");
  q.Quotient3 = M("50");  // the second is 0: skipped
  q.Calculer();
  EXPECT_EQ(q.GetDeduction(1), M("50"));
  EXPECT_EQ(q.GetDeduction(2), Money());
  EXPECT_EQ(q.GetDeduction(3), M("25"));
  EXPECT_EQ(q.Reste, M("25"));
  EXPECT_EQ(q.GetTotal(), M("75"));
  EXPECT_THROW(
      {
        try {
          q.GetDeduction(5);
        } catch (const Error& e) {
          EXPECT_EQ(e.message(), QStringLiteral("TQuotientBourses : Index hors limite"));
          throw;
        }
      },
      Error);

  // What the scholarships already deduct leaves nothing, unless the
  // percentages apply before the distribution.
  q.Deduit = M("100");
  q.Calculer();
  EXPECT_EQ(q.GetTotal(), Money());
  q.AvantVentilation = true;
  q.Calculer();
  EXPECT_EQ(q.GetTotal(), M("75"));
}

TEST(ReductionBoursesTest, OnePercentageOfTheRest) {
  TReductionBourses r;
  r.Montant = M("90");
  r.Deduit = M("30");
  r.Pourcentage = M("25");
  r.Calculer();
  EXPECT_EQ(r.GetMontantReduction(), M("15"));
  EXPECT_EQ(r.Reste, M("45"));
  r.Pourcentage = Money();
  r.Calculer();
  EXPECT_EQ(r.GetMontantReduction(), Money());
}

// A deduction whose rate exceeds what is still owed takes what is owed,
// never more: the rest would be paid to the family as an excess ("DOUBLON
// QUART : 1 000,00%" of a 213,00 bill was 2 130,00, of which 1 917,00
// paid out). A negative rate takes nothing. The same for every deduction
// by percentage: the reduction, the first quotient (the next ones find
// nothing left), the remise de principe and an aid by percentage.
struct DeductionCas {
  const char* nom;
  // What it deducts from 213,00 still owed at that rate, and what it leaves.
  Money (*deduire)(Money taux, Money& reste);
};

const DeductionCas Deductions[] = {
    {"Reduction",
     [](Money taux, Money& reste) {
       TReductionBourses r;
       r.Montant = M("200");
       r.MontantTicket = M("43");
       r.Deduit = M("30");
       r.Pourcentage = taux;
       r.Calculer();
       reste = r.Reste;
       return r.GetMontantReduction();
     }},
    {"Quotients",
     [](Money taux, Money& reste) {
       TQuotientBourses q;
       q.Montant = M("213");
       q.Quotient1 = taux;
       q.Quotient2 = M("50");
       q.Calculer();
       // The second takes half of what the first left.
       EXPECT_EQ(q.GetDeduction(2) * 2, q.Reste + q.GetDeduction(2));
       reste = q.Reste + q.GetDeduction(2);
       return q.GetDeduction(1);
     }},
    {"RemiseDePrincipe",
     [](Money taux, Money& reste) {
       TRemisePrincipe r;
       r.Montant = M("213");
       r.Taux = int(taux.raw() / Money::Scale);
       const Money m = r.GetMontantRemise();
       reste = r.Base - m;
       return m;
     }},
    {"AideEnPourcentage",
     [](Money taux, Money& reste) {
       const Money m = ReglesBourse::MontantAidePourcent(M("263"), M("50"), taux);
       reste = M("213") - m;
       return m;
     }},
};

class DeductionPlafonneeTest : public testing::TestWithParam<DeductionCas> {};

TEST_P(DeductionPlafonneeTest, NeverMoreThanWhatIsOwed) {
  for (const bool vrai : {false, true}) {
    ReglesArrondi regles(vrai, vrai);
    struct {
      const char* taux;
      const char* deduit;
    } const cas[] = {{"100", "213"}, {"100.01", "213"}, {"150", "213"}, {"1000", "213"}, {"-10", "0"}};
    for (const auto& c : cas) {
      SCOPED_TRACE(std::string(c.taux) + (vrai ? " vrai" : ""));
      Money reste;
      const Money deduit = GetParam().deduire(M(c.taux), reste);
      EXPECT_EQ(deduit, M(c.deduit));
      EXPECT_EQ(reste, M("213") - M(c.deduit));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Taux, DeductionPlafonneeTest, testing::ValuesIn(Deductions),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- reminders and other scholarships

TEST(RappelBoursesTest, CodesOfReminders) {
  struct Cas {
    int code;
    int type;
    int base;
    bool rappel;
  };
  for (const Cas& c : {Cas{1105, 1, 5, true}, Cas{1213, 2, 0, false}, Cas{999, 0, 0, false}, Cas{1201, 2, 1, true},
                       Cas{6, 0, 6, false}}) {
    SCOPED_TRACE(c.code);
    const auto d = TRappelBourses::DecoderCode(c.code);
    EXPECT_EQ(d.TypeRappel, c.type);
    EXPECT_EQ(d.Code, c.base);
    EXPECT_EQ(TRappelBourses::IsRappel(c.code), c.rappel);
  }
  EXPECT_EQ(TRappelBourses::GetCodeRappel(BourseMerite, TRappelBourses::TypeRappelT2()), 1206);
}

TEST(BourseIndivTest, OtherScholarshipsPaidAndUnpaid) {
  TBourseIndiv b;
  EXPECT_EQ(b.GetAutresBoursesAPayer(true), Money());  // no lines
  TZylClientDataSet lignes;
  for (const char* nom : {"ACTIF", "AUTRE_BOURSE", "BOURSE", "PAYE"}) lignes.AddField(QString::fromLatin1(nom), FieldType::Integer);
  lignes.AddField(QStringLiteral("MONTANT"), FieldType::Money);
  lignes.CreateDataSet();
  struct Ligne {
    int actif, autre, bourse, paye;
    const char* montant;
  };
  for (const Ligne& l : {Ligne{1, 1, 20, 0, "10"}, Ligne{1, 1, 21, 1, "7"}, Ligne{0, 1, 20, 0, "100"},
                         Ligne{1, 0, 1105, 0, "3"}, Ligne{1, 0, 1, 0, "50"}}) {
    lignes.Append();
    lignes.FieldByName(QStringLiteral("ACTIF")).SetAsInteger(l.actif);
    lignes.FieldByName(QStringLiteral("AUTRE_BOURSE")).SetAsInteger(l.autre);
    lignes.FieldByName(QStringLiteral("BOURSE")).SetAsInteger(l.bourse);
    lignes.FieldByName(QStringLiteral("PAYE")).SetAsInteger(l.paye);
    lignes.FieldByName(QStringLiteral("MONTANT")).SetAsMoney(M(l.montant));
    lignes.Post();
  }
  b.Lignes = &lignes;
  EXPECT_EQ(b.GetAutresBoursesAPayer(false), M("10"));
  EXPECT_EQ(b.GetAutresBoursesAPayer(true), M("13"));
  EXPECT_EQ(b.GetAutresBoursesPayees(true), M("7"));
}
