// The scholarship module on the school's holders: the quarter's lines, the
// remise, quotient and reduction lines, the exemption, the totals, the
// aids, the saving of the lines and the holder conditions.
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "foundation/common/amount_routines.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include "platform/testing/school_bourses.h"
#include "platform/testing/school_db.h"
#include <gtest/gtest.h>

namespace {
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

namespace Boursier = Ecole::Bourses::Boursier;
}  // namespace

class BourseCalculTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    Ecole::Bourses::Ajouter(*db);
    TQuotientfamilialParams::Liberer();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
  }
  void TearDown() override {
    module_.reset();
    TQuotientfamilialParams::Liberer();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // A module made now, on the database as it stands, with the individual loaded.
  TBourseDM& charger(int individu) {
    module_ = std::make_unique<TBourseDM>(nullptr, nullptr, false);
    module_->ChargerIndividu(individu);
    return *module_;
  }
  // The individual loaded as a balances read loads him: a missing record's defaults in memory.
  static void lireSansEcriture(TBourseDM& m, int individu) {
    m.LectureSansEcriture = true;
    m.ChargerIndividu(individu);
    m.LectureSansEcriture = false;
  }
  // A remise rate given to the individual: the remise line is his to write.
  void avecTauxRemise(int individu) {
    exec(S("update BOURSE_INDIV set REMISE_PRINCIPE = 30 where INDIVIDU = ?"), {individu});
  }
  int fichesBourse(int individu) {
    return scalar(S("select count(*) from BOURSE_INDIV where INDIVIDU = ?"), {individu}).toInt();
  }
  // The computed lines: "code=amount" with V (paid) or D (deducted), T when processed, - when inactive.
  static QString lignes(const TBourseDM& m) {
    QStringList l;
    for (const TBourseDM::TLigne& x : m.LignesCalculees)
      l << QStringLiteral("%1=%2%3%4%5")
               .arg(x.Bourse)
               .arg(x.ParamMontant.toFixed(2))
               .arg(x.ParamPaye ? S("V") : S("D"))
               .arg(x.Traiter ? S("T") : QString())
               .arg(x.Actif ? QString() : S("-"));
    return l.join(S(" "));
  }
  QString stockees(int individu) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(QStringLiteral("select BOURSE, MONTANT, PAYE, TRAITER from BOURSES where INDIVIDU = %1 order by BOURSE").arg(individu));
    QStringList l;
    for (ds.First(); !ds.Eof(); ds.Next())
      l << QStringLiteral("%1=%2%3%4")
               .arg(ds.Fields(0).AsInteger())
               .arg(ds.Fields(1).AsMoney().toFixed(2))
               .arg(ds.Fields(2).AsInteger() == 1 ? S("V") : S("D"))
               .arg(ds.Fields(3).AsInteger() == 1 ? S("T") : QString());
    return l.join(S(" "));
  }
  SqlConnection sql;
  std::unique_ptr<TBourseDM> module_;
};

// ---------------------------------------------------------------- amounts

TEST_F(BourseCalculTest, ProrataOverNinetyDaysUpToTheCent) {
  struct Cas {
    int jours;
    const char* base;
    const char* attendu;
  };
  for (const Cas& c : {Cas{45, "200.00", "100.00"}, Cas{1, "100.00", "1.12"}, Cas{90, "192.00", "192.00"},
                       Cas{30, "100.00", "33.34"}, Cas{0, "100.00", "0.00"}, Cas{270, "10.00", "30.00"}})
    EXPECT_EQ(TBourseDM::Prorata(c.jours, M(c.base)), M(c.attendu)) << c.jours << " days of " << c.base;
}

TEST_F(BourseCalculTest, PartsOfCycleTwoProratedOverTheDays) {
  exec(S("update PARAM_BOURSES set PARTCYCLE2 = 100"));
  exec(S("update BOURSE_INDIV set PART = 2, JOURS = 45, BOURSE_MERITE = 0 where INDIVIDU = ?"), {Boursier::Traite});
  TBourseDM& m = charger(Boursier::Traite);
  const TBourseDM::TMontantPrime n = m.GetMontantBourseNationale();
  EXPECT_EQ(n.Base, M("200.00"));
  EXPECT_EQ(n.Prorata, M("100.00"));
  EXPECT_EQ(m.BourseIndiv.MontantPart, M("100.00"));
}

// ---------------------------------------------------------------- the quarter's lines

struct CasLignes {
  const char* nom;
  int individu;
  QList<const char*> avant;  // statements run before the module is made
  const char* attendu;
};

class LignesTest : public BourseCalculTest, public ::testing::WithParamInterface<CasLignes> {};

TEST_P(LignesTest, ComputedLinesOfTheQuarter) {
  for (const char* s : GetParam().avant) exec(QString::fromUtf8(s));
  TBourseDM& m = charger(GetParam().individu);
  EXPECT_EQ(lignes(m), QString::fromUtf8(GetParam().attendu));
}

INSTANTIATE_TEST_SUITE_P(
    Boursiers, LignesTest,
    ::testing::Values(
        // TAUX2 = 168.00, cycle 1.
        CasLignes{"Taux", Boursier::Taux, {}, "1=168.00D"},
        // Quarter 2 with reminders asked: the entry (seconde, paid) and
        // equipment bonuses only as first-quarter reminders, full amounts;
        // the qualification and merit prorated; no boarding amount set.
        CasLignes{"PartsRappelDemande",
                  Boursier::Parts,
                  {},
                  "1=144.00D 3=40.00D 6=90.00D 7=0.00D 1104=150.00V 1105=200.00V"},
        CasLignes{"PartsSansRappel",
                  Boursier::Parts,
                  {"update BOURSE_INDIV set RAPPEL_T1 = 0 where ID = 23001"},
                  "1=144.00D 3=40.00D 6=90.00D 7=0.00D"},
        CasLignes{"Redoublant",
                  Boursier::Parts,
                  {"update BOURSE_INDIV set REDOUBLANT = 1 where ID = 23001"},
                  "1=144.00D 3=40.00D 6=90.00D 7=0.00D"},
        // Quarter 1: the bonuses of the quarter itself; boarding prorated over 60 days.
        CasLignes{"PremierTrimestre",
                  Boursier::Parts,
                  {"update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 1", "update PARAM_BOURSES set PRIMEINTERNAT = 90",
                   "update BOURSE_INDIV set JOURS = 60 where ID = 23001"},
                  "1=96.00D 3=26.67D 4=150.00V 5=200.00V 6=60.00D 7=60.00D"},
        // Automatic reminders in quarter 3: the national line and its two reminders, unprorated.
        CasLignes{"RappelsAutomatiques",
                  Boursier::Taux,
                  {"update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 3", "update MODULE_OPTIONS set BOURSESRAPPELAUTOT1 = 1",
                   "update BOURSE_INDIV set RAPPEL_T1 = 1, JOURS = 45 where ID = 23000"},
                  "1=84.00D 1101=168.00D 1201=168.00D"},
        CasLignes{"RappelsDejaFaits",
                  Boursier::Taux,
                  {"update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 3", "update MODULE_OPTIONS set BOURSESRAPPELAUTOT1 = 1",
                   "update BOURSE_INDIV set RAPPEL_T1 = 1, RAPPEL_DONE = 1 where ID = 23000"},
                  "1=168.00D"},
        // Echelon 2: no qualification nor entry bonus; merit and boarding
        // from the scale, boarding over its 45 days.
        CasLignes{"Echelon",
                  Boursier::Echelon,
                  {"update PARAM_BOURSES set ECHELON = 1"},
                  "1=180.00D 6=60.00D 7=135.00D 1104=150.00V"},
        // Without division, or in a division without cycle, parts give nothing.
        CasLignes{"SansDivision", Boursier::SansDivision, {}, "1=0.00D"},
        CasLignes{"SansCycle", Boursier::SansCycle, {}, "1=0.00D"},
        // The processed national line keeps 150.00 whatever the parameters;
        // the stored merit line lends its id and state; the other
        // scholarship is copied in; the stale qualification line is not.
        CasLignes{"Traite",
                  Boursier::Traite,
                  {"update PARAM_BOURSES set PARTCYCLE2 = 999"},
                  "1=150.00DT 6=90.00D 13=60.00V"},
        CasLignes{"ChoixConserves",
                  Boursier::Traite,
                  {"update BOURSES set PAYE = 1, ACTIF = 0 where ID = 23001"},
                  "1=150.00DT 6=90.00V- 13=60.00V"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(BourseCalculTest, RemiseLineAbsentWithAnEchelon) {
  TBourseDM& m = charger(Boursier::Parts);
  m.MajLigneRemisePrincipe(false, M("33.3333"));
  EXPECT_TRUE(lignes(m).contains(S("2=33.33D")));
  EXPECT_EQ(m.TrouverLigne(RemisePrincipe)->Designation, S("Remise de principe"));

  exec(S("update PARAM_BOURSES set ECHELON = 1"));
  TBourseDM& e = charger(Boursier::Echelon);
  e.MajLigneRemisePrincipe(false, M("40.00"));
  EXPECT_EQ(e.TrouverLigne(RemisePrincipe), nullptr);

  // A rate given up (the frame's choice) drops the line.
  TBourseDM& z = charger(Boursier::Parts);
  z.MajLigneRemisePrincipe(false, M("10.00"));
  ASSERT_NE(z.TrouverLigne(RemisePrincipe), nullptr);
  z.BourseIndiv.RemisePrincipe = 0;
  z.MajLigneRemisePrincipe(false, M("10.00"));
  EXPECT_EQ(z.TrouverLigne(RemisePrincipe), nullptr);
}

// Without a rate nor a stored remise line, there is no remise to write: the
// record saved as it was read gets no remise line; a stored line stays.
TEST_F(BourseCalculTest, NoRateNoStoredLineWritesNoRemise) {
  const auto lignesRemise = [&](int individu) {
    return scalar(S("select count(*) from BOURSES where INDIVIDU = ? and BOURSE = 2"), {individu}).toInt();
  };
  ASSERT_EQ(lignesRemise(Boursier::Traite), 0);
  TBourseDM& m = charger(Boursier::Traite);
  ASSERT_TRUE(m.GetTauxRemisePrincipe().isZero());
  m.MajLigneRemisePrincipe(false, M("0"));
  EXPECT_EQ(m.TrouverLigne(RemisePrincipe), nullptr);
  m.EnregistrerBourses();
  EXPECT_EQ(lignesRemise(Boursier::Traite), 0);

  exec(S("update BOURSE_INDIV set REMISE_PRINCIPE = 0 where ID = ?"), {Boursier::Parts});
  TBourseDM& p = charger(Boursier::Parts);
  p.BourseIndiv.RemisePrincipe = 30;
  p.MajLigneRemisePrincipe(false, M("10.00"));
  p.EnregistrerBourses();
  ASSERT_TRUE(stockees(Boursier::Parts).contains(S("2=10.00D")));
  const QString avecRemise = stockees(Boursier::Parts);
  TBourseDM& q = charger(Boursier::Parts);
  q.MajLigneRemisePrincipe(false, M("10.00"));
  q.EnregistrerBourses();
  EXPECT_EQ(stockees(Boursier::Parts), avecRemise) << "the stored line kept";
}

TEST_F(BourseCalculTest, QuotientAndReductionLines) {
  exec(S("update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 1, FORCERDEDUCTIONQUOTIENT = 1"));
  TBourseDM& q = charger(Boursier::Quotient);
  TQuotientBourses quotient;
  quotient.Montant = M("100.00");
  quotient.Quotient1 = q.BourseIndiv.Quotient1;
  quotient.Quotient2 = q.BourseIndiv.Quotient2;
  quotient.Calculer();
  q.MajLignesQuotient(quotient);
  EXPECT_EQ(lignes(q), S("8=50.00D 9=25.00D"));
  EXPECT_EQ(q.TrouverLigne(8)->Designation, S("Quotient_Bourses1"));
  EXPECT_EQ(q.BoursesDeductionForcee, M("75.00"));
  EXPECT_EQ(q.BoursesRemisePrincipe, Money());  // quotient lines bear no remise

  exec(S("update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 0, USE_REDUCTION = 1, FORCERDEDUCTIONQUOTIENT = 0"));
  TBourseDM& r = charger(Boursier::Reduction);
  ASSERT_TRUE(r.UseReduction());
  TReductionBourses reduction;
  reduction.IdReduction = r.BourseIndiv.ReductionBoursesDef;
  reduction.Pourcentage = r.TrouverReduction(reduction.IdReduction)->Reduction;
  reduction.Designation = r.TrouverReduction(reduction.IdReduction)->Designation;
  reduction.Montant = M("80.00");
  reduction.Calculer();
  r.MajLigneReduction(reduction);
  EXPECT_EQ(lignes(r), S("23000=40.00D"));
  EXPECT_EQ(r.TrouverLigne(23000)->Designation, S("DEMI TARIF : ") + MontantToStr(M("50")) + S("%"));
  EXPECT_EQ(r.BoursesRemisePrincipe, Money());
  EXPECT_EQ(r.TrouverReduction(23000)->Affichage(), S("DEMI TARIF 50%"));
}

// ---------------------------------------------------------------- exemption

struct CasExoneration {
  const char* nom;
  const char* solde;
  int partielle, totale;
  const char* attendu;
};

class ExonerationTest : public BourseCalculTest, public ::testing::WithParamInterface<CasExoneration> {};

// National 80.00 (2 parts of 40.00), merit 30.00, the partial exemption
// 20.00 and the full one, all deducted.
TEST_P(ExonerationTest, LinesCappedToWhatIsOwed) {
  const CasExoneration& c = GetParam();
  exec(S("update PARAM_BOURSES set PARTCYCLE2 = 40, BOURSEMERITE = 30, EXONERATION_ID = ?, EXONERATION_FULL_ID = ?"),
       {c.partielle, c.totale});
  TBourseDM& m = charger(Boursier::Exoneration);
  ASSERT_EQ(lignes(m), S("1=80.00D 6=30.00D 23002=20.00D 23003=0.00D"));
  m.AppliquerExoneration(M(c.solde));
  EXPECT_EQ(lignes(m), QString::fromUtf8(c.attendu));
  for (const TBourseDM::TLigne& l : m.LignesCalculees) EXPECT_GE(l.ParamMontant, Money()) << l.Bourse;
}

INSTANTIATE_TEST_SUITE_P(
    Dus, ExonerationTest,
    ::testing::Values(CasExoneration{"Partielle", "-50.00", 23002, 0, "1=30.00D 6=0.00D 23002=20.00D 23003=0.00D"},
                      CasExoneration{"Totale", "-50.00", 23002, 23003, "1=0.00D 6=0.00D 23002=0.00D 23003=50.00D"},
                      CasExoneration{"DuLargement", "-500.00", 23002, 0, "1=80.00D 6=30.00D 23002=20.00D 23003=0.00D"},
                      // Nothing owed: every capped line 0, none below.
                      CasExoneration{"RienDu", "10.00", 23002, 0, "1=0.00D 6=0.00D 23002=0.00D 23003=0.00D"},
                      CasExoneration{"RienDuTotale", "10.00", 23002, 23003, "1=0.00D 6=0.00D 23002=0.00D 23003=0.00D"},
                      // No exemption line found: nothing capped.
                      CasExoneration{"SansLigne", "-50.00", 23999, 0, "1=80.00D 6=30.00D 23002=20.00D 23003=0.00D"}),
    [](const auto& info) { return std::string(info.param.nom); });

// Without national line the walk starts at the lowest code: the remise
// line (code 2) is capped too.
TEST_F(BourseCalculTest, ExemptionWithoutNationalLineCapsTheLowerCodes) {
  exec(S("update PARAM_BOURSES set EXONERATION_ID = 23002"));
  exec(S("update BOURSE_INDIV set PART = 0, BOURSE_MERITE = 0, REMISE_PRINCIPE = 20 where ID = ?"), {Boursier::Exoneration});
  TBourseDM& m = charger(Boursier::Exoneration);
  m.MajLigneRemisePrincipe(false, M("40.00"));
  ASSERT_EQ(lignes(m), S("2=40.00D 23002=20.00D 23003=0.00D"));
  m.AppliquerExoneration(M("-30.00"));
  EXPECT_EQ(lignes(m), S("2=10.00D 23002=20.00D 23003=0.00D"));
}

// ---------------------------------------------------------------- totals

TEST_F(BourseCalculTest, TotalsPerFlag) {
  TBourseDM& m = charger(Boursier::Parts);  // 1=144 3=40 6=90 7=0 deducted, 1104=150 1105=200 paid
  EXPECT_EQ(m.BoursesNonPayees, M("274.00"));
  EXPECT_EQ(m.BoursesPayees, M("350.00"));
  EXPECT_EQ(m.TotalTraite, Money());
  EXPECT_EQ(m.TotalActif, M("624.00"));
  EXPECT_EQ(m.TotalBourses(), M("624.00"));
  EXPECT_EQ(m.BoursesRemisePrincipe, M("624.00"));
  m.MajLigneRemisePrincipe(false, M("12.00"));  // the remise bears none of itself
  EXPECT_EQ(m.BoursesRemisePrincipe, M("624.00"));
  EXPECT_EQ(m.BoursesNonPayees, M("286.00"));
  m.TrouverLigne(BourseMerite)->Actif = false;
  m.CalculerTotaux();
  EXPECT_EQ(m.BoursesNonPayees, M("196.00"));
  EXPECT_EQ(m.TotalActif, M("546.00"));

  TBourseDM& t = charger(Boursier::Traite);  // 1=150 processed, 6=90 deducted, 13=60 other, paid
  EXPECT_EQ(t.TotalTraite, M("150.00"));
  EXPECT_EQ(t.BoursesNonPayees, M("90.00"));
  EXPECT_EQ(t.BoursesPayees, M("60.00"));
  EXPECT_EQ(t.BoursesRemisePrincipe, M("240.00"));  // not the other scholarship
  EXPECT_EQ(t.GetMontantBourse(BourseNationale), M("150.00"));
  EXPECT_EQ(t.GetMontantAutresBoursesPayees(false), M("60.00"));
  EXPECT_EQ(t.GetMontantAutresBoursesAPayer(false), Money());
  EXPECT_TRUE(t.IsBourseTraitee(BourseNationale));
  EXPECT_FALSE(t.IsCodeTraite(BourseMerite));
}

// ---------------------------------------------------------------- aids

TEST_F(BourseCalculTest, AidsOfEachKind) {
  exec(S("update PARAM_BOURSES set USE_AIDES_POURCENT = 1, USE_AIDE_TICKET_REPAS = 1"));
  exec(S("update PORTE_MONNAIE set REPAS_CONSOMMES = 12 where ID = 23000"));  // 12 meals on her ticket wallet
  TBourseDM& m = charger(Boursier::Aides);
  EXPECT_EQ(m.TotalAidesMontant, M("15.00"));  // the plain aid only
  EXPECT_EQ(m.AidesPlafonnees, M("30.00"));   // its cap, the row itself at 0
  // 115 - 15 = 100: 50 %; then 20 % of the 50 left.
  m.CalculerAidesPourcent(M("115.00"));
  EXPECT_EQ(m.TotalAidesPourcent, M("60.00"));
  m.CalculerAidesTicketRepas();
  EXPECT_EQ(m.AidesTicketRepas, M("30.00"));  // 12 meals of 2.50
  EXPECT_EQ(m.NbRepasTicket, 12);
  EXPECT_EQ(m.GetMontantAides(), M("75.00"));
  EXPECT_EQ(m.GetTotalAides(), M("75.00"));
  QStringList montants;
  DataSet& a = m.AidesIndivCDS();
  for (a.First(); !a.Eof(); a.Next()) montants << a.FieldByName(S("MONTANT")).AsMoney().toFixed(2);
  EXPECT_EQ(montants.join(S(" ")), S("15.00 50.00 10.00 30.00 0.00"));

  // Switched off: percentages and meals count nothing (what their rows hold is 0 yet).
  exec(S("update PARAM_BOURSES set USE_AIDES_POURCENT = 0, USE_AIDE_TICKET_REPAS = 0"));
  {
    TBourseDM sans(nullptr, nullptr, false);
    sans.ChargerIndividu(Boursier::Aides);
    sans.CalculerAidesPourcent(M("115.00"));
    sans.CalculerAidesTicketRepas();
    EXPECT_EQ(sans.GetMontantAides(), M("15.00"));
    EXPECT_EQ(sans.AidesTicketRepas, Money());
  }

  // Written by the closing: the percentage and meal rows only.
  exec(S("update AIDE_INDIV set MONTANT = 99 where ID = 23000"));
  m.EnregistrerAidesPourcent();
  m.EnregistrerAidesTicketRepas();
  EXPECT_EQ(scalar(S("select list(MONTANT, ' ') from (select MONTANT from AIDE_INDIV where INDIVIDU = ? order by ID)"),
                   {Boursier::Aides})
                .toString(),
            S("99.00 50.00 10.00 30.00 0.00"));
  EXPECT_EQ(m.GetAideTicketRepasTrimestre(Boursier::Aides, 23003), M("30.00"));
  EXPECT_EQ(m.GetAideTicketRepasTrimestre(Boursier::Aides, 23003, 2024, 1), Money());
}

TEST_F(BourseCalculTest, MealAidOfAPeriodCountsThePaidMeals) {
  exec(S("update PARAM_BOURSES set USE_AIDE_TICKET_REPAS = 1"));
  for (int i = 0; i < 3; ++i)
    exec(S("insert into PASSAGE (ID, INDIVIDU, JOUR, SERVICE, MONTANT, REFUS) values (?, ?, ?, 1, ?, 0)"),
         {23000 + i, Boursier::Aides, QDateTime(QDate(2025, 1, 13 + i), QTime(12, 0)), i == 2 ? 0 : 4});
  TBourseDM& m = charger(Boursier::Aides);
  EXPECT_EQ(m.GetAideTicketRepasPeriode(Boursier::Aides, QDate(2025, 1, 13), QDate(2025, 1, 15)), M("5.00"));
  EXPECT_EQ(m.GetAideTicketRepasPeriode(Boursier::Aides, QDate(2025, 1, 14), QDate(2025, 1, 14)), M("2.50"));
}

// ---------------------------------------------------------------- saving

TEST_F(BourseCalculTest, SavingDeletesUpdatesAndInserts) {
  avecTauxRemise(Boursier::Traite);
  TBourseDM& m = charger(Boursier::Traite);
  m.MajLigneRemisePrincipe(false, M("0"));  // a new line, id 0
  m.TrouverLigne(BourseMerite)->ParamPaye = true;
  m.TrouverLigne(BourseNationale)->ParamMontant = M("1.00");  // processed: never rewritten
  m.EnregistrerBourses();
  // The stale qualification line is gone, the merit line paid, the processed one as it was.
  EXPECT_EQ(stockees(Boursier::Traite), S("1=150.00DT 2=0.00D 6=90.00V 13=60.00V"));
  const int id = m.TrouverLigne(RemisePrincipe)->Id;
  EXPECT_GT(id, 23005);
  // Saved again: the new line is updated, not inserted twice.
  m.EnregistrerBourses();
  EXPECT_EQ(stockees(Boursier::Traite), S("1=150.00DT 2=0.00D 6=90.00V 13=60.00V"));
}

// Each computed line is stored with the amount it was prorated from: the
// boarding bonus of 45 days keeps its 270.00 beside its 135.00; an other
// scholarship, which the computation does not make, has none.
TEST_F(BourseCalculTest, SavingKeepsTheAmountEachLineWasProratedFrom) {
  exec(S("update PARAM_BOURSES set ECHELON = 1"));
  const auto bases = [&](int individu) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(QStringLiteral("select BOURSE, MONTANT, MONTANT_BASE from BOURSES where INDIVIDU = %1 order by BOURSE").arg(individu));
    QStringList l;
    for (ds.First(); !ds.Eof(); ds.Next())
      l << QStringLiteral("%1=%2/%3").arg(ds.Fields(0).AsInteger()).arg(ds.Fields(1).AsMoney().toFixed(2))
               .arg(ds.Fields(2).IsNull() ? S("-") : ds.Fields(2).AsMoney().toFixed(2));
    return l.join(S(" "));
  };
  charger(Boursier::Echelon).EnregistrerBourses();
  EXPECT_EQ(bases(Boursier::Echelon), S("1=180.00/180.00 6=60.00/60.00 7=135.00/270.00 1104=150.00/150.00"));
  charger(Boursier::Traite).EnregistrerBourses();
  EXPECT_EQ(bases(Boursier::Traite), S("1=150.00/- 6=90.00/90.00 13=60.00/-")) << "processed and other lines as they were";
}

TEST_F(BourseCalculTest, ARefusedRowKeepsNothing) {
  avecTauxRemise(Boursier::Traite);
  const QString avant = stockees(Boursier::Traite);
  TBourseDM& m = charger(Boursier::Traite);
  m.MajLigneRemisePrincipe(false, M("5.00"));
  m.TrouverLigne(RemisePrincipe)->Individu = 999999;  // no such individual
  try {
    m.EnregistrerBourses();
    FAIL() << "saved";
  } catch (const Error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), S("Impossible de mettre à jour la table BOURSES"));
  }
  EXPECT_EQ(stockees(Boursier::Traite), avant);  // the stale line's deletion rolled back too
}

TEST_F(BourseCalculTest, ARefusedQuotientPaymentKeepsNothing) {
  // With the quotient scholarships, the save aligns lines 9-11 on line 8's
  // payment: that statement refused (a full disk stands as a refusal), the
  // whole save is undone and said.
  exec(S("update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 1, FORCERDEDUCTIONQUOTIENT = 1"));
  exec(S("create exception E_TEST_REFUS 'refusé par le test'"));
  exec(S("create trigger T_TEST_REFUS for BOURSES before update as begin if (new.BOURSE in (9, 10, 11) and "
         "new.PAYE is distinct from old.PAYE) then exception E_TEST_REFUS; end"));
  TBourseDM& q = charger(Boursier::Quotient);
  TQuotientBourses quotient;
  quotient.Montant = M("100.00");
  quotient.Quotient1 = q.BourseIndiv.Quotient1;
  quotient.Quotient2 = q.BourseIndiv.Quotient2;
  quotient.Calculer();
  q.MajLignesQuotient(quotient);
  q.EnregistrerBourses();  // lines 8 and 9 written, both deducted
  const QString avant = stockees(Boursier::Quotient);
  q.TrouverLigne(8)->ParamPaye = true;
  try {
    q.EnregistrerBourses();
    FAIL() << "saved";
  } catch (const Error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), S("Impossible de mettre à jour la table BOURSES"));
  }
  EXPECT_EQ(stockees(Boursier::Quotient), avant) << "line 8 paid without line 9";
}

TEST_F(BourseCalculTest, SavingJoinsTheCallersTransaction) {
  avecTauxRemise(Boursier::Traite);
  const QString avant = stockees(Boursier::Traite);
  TBourseDM& m = charger(Boursier::Traite);
  m.MajLigneRemisePrincipe(false, M("5.00"));
  try {
    WriteGuard::run(sql, [&] {
      m.EnregistrerBourses();
      throw Error(S("validation refusée"));
    });
  } catch (const Error&) {
  }
  EXPECT_EQ(stockees(Boursier::Traite), avant);
}

TEST_F(BourseCalculTest, QuotientLinesTakeTheFirstLinesPaidFlag) {
  exec(S("update PARAM_BOURSES set USE_QUOTIENT_BOURSE = 1"));
  TBourseDM& m = charger(Boursier::Quotient);
  TQuotientBourses q;
  q.Montant = M("100.00");
  q.Quotient1 = q.Quotient2 = M("50");
  q.Calculer();
  m.MajLignesQuotient(q);
  m.TrouverLigne(8)->ParamPaye = true;
  m.EnregistrerBourses();
  EXPECT_EQ(stockees(Boursier::Quotient), S("8=50.00V 9=25.00V"));
}

TEST_F(BourseCalculTest, MissingRecordCreatedWithTheDefaults) {
  namespace Ind = Ecole::Individu;
  ASSERT_EQ(scalar(S("select count(*) from BOURSE_INDIV where INDIVIDU = ?"), {Ind::DupontChloe}).toInt(), 0);
  TBourseDM& m = charger(Ind::DupontChloe);
  EXPECT_TRUE(m.BourseIndiv.Existe);
  EXPECT_EQ(scalar(S("select PART || TAUX || ECHELON || REMISE_PRINCIPE || BOURSE_MERITE || '/' || JOURS || '/' ||"
                     " REDOUBLANT || PAYE_EXCEDANT || DEDUCTION_TYPE from BOURSE_INDIV where INDIVIDU = ?"),
                   {Ind::DupontChloe})
                .toString(),
            S("00000/90/010"));
  // Its id comes from the generator moved past the highest id.
  EXPECT_GT(m.BourseIndiv.Id, 23008);
  EXPECT_EQ(lignes(m), QString());
}

// One scholarship record per individual, whoever makes it and whenever: a
// record another module made since this one read his defaults is the one
// saved, and a record whose making was rolled back is made again when the
// values are saved, never lost nor doubled.
TEST_F(BourseCalculTest, OneRecordPerIndividualWhateverMakesIt) {
  namespace Ind = Ecole::Individu;
  const auto compte = [&] { return fichesBourse(Ind::DupontChloe); };
  const auto parts = [&] {
    return scalar(S("select list(PART) from BOURSE_INDIV where INDIVIDU = ?"), {Ind::DupontChloe}).toString();
  };
  ASSERT_EQ(compte(), 0);
  // A balances read keeps his defaults in memory; another module makes the record meanwhile.
  TBourseDM lecture(nullptr, nullptr, false);
  lireSansEcriture(lecture, Ind::DupontChloe);
  ASSERT_EQ(lecture.BourseIndiv.Id, 0);
  TBourseDM autre(nullptr, nullptr, false);
  autre.ChargerIndividu(Ind::DupontChloe);
  ASSERT_EQ(compte(), 1);
  lecture.BourseIndiv.Part = 3;
  lecture.EnregistrerBourseIndiv();
  EXPECT_EQ(compte(), 1);
  EXPECT_EQ(parts(), S("3"));
  EXPECT_EQ(lecture.BourseIndiv.Id, autre.BourseIndiv.Id);

  // The making rolled back with the validation that ran it: saved again, it is made again.
  exec(S("delete from BOURSE_INDIV where INDIVIDU = ?"), {Ind::DupontChloe});
  TBourseDM m(nullptr, nullptr, false);
  lireSansEcriture(m, Ind::DupontChloe);
  m.BourseIndiv.Part = 2;
  EXPECT_THROW(WriteGuard::run(sql,
                               [&] {
                                 m.EnregistrerBourseIndiv();
                                 throw Error(S("validation refusée"));
                               }),
               Error);
  ASSERT_EQ(compte(), 0);
  m.BourseIndiv.Part = 4;
  m.EnregistrerBourseIndiv();
  EXPECT_EQ(compte(), 1);
  EXPECT_EQ(parts(), S("4"));
}

// A record missing when read and saved with a new record's values (a file
// saved untouched) is not made; a value changed makes it.
TEST_F(BourseCalculTest, AMissingRecordSavedWithItsDefaultsIsNotMade) {
  const int chloe = Ecole::Individu::DupontChloe;
  ASSERT_EQ(fichesBourse(chloe), 0);
  TBourseDM m(nullptr, nullptr, false);
  lireSansEcriture(m, chloe);
  ASSERT_TRUE(m.BourseIndiv.Existe);
  ASSERT_EQ(m.BourseIndiv.Id, 0);
  m.EnregistrerBourseIndiv();
  EXPECT_EQ(fichesBourse(chloe), 0);
  EXPECT_EQ(m.BourseIndiv.Id, 0);
  m.BourseIndiv.Redoublant = true;
  m.EnregistrerBourseIndiv();
  EXPECT_EQ(fichesBourse(chloe), 1);
  EXPECT_NE(m.BourseIndiv.Id, 0);
}

// One stored line per individual and computed kind: a line of his kind
// stored since his lines were computed (a payment run, another
// workstation) is the one saved, or, processed, the one kept; never a
// second line of that kind beside it, which a later run would pay again.
TEST_F(BourseCalculTest, ALineStoredMeanwhileIsNotStoredTwice) {
  struct Cas {
    const char* nom;
    const char* stockee;  // the line stored meanwhile
    const char* attendu;
  };
  const QList<Cas> cas{{"non traitée", "0, 12.00, 0, null", "1=%1D"}, {"traitée", "0, 12.00, 1, '2025-01-20'", "1=12.00DT"}};
  int vus = 0;
  for (const Cas& c : cas) {
    exec(S("delete from BOURSES where INDIVIDU = ?"), {Boursier::Taux});
    TBourseDM& m = charger(Boursier::Taux);
    const TBourseDM::TLigne* nationale = m.TrouverLigne(BourseNationale);
    ASSERT_NE(nationale, nullptr);
    ASSERT_EQ(nationale->Id, 0);
    const QString montant = nationale->ParamMontant.toFixed(2);
    exec(S("insert into BOURSES (ID, INDIVIDU, BOURSE, AUTRE_BOURSE, ACTIF, PAYE, MONTANT, TRAITER, DATE_TRAITEMENT)"
           " values (23100, ?, 1, 0, 1, ") +
             QString::fromLatin1(c.stockee) + S(")"),
         {Boursier::Taux});
    m.EnregistrerBourses();
    EXPECT_EQ(stockees(Boursier::Taux).toStdString(), QString::fromLatin1(c.attendu).arg(montant).toStdString()) << c.nom;
    ++vus;
  }
  EXPECT_EQ(vus, 2);
}

// ---------------------------------------------------------------- settings, conditions, checks

TEST_F(BourseCalculTest, CreationReadsTheSwitches) {
  exec(S("update MODULE_OPTIONS set BOURSESRAPPELAUTOT1 = 1"));
  exec(S("update PARAM_APPLI set BOURSE_NOT_ACTIF = 1"));
  // The program's module reads them when it is made.
  module_ = std::make_unique<TBourseDM>();
  TBourseDM& m = *module_;
  EXPECT_TRUE(m.RappelAutoT1);
  EXPECT_FALSE(m.BoursesActives);
  EXPECT_TRUE(m.EchelonDisponible());  // the column and the scale
  EXPECT_FALSE(m.UseEchelon());
  EXPECT_EQ(m.GetMontantEchelon(3), M("270.00"));
  EXPECT_EQ(m.GetMontantEchelon(9), Money());
  EXPECT_EQ(m.GetConditionEchelon(S("bi")), S("bi.ECHELON>0 "));
  EXPECT_EQ(m.GetTrimestre(), 2);
  EXPECT_EQ(m.GetAnnee(), 2024);

  // A workstation viewing another database's reports reads them at the first question.
  TBourseDM::SetParametresDifferes(true);
  TBourseDM differe(nullptr, nullptr, false);
  TBourseDM::SetParametresDifferes(false);
  EXPECT_FALSE(differe.EchelonDisponible());
  EXPECT_EQ(differe.GetConditionEchelon(), S(" 1 = 1 "));
  EXPECT_EQ(differe.GetTrimestre(), 2);
  EXPECT_TRUE(differe.EchelonDisponible());
}

TEST_F(BourseCalculTest, CyclesBoardersAndTexts) {
  TBourseDM& m = charger(0);
  struct Cas {
    int individu, cycle;
  };
  for (const Cas& c : {Cas{Boursier::Taux, 1}, Cas{Boursier::Parts, 2}, Cas{Boursier::SansDivision, -1},
                       Cas{Boursier::SansCycle, 0}}) {
    m.ChargerCycleIndividu(c.individu);
    EXPECT_EQ(m.Cycle, c.cycle) << c.individu;
  }
  m.ChargerCycleDivision(0);
  EXPECT_EQ(m.Cycle, -1);
  m.ChargerCycleDivision(Ecole::Division::SixiemeUn);
  EXPECT_EQ(m.Cycle, 1);
  EXPECT_TRUE(m.IsInterne(Boursier::Parts));
  EXPECT_FALSE(m.IsInterne(Boursier::Taux));
  EXPECT_TRUE(ColonneExiste(BoundAttachment(m.executeCds()), S("bourse_indiv"), S("rappel_t1")));
  EXPECT_FALSE(ColonneExiste(BoundAttachment(m.executeCds()), S("BOURSE_INDIV"), S("RAPPEL_T9")));

  TBourseDM::TLigne l;
  l.Bourse = PrimeEntree;
  l.Designation = S("Prime d'entrée");
  const char* attendus[] = {"Prime d'entrée", "Prime d'entrée en seconde", "Prime d'entrée en première",
                            "Prime d'entrée en terminale"};
  for (int type = 0; type <= 3; ++type) {
    l.TypePrimeEntree = type;
    EXPECT_EQ(TBourseDM::GetDesignationLigne(l), S(attendus[type]));
  }
  l.Bourse = BourseMerite;
  l.Designation = S("Bourse au mérite");
  EXPECT_EQ(TBourseDM::GetDesignationLigne(l), S("Bourse au mérite"));
  EXPECT_EQ(TBourseDM::TexteOuiNon(true), S("oui"));
  EXPECT_EQ(TBourseDM::TexteOuiNon(false), S("non"));
  EXPECT_TRUE(TBourseDM::LireOuiNon(S("oui")));
  EXPECT_FALSE(TBourseDM::LireOuiNon(S("Oui ")));
  EXPECT_EQ(TBourseDM::TexteReconcileError(S("violation")),
            S("Impossible d'effectuer l'opération demandée. Fermer la fenêtre et réessayer. \rErreur : violation"));
}

struct CasBoursiers {
  const char* nom;
  int quotient, reduction, echelon;
  QList<int> boursiers;  // among the quotient, reduction and echelon holders
};

class BoursiersModeTest : public BourseCalculTest, public ::testing::WithParamInterface<CasBoursiers> {};

TEST_P(BoursiersModeTest, HoldersUnderEachMode) {
  const CasBoursiers& c = GetParam();
  exec(S("update BOURSE_INDIV set REMISE_PRINCIPE = 0 where ID = ?"), {Boursier::Echelon});
  TBourseDM& m = charger(0);
  exec(S("update PARAM_BOURSES set USE_QUOTIENT_BOURSE = ?, USE_REDUCTION = ?, ECHELON = ?"),
       {c.quotient, c.reduction, c.echelon});
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(S("select INDIVIDU.ID from INDIVIDU join BOURSE_INDIV on BOURSE_INDIV.INDIVIDU = INDIVIDU.ID where INDIVIDU.ID in"
               " (23002, 23006, 23007) and ") +
             m.GetConditionBoursier() + S(" order by INDIVIDU.ID"));
  QList<int> trouves;
  for (ds.First(); !ds.Eof(); ds.Next()) trouves << ds.Fields(0).AsInteger();
  EXPECT_EQ(trouves, c.boursiers);

  // The where clause with its join, on the module's own settings.
  TBourseDM& n = charger(0);
  ds.Close();
  ds.OpenSQL(S("select BOURSE_INDIV.INDIVIDU from BOURSE_INDIV") + n.GetWhereBoursier() +
             S(" and BOURSE_INDIV.INDIVIDU in (23002, 23006, 23007) order by 1"));
  trouves.clear();
  for (ds.First(); !ds.Eof(); ds.Next()) trouves << ds.Fields(0).AsInteger();
  EXPECT_EQ(trouves, c.boursiers);
}

INSTANTIATE_TEST_SUITE_P(Modes, BoursiersModeTest,
                         ::testing::Values(CasBoursiers{"Aucun", 0, 0, 0, {}},
                                           CasBoursiers{"Quotient", 1, 0, 0, {23006}},
                                           CasBoursiers{"QuotientGagne", 1, 1, 0, {23006}},
                                           CasBoursiers{"Reduction", 0, 1, 0, {23007}},
                                           CasBoursiers{"Echelon", 0, 0, 1, {23002}},
                                           CasBoursiers{"ReductionEchelon", 0, 1, 1, {23002, 23007}}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(BourseCalculTest, AidChecksOfAClosedQuarter) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  for (auto controle : {+[](TZylClientDataSet& d) { TBourseDM::ControleAidesTrimestre(d, 2024, 2); },
                        +[](TZylClientDataSet& d) { TBourseDM::ListeAidesAMettreAJour(d, 2024, 2); },
                        +[](TZylClientDataSet& d) { TBourseDM::ControleAidesDoubles(d, 2024, 2); }}) {
    try {
      controle(ds);
      ADD_FAILURE() << "the current quarter was checked";
    } catch (const Error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), S("Cette opération n'est pas valide pour le trimestre courant"));
    }
  }
  // Quarter 1: 10.00 of aids on the flat rate and 5.00 on the ticket wallet
  // against 20.00 granted; both wallets hold aids.
  exec(S("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, PAYE, AIDES) values"
         " (23100, ?, 1, 1, 1, 2024, 0, 10)"), {Boursier::Aides});
  exec(S("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, PAYE, AIDES) values"
         " (23101, ?, 1, 2, 1, 2024, 0, 5)"), {Boursier::Aides});
  exec(S("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) values (23100, 23000, ?, 20, 1, 2024)"),
       {Boursier::Aides});
  EXPECT_EQ(TBourseDM::ControleAidesTrimestre(ds, 2024, 1), 1);
  EXPECT_EQ(TBourseDM::ControleAidesDoubles(ds, 2024, 1), 1);
  TBourseDM::ListeAidesAMettreAJour(ds, 2024, 1);
  ASSERT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(ds.FieldByName(S("ID")).AsInteger(), Boursier::Aides);
  EXPECT_EQ(ds.FieldByName(S("NOM")).AsString(), S("AIDE"));
  ds.Close();
  // Granted as held: nobody to update.
  exec(S("update AIDE_INDIV set MONTANT = 15 where ID = 23100"));
  TBourseDM::ListeAidesAMettreAJour(ds, 2024, 1);
  EXPECT_EQ(ds.RecordCount(), 0);
}

// A private module (a balances engine's own, made for each access
// decision) reads nothing when it is made and, for an individual without
// scholarship record, only what pricing him needs; its engine lets it
// create no record.
TEST_F(BourseCalculTest, APrivateModuleReadsOnlyWhatPricingNeeds) {
  namespace Ind = Ecole::Individu;
  exec(S("update PARAM_BOURSES set PARTCYCLE2 = 40, BOURSEMERITE = 30"));
  // The family-quotient settings are the application's, made with its first module.
  TBourseDM premier(nullptr, nullptr, false);
  std::uint64_t avant = db->statementCount();
  TBourseDM m(nullptr, nullptr, false);
  EXPECT_EQ(db->statementCount() - avant, 0u);
  m.CreerBourseIndivManquante = false;
  avant = db->statementCount();
  m.ChargerIndividu(Ind::DupontChloe);
  // The switches, his record, whether an aid is capped, the quarter, his aids.
  EXPECT_EQ(db->statementCount() - avant, 5u);
  EXPECT_FALSE(m.BourseIndiv.Existe);
  EXPECT_EQ(m.TotalActif, Money());
  EXPECT_EQ(scalar(S("select count(*) from BOURSE_INDIV where INDIVIDU = ?"), {Ind::DupontChloe}).toInt(), 0);
  avant = db->statementCount();
  m.ChargerIndividu(Ind::DupontChloe);
  EXPECT_EQ(db->statementCount() - avant, 2u);  // his record and his aids
  // A holder's lines read the rest once.
  m.ChargerIndividu(Boursier::Exoneration);
  EXPECT_EQ(lignes(m), S("1=80.00D 6=30.00D 23002=20.00D 23003=0.00D"));
}
