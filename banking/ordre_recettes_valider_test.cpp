// The validated meal-ticket revenue orders: the deduction table at its
// boundaries, the line of an individual from his figures (box off, parent of
// the quarter, of an earlier one, new to the chain, aids detail), then on a
// copy of the school with the revenue-order pupils: the totals of the
// procedure and of the separate-reservation queries, the linked cafeteria,
// the statements of every variant, the numbering, the parent, the report's
// rows and the validation in one transaction under the lock.
#include "banking/ordre_recettes_valider.h"
#include "finance/calcul_soldes.h"
#include "finance/monnaie_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/db/statement.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_ort.h"
#include <gtest/gtest.h>

static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }
namespace ORT {
static void PrintTo(const Totaux& t, std::ostream* os) {
  *os << "emis " << t.emis.toString().toStdString() << ", recu " << t.recu.toString().toStdString() << ", encaisse "
      << t.encaisse.toString().toStdString() << ", consomme " << t.consomme.toString().toStdString() << " ("
      << t.nbRepas << "), resa " << t.consommeResa.toString().toStdString() << ", virement "
      << t.boursesVirement.toString().toStdString();
}
}  // namespace ORT

namespace {
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }
namespace E = Ecole::ORT;

ORT::Totaux totaux(const char* emis, const char* recu, const char* encaisse, const char* consomme, int nb,
                   const char* resa = "0", const char* virement = "0") {
  ORT::Totaux t;
  t.emis = M(emis);
  t.recu = M(recu);
  t.encaisse = M(encaisse);
  t.consomme = M(consomme);
  t.nbRepas = nb;
  t.consommeResa = M(resa);
  t.boursesVirement = M(virement);
  return t;
}
}  // namespace

// ---------------------------------------------------------------- the rules

TEST(OrdreRecettesRegles, ScholarshipsDeductedByTheFirstMatchingRowAtItsBoundaries) {
  struct Cas {
    const char *s, *b, *a;
    bool payeExcedant;
    const char* attendu;
    const char* ligne;
  };
  const Cas cas[] = {
      {"-50", "0", "0", false, "0", "B <= 0 and A <= 0, both zero"},
      {"10", "-3", "0", true, "-3", "B < 0 and A = 0: B"},
      {"10", "-2", "5", true, "-2", "S >= 0 with paid excess, B < 0: B"},
      {"0", "20", "5", true, "0", "S = 0 with paid excess: nothing"},
      {"12", "20", "5", true, "0", "S > 0 with paid excess: nothing"},
      {"-25", "20", "5", true, "20", "-S = B + A: B"},
      {"-20", "20", "5", true, "20", "-S = B: B"},
      {"-19.99", "20", "5", true, "19.99", "-S just below B with paid excess: -S"},
      {"-0.01", "20", "5", true, "0.01", "S just below 0 with paid excess: -S"},
      {"-5", "20", "5", false, "20", "no paid excess: B"},
      {"10", "20", "5", false, "20", "S > 0 without paid excess: B"},
      {"-10", "20", "-3", true, "10", "A < 0 but B > 0, -S below B: -S"},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(ORT::BoursesDeduites(M(c.s), M(c.b), M(c.a), c.payeExcedant), M(c.attendu)) << c.ligne;
}

TEST(OrdreRecettesRegles, BoxOffDeductsNothingAndTheDeltaIsTheStartBalance) {
  ORT::Options o;
  ORT::Sources s;
  s.soldeActuel = M("67.50");
  s.boursesTotal = M("40");  // not read with the box off
  const ORT::Totaux debut = totaux("20", "5", "32", "25.20", 6, "12.60", "15");
  const ORT::Totaux fin = totaux("0", "0", "12", "8.40", 2, "4.20");
  const ORT::Ligne l = ORT::CalculerLigne(o, s, debut, fin, {});
  EXPECT_EQ(l.soldeDebut, M("75.70"));  // 67.50 − 5 − 32 + 20 + 25.20
  EXPECT_EQ(l.soldeFin, M("63.90"));    // 67.50 − 12 + 8.40
  EXPECT_EQ(l.soldeDebutDelta, l.soldeDebut);
  EXPECT_EQ(l.boursesDeduit, Money());
  EXPECT_EQ(l.boursesDeduitTrimestre, Money());
  EXPECT_EQ(l.aidesDeduit, Money());
  EXPECT_EQ(l.nrepas, 4);
  EXPECT_EQ(l.conso, M("16.80"));
  EXPECT_EQ(l.encaisse, M("20"));
  EXPECT_EQ(l.emis, M("20"));
  EXPECT_EQ(l.recu, M("5"));
  EXPECT_EQ(l.consoResa, Money());  // normal mode
  EXPECT_EQ(l.typeRecord, 0);
  o.separeResa = true;
  const ORT::Ligne r = ORT::CalculerLigne(o, s, debut, fin, {});
  EXPECT_EQ(r.consoResa, M("8.40"));
  EXPECT_EQ(r.consoResto, M("8.40"));
}

TEST(OrdreRecettesRegles, AidsOfTheQuarterTakeThePeriodsFamilyQuotientAndMealTicketAids) {
  ORT::Options o;
  o.boursesAides = true;
  o.detailAides = true;
  o.quotientFamilial = true;
  ORT::Sources s;
  s.soldeActuel = M("10");
  s.payeExcedant = true;
  s.boursesTotal = M("40");
  s.aidesCalcul = M("15");
  s.aidesTotal = M("17");
  s.aidesTicketRepas = M("5");
  s.aideTicketRepasPeriode = M("3");
  s.aideQuotientTicket = M("4");
  s.aideQFPeriode = M("2.50");
  s.aidesResaNonConsommees = M("2.20");
  const ORT::Ligne l = ORT::CalculerLigne(o, s, {}, {}, {});
  // Aids: 15 − 5 − 4 + 2.50 + 3 = 11.50; before deductions 10 − 40 − 11.50.
  EXPECT_EQ(l.soldeDebut, M("-41.50"));
  EXPECT_EQ(l.aidesDeduit, M("11.50"));
  EXPECT_EQ(l.boursesDeduit, M("40"));  // 41.50 ≥ B
  EXPECT_EQ(l.soldeFin, M("10"));
  EXPECT_EQ(l.boursesDeduitReste, Money());
  EXPECT_EQ(l.boursesDeduitTrimestre, M("40"));
  EXPECT_EQ(l.aidesDeduitNoOGIL, M("13"));  // 17 − 4
  EXPECT_EQ(l.aidesDeduitOGIL, M("2.50"));
  EXPECT_EQ(l.aidesDeduitResaNoConso, M("2.20"));
  // Without the family quotient in use its aid stays in the quarter's aids.
  o.quotientFamilial = false;
  const ORT::Ligne q = ORT::CalculerLigne(o, s, {}, {}, {});
  EXPECT_EQ(q.aidesDeduit, M("13"));  // 15 − 5 + 3
  EXPECT_EQ(q.aidesDeduitOGIL, Money());
}

TEST(OrdreRecettesRegles, ParentOfTheQuarterOfAnEarlierOneAndNewToTheChain) {
  ORT::LigneParent p;
  p.existe = true;
  p.boursesDeduit = M("10");
  p.boursesDejaDeduit = M("5");
  p.aidesDeduit = M("3");
  p.aidesDejaDeduit = M("1");
  p.aidesDeduitNoOGIL = M("1");
  p.aidesDejaDeduitNoOGIL = M("1");
  p.aidesDeduitOGIL = M("0.50");
  p.aidesDejaDeduitOGIL = M("0.50");
  p.aidesDeduitResaNoConso = M("0.20");
  p.soldeFin = M("7");
  ORT::Sources s;
  s.soldeActuel = M("10");
  s.boursesTotal = M("40");
  s.aidesCalcul = M("6");
  s.aidesTotal = M("6");
  s.precedentBourses = M("12");
  s.precedentAides = M("3");
  ORT::Options o;
  o.boursesAides = true;
  o.detailAides = true;
  o.lie = true;
  o.parent = 4;
  struct Cas {
    const char* nom;
    bool courant;
    bool dansParent;
    int type;
    const char *bDeja, *aDeja, *soldeDebut, *bDeduit, *delta;
  };
  const Cas cas[] = {
      // Before deductions −36; B = 40 − deja, A = 6 − deja; no paid excess: B.
      {"parent of the quarter", true, true, 1, "15", "4", "-17", "25", "-24"},
      {"parent of an earlier quarter", false, true, 1, "3", "1", "-32", "37", "-39"},
      {"new to the chain", true, false, 2, "0", "0", "-36", "40", "-36"},
  };
  for (const Cas& c : cas) {
    o.parentTrimestreCourant = c.courant;
    const ORT::Ligne l = ORT::CalculerLigne(o, s, {}, {}, c.dansParent ? p : ORT::LigneParent());
    EXPECT_EQ(l.typeRecord, c.type) << c.nom;
    EXPECT_EQ(l.ortParent, c.type == 1 ? 4 : 0) << c.nom;
    EXPECT_EQ(l.boursesDejaDeduit, M(c.bDeja)) << c.nom;
    EXPECT_EQ(l.aidesDejaDeduit, M(c.aDeja)) << c.nom;
    EXPECT_EQ(l.soldeDebut, M(c.soldeDebut)) << c.nom;
    EXPECT_EQ(l.boursesDeduit, M(c.bDeduit)) << c.nom;
    EXPECT_EQ(l.soldeFin, M("10")) << c.nom;
    EXPECT_EQ(l.soldeDebutDelta, M(c.delta)) << c.nom;
    EXPECT_EQ(l.boursesDeduitReste, Money()) << c.nom;
    EXPECT_EQ(l.aidesDejaDeduitNoOGIL, c.dansParent ? M("2") : Money()) << c.nom;
    EXPECT_EQ(l.aidesDeduitNoOGIL, c.dansParent ? M("4") : M("6")) << c.nom;
    EXPECT_EQ(l.aidesDeduitOGIL, c.dansParent ? M("-1") : Money()) << c.nom;
  }
  // Validation off or unlinked: the parent line is not read, TYPE_RECORD 0.
  o.lie = false;
  const ORT::Ligne l = ORT::CalculerLigne(o, s, {}, {}, p);
  EXPECT_EQ(l.typeRecord, 0);
  EXPECT_EQ(l.boursesDejaDeduit, Money());
  EXPECT_EQ(l.soldeDebutDelta, l.soldeDebut);
}

TEST(OrdreRecettesRegles, PeriodAfterAParent) {
  struct Cas {
    const char* nom;
    QDate finParent;
    QDateTime maintenant;
    QDate debut, fin;
  };
  const Cas cas[] = {
      {"fin after today: fin + 30", QDate(2025, 3, 10), QDateTime(QDate(2025, 3, 1), QTime(9, 0)), QDate(2025, 3, 11),
       QDate(2025, 4, 9)},
      {"chosen on its fin day: 31 days", QDate(2025, 3, 10), QDateTime(QDate(2025, 3, 10), QTime(9, 0)),
       QDate(2025, 3, 11), QDate(2025, 4, 10)},
      {"fin past: up to today", QDate(2025, 3, 10), QDateTime(QDate(2025, 3, 20), QTime(9, 0)), QDate(2025, 3, 11),
       QDate(2025, 3, 20)},
      {"the day after fin: one day", QDate(2025, 3, 10), QDateTime(QDate(2025, 3, 11), QTime(0, 0)),
       QDate(2025, 3, 11), QDate(2025, 3, 11)},
  };
  for (const Cas& c : cas) {
    const ORT::Periode p = ORT::PeriodeApresParent(c.finParent, c.maintenant);
    EXPECT_EQ(p.debut, c.debut) << c.nom;
    EXPECT_EQ(p.fin, c.fin) << c.nom;
  }
  EXPECT_EQ(ORT::SeparerIds(S("3, 7,,12")), (QList<int>{3, 7, 12}));
  EXPECT_EQ(ORT::JoindreIds({3, 7, 12}), S("3,7,12"));
}

// ---------------------------------------------------------------- on the school

namespace {
class OrdreRecettesTest : public MonnaieTest {
protected:
  void SetUp() override {
    MonnaieTest::SetUp();
    E::Ajouter(*db);
  }
  ORT::Options options(bool separe = false, bool cafet = false) {
    ORT::Options o;
    o.debut = E::Debut;
    o.fin = E::Fin;
    o.separeResa = separe;
    o.cafetLiee = cafet;
    return o;
  }
  ORT::Ligne calculer(const ORT::Options& o, int individu) {
    ORT::TCalculORT c(o);
    Transaction tr(*db, Isolation::ReadOnly);
    c.PreparerRequetes(tr);
    ORT::Ligne l = c.Calculer(tr, individu);
    tr.commit();
    return l;
  }
  // A stored order with one line per (individual, soldefin).
  void ordreStocke(int id, int trimestre, const QList<std::pair<int, const char*>>& lignes, const char* regime = nullptr) {
    exec(S("insert into ORT (ID, DEBUT, FIN, BOURSES_AIDES, ANNEE, TRIMESTRE, REGIME, DIVISION, CONSO_ONLY) "
           "values (?, '2025-01-06', '2025-01-31', 1, 2024, ?, ?, '2', 1)"),
         {id, trimestre, regime ? QVariant(S(regime)) : QVariant()});
    for (const auto& [individu, solde] : lignes)
      exec(S("insert into ORT_INDIVIDU (ORT, TYPE_RECORD, INDIVIDU, SOLDEFIN, BOURSES_DEDUIT, BOURSES_DEJA_DEDUIT, "
             "AIDES_DEDUIT, AIDES_DEJA_DEDUIT) values (?, 0, ?, ?, 20, 4, 6, 1)"),
           {id, individu, QVariant::fromValue(M(solde))});
  }
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
};
}  // namespace

TEST_F(OrdreRecettesTest, TotalsFromADayByTheProcedureEqualTheQueries) {
  struct Cas {
    QDate depuis;
    ORT::Totaux attendu;
  };
  // Alice: a debit (20) and cash after the period (12) are cashed; the
  // transfer of type 8 (15) and the remittance order (5); six meals from
  // 1 February (the forced one, three reservations by their meal's day),
  // not the refused one, the free one nor the cafeteria's.
  const Cas cas[] = {
      {E::Debut, totaux("20", "5", "32", "25.20", 6, "12.60", "15")},
      {QDate(2025, 2, 11), totaux("0", "5", "12", "8.40", 2, "4.20")},
      {E::Fin.addDays(1), totaux("0", "0", "12", "8.40", 2, "4.20")},
      {QDate(2025, 1, 1), totaux("20", "5", "62", "29.40", 7, "12.60", "15")},
  };
  ORT::TCalculORT normal(options()), separe(options(true));
  Transaction tr(*db, Isolation::ReadOnly);
  normal.PreparerRequetes(tr);
  separe.PreparerRequetes(tr);
  for (const Cas& c : cas) {
    const ORT::Totaux q = separe.TotauxRequetes(tr, E::Alice, c.depuis);
    EXPECT_EQ(q, c.attendu) << c.depuis.toString(Qt::ISODate).toStdString();
    ORT::Totaux p = normal.TotauxProcedure(tr, E::Alice, c.depuis);
    p.consommeResa = q.consommeResa;  // the procedure has no reservation total
    EXPECT_EQ(p, q) << c.depuis.toString(Qt::ISODate).toStdString();
  }
  EXPECT_EQ(normal.TotauxProcedure(tr, E::David, E::Debut), ORT::Totaux());
  tr.commit();
}

// A line taken off a receipt stays in VENTILATION with SUPPRESSION 1 and
// moves no money: neither the procedure nor the separate-reservation
// queries count it, before, inside or after the period, whatever its kind.
TEST_F(OrdreRecettesTest, LinesTakenOffAReceiptCountInNoTotal) {
  struct Retiree {
    int id, finance;
    const char* montant;
    int prelevement;
    const char* nature;
  };
  const Retiree retirees[] = {
      {506100, 506000, "7.00", 0, "cash before the period"},
      {506101, 506001, "6.00", 1, "a debit inside it"},
      {506102, 506002, "4.00", 0, "the transfer of type 8"},
      {506103, 506003, "3.00", 0, "the remittance order"},
      {506104, 506004, "2.00", 0, "cash after it"},
  };
  for (const Retiree& r : retirees)
    exec(S("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, COMPTE, PRELEVEMENT, SUPPRESSION, "
           "VENTIL_ON, DATE_DELETE) values (?, ?, ?, ?, 2, ?, 1, 0, '2025-03-02')"),
         {r.id, r.finance, E::PorteMonnaieAlice, QVariant::fromValue(M(r.montant)), r.prelevement});
  EXPECT_EQ(nombre(S("select count(*) from VENTILATION where SUPPRESSION = 1 and PORTE_MONNAIE = ?"),
                   {E::PorteMonnaieAlice}),
            int(std::size(retirees)));
  struct Cas {
    QDate depuis;
    ORT::Totaux attendu;
  };
  // The totals of Alice's lines in force (TotalsFromADayByTheProcedureEqualTheQueries).
  const Cas cas[] = {
      {E::Debut, totaux("20", "5", "32", "25.20", 6, "12.60", "15")},
      {E::Fin.addDays(1), totaux("0", "0", "12", "8.40", 2, "4.20")},
      {QDate(2025, 1, 1), totaux("20", "5", "62", "29.40", 7, "12.60", "15")},
  };
  ORT::TCalculORT normal(options()), separe(options(true));
  Transaction tr(*db, Isolation::ReadOnly);
  normal.PreparerRequetes(tr);
  separe.PreparerRequetes(tr);
  for (const Cas& c : cas) {
    const std::string jour = c.depuis.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(separe.TotauxRequetes(tr, E::Alice, c.depuis), c.attendu) << "queries from " << jour;
    ORT::Totaux p = normal.TotauxProcedure(tr, E::Alice, c.depuis);
    p.consommeResa = c.attendu.consommeResa;  // the procedure has no reservation total
    EXPECT_EQ(p, c.attendu) << "procedure from " << jour;
  }
  // The line of the period: the balances recounted from the wallet as typed.
  for (ORT::TCalculORT* calcul : {&normal, &separe}) {
    const ORT::Ligne l = calcul->Calculer(tr, E::Alice);
    const char* mode = calcul == &normal ? "normal" : "separate";
    EXPECT_EQ(l.encaisse, M("20")) << mode;
    EXPECT_EQ(l.emis, M("20")) << mode;
    EXPECT_EQ(l.recu, M("5")) << mode;
    EXPECT_EQ(l.soldeDebut, M("75.70")) << mode;
    EXPECT_EQ(l.soldeFin, M("63.90")) << mode;
  }
  tr.commit();
}

TEST_F(OrdreRecettesTest, AnIndividualsLineInBothModesWithTheLinkedCafeteriaCountedOnce) {
  // The wallet as typed: 10.00 before, 82.00 paid, 24.50 eaten.
  struct Cas {
    bool separe, cafet;
    int nrepas;
    const char *conso, *resa, *resto, *debut, *fin;
  };
  const Cas cas[] = {
      {false, false, 4, "16.80", "0", "0", "75.70", "63.90"},
      {true, false, 4, "16.80", "8.40", "8.40", "75.70", "63.90"},
      {false, true, 5, "20.30", "0", "0", "79.20", "63.90"},
      {true, true, 5, "20.30", "8.40", "11.90", "79.20", "63.90"},
  };
  for (const Cas& c : cas) {
    const ORT::Ligne l = calculer(options(c.separe, c.cafet), E::Alice);
    const std::string nom = std::string(c.separe ? "separate" : "normal") + (c.cafet ? ", linked cafeteria" : "");
    EXPECT_EQ(l.individu, E::Alice) << nom;
    EXPECT_EQ(l.nrepas, c.nrepas) << nom;
    EXPECT_EQ(l.conso, M(c.conso)) << nom;
    EXPECT_EQ(l.consoResa, M(c.resa)) << nom;
    EXPECT_EQ(l.consoResto, M(c.resto)) << nom;
    EXPECT_EQ(l.encaisse, M("20")) << nom;
    EXPECT_EQ(l.emis, M("20")) << nom;
    EXPECT_EQ(l.recu, M("5")) << nom;
    EXPECT_EQ(l.soldeDebut, M(c.debut)) << nom;
    EXPECT_EQ(l.soldeFin, M(c.fin)) << nom;
    EXPECT_EQ(l.soldeDebutDelta, l.soldeDebut) << nom;
  }
  // No wallet: a line of zeros.
  const ORT::Ligne d = calculer(options(), E::David);
  EXPECT_EQ(d.soldeDebut, Money());
  EXPECT_EQ(d.soldeFin, Money());
  EXPECT_EQ(d.nrepas, 0);
  EXPECT_EQ(d.conso, Money());
}

TEST_F(OrdreRecettesTest, ScholarshipsPaidExcessAndThePreviousQuartersWallet) {
  ordreStocke(1, 1, {{E::Bruno, "-3"}, {E::Chloe, "0"}});
  ORT::Options o = options();
  o.boursesAides = true;
  o.lie = true;
  o.parent = 1;
  o.parentTrimestreCourant = false;
  ORT::TCalculORT c(o);
  Transaction tr(*db, Isolation::ReadOnly);
  c.PreparerRequetes(tr);
  const ORT::Sources bruno = c.LireSources(tr, E::Bruno);
  EXPECT_TRUE(bruno.payeExcedant);
  EXPECT_EQ(bruno.boursesTotal, M("40"));
  EXPECT_EQ(bruno.soldeActuel, M("31.60"));  // −8.40 + 40
  EXPECT_EQ(bruno.precedentBourses, M("12"));
  EXPECT_EQ(bruno.precedentAides, M("3"));
  const ORT::Sources chloe = c.LireSources(tr, E::Chloe);
  EXPECT_FALSE(chloe.payeExcedant);
  EXPECT_EQ(chloe.boursesTotal, M("30"));
  EXPECT_EQ(chloe.precedentBourses, Money());  // no wallet in the first quarter

  // Bruno: before deductions 31.60 − 40 = −8.40; already deducted 24 − 12
  // and 7 − 3; two meals from D (8.40), none after F: S = −8.40 + 12 + 4 =
  // 7.60 ≥ 0 with paid excess, B = 28 > 0: no scholarship; the aids A = −4.
  const ORT::Ligne l = c.Calculer(tr, E::Bruno);
  EXPECT_EQ(l.typeRecord, 1);
  EXPECT_EQ(l.boursesDejaDeduit, M("12"));
  EXPECT_EQ(l.aidesDejaDeduit, M("4"));
  EXPECT_EQ(l.soldeDebut, M("16"));          // −8.40 + 8.40 + 12 + 4
  EXPECT_EQ(l.soldeFin, M("3.60"));
  EXPECT_EQ(l.boursesDeduit, Money());
  EXPECT_EQ(l.aidesDeduit, M("-4"));
  EXPECT_EQ(l.soldeDebutDelta, M("19"));  // 16 − (−3)
  const ORT::Ligne nouveau = c.Calculer(tr, E::Alice);
  EXPECT_EQ(nouveau.typeRecord, 2);
  tr.commit();

  // In the first quarter there is no previous wallet: nothing is taken off.
  exec(S("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 1"));
  ORT::TCalculORT t1(o);
  Transaction tr1(*db, Isolation::ReadOnly);
  t1.PreparerRequetes(tr1);
  const ORT::Sources s1 = t1.LireSources(tr1, E::Bruno);
  EXPECT_EQ(s1.precedentBourses, Money());
  EXPECT_EQ(s1.precedentAides, Money());
  tr1.commit();
}

TEST_F(OrdreRecettesTest, AidsOfReservationsNotTakenReadTheCurrentYear) {
  ORT::Options o = options();
  o.boursesAides = true;
  o.detailAides = true;
  ORT::TCalculORT c(o);
  Transaction tr(*db, Isolation::ReadOnly);
  c.PreparerRequetes(tr);
  // The reservation of 10 February not taken: 4.20 − 2.00 (tranche B).
  EXPECT_EQ(c.AidesResaNonConsommees(tr, E::Alice), M("2.20"));
  EXPECT_EQ(c.AidesResaNonConsommees(tr, E::Bruno), Money());
  tr.commit();
}

TEST_F(OrdreRecettesTest, EveryStatementVariantIsPreparedByTheServer) {
  QStringList textes;
  for (int bits = 0; bits < 64; ++bits) {
    ORT::Options o = options(bits & 1, bits & 2);
    o.boursesAides = bits & 4;
    o.detailAides = bits & 8;
    o.lie = bits & 16;
    o.parent = o.lie ? 1 : 0;
    o.parentTrimestreCourant = bits & 32;
    ORT::TCalculORT c(o);
    textes << c.TextesRequetes();
    Transaction tr(*db, Isolation::ReadOnly);
    EXPECT_NO_THROW(c.PreparerRequetes(tr)) << bits;
    tr.rollback();
  }
  textes.removeDuplicates();
  EXPECT_EQ(textes.size(), 8);  // the procedure, cafeteria, three queries (two kinds of meals), previous quarter, aids
  EXPECT_EQ(PreparerRequetes(*db, textes), QStringList());
}

TEST_F(OrdreRecettesTest, NumberingValidationAndItsRefusals) {
  {
    Transaction tr(*db, Isolation::ReadOnly);
    EXPECT_EQ(ORT::CalculerNumORT(tr), 1);
    tr.commit();
  }
  ORT::Ordre ordre;
  ordre.numero = 1;
  ordre.debut = E::Debut;
  ordre.fin = E::Fin;
  ordre.boursesAides = true;
  ordre.divisions = {2};
  ordre.lignes << calculer(options(), E::Alice) << calculer(options(), E::David);
  int archives = 0;
  QList<std::pair<int, int>> ecrites;  // each copy written: its id and number
  CopieValidee copie;
  copie.reserver = [&] { return 700 + ++archives; };
  copie.archiver = [&](int id, int numero) { ecrites << std::pair{id, numero}; };

  // A line the database refuses: nothing is stored and no copy written.
  exec(S("create exception E_ORT_REFUSE 'ligne refusée'"));
  exec(S("create trigger T_ORT_REFUSE for ORT_INDIVIDU before insert as begin "
         "if (new.INDIVIDU = 506003) then exception E_ORT_REFUSE; end"));
  EXPECT_THROW(ORT::Valider(sql, ordre, copie), std::exception);
  EXPECT_EQ(nombre(S("select count(*) from ORT")), 0);
  EXPECT_EQ(nombre(S("select count(*) from ORT_INDIVIDU")), 0);
  EXPECT_TRUE(ecrites.isEmpty());
  exec(S("drop trigger T_ORT_REFUSE"));

  // The reports database gone: the copy's id refused, nothing is stored.
  CopieValidee sansEtats = copie;
  sansEtats.reserver = []() -> int { throw Error(S("base des états inaccessible")); };
  try {
    ORT::Valider(sql, ordre, sansEtats);
    ADD_FAILURE() << "validated without its copy";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), S("base des états inaccessible"));
  }
  EXPECT_EQ(nombre(S("select count(*) from ORT")), 0);
  EXPECT_TRUE(ecrites.isEmpty());

  // Validated: the order, its lines and its copy; the number is kept.
  EXPECT_EQ(ORT::Valider(sql, ordre, copie), 702);
  EXPECT_EQ(ecrites, (QList<std::pair<int, int>>{{702, 1}}));
  EXPECT_EQ(nombre(S("select ARCHIVE_ETATS from ORT where ID = 1")), 702);
  EXPECT_EQ(scalar(S("select DIVISION from ORT where ID = 1")).toString(), S("2"));
  EXPECT_TRUE(scalar(S("select REGIME from ORT where ID = 1")).isNull());
  EXPECT_EQ(nombre(S("select TRIMESTRE from ORT where ID = 1")), 2);
  EXPECT_EQ(nombre(S("select count(*) from ORT_INDIVIDU where ORT = 1")), 2);
  EXPECT_EQ(FieldValue::toMoney(scalar(S("select SOLDEFIN from ORT_INDIVIDU where ORT = 1 and INDIVIDU = ?"), {E::Alice})),
            M("63.90"));
  EXPECT_TRUE(scalar(S("select CONSORESA from ORT_INDIVIDU where ORT = 1 and INDIVIDU = ?"), {E::Alice}).isNull());
  {
    Transaction tr(*db, Isolation::ReadOnly);
    EXPECT_EQ(ORT::CalculerNumORT(tr), 2);
    tr.commit();
  }

  // Order 2 printed while another workstation validated its number meanwhile.
  ordre.numero = 2;
  {
    auto autre = attachAgain();
    Transaction tr(*autre);
    executeSql(tr, S("insert into ORT (ID, DEBUT, FIN) values (2, '2025-02-01', '2025-02-28')"));
    tr.commit();
  }
  archives = 0;
  ecrites.clear();
  try {
    ORT::Valider(sql, ordre, copie);
    ADD_FAILURE() << "a number validated twice";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), ORT::MessageNumeroChange);
  }
  EXPECT_EQ(archives, 0);
  EXPECT_TRUE(ecrites.isEmpty());
  EXPECT_EQ(nombre(S("select count(*) from ORT_INDIVIDU where ORT = 2")), 0);

  // Deleting an order takes its lines with it; its number is given again.
  exec(S("delete from ORT where ID = 2"));
  exec(S("delete from ORT where ID = 1"));
  EXPECT_EQ(nombre(S("select count(*) from ORT_INDIVIDU")), 0);
  Transaction tr(*db, Isolation::ReadOnly);
  EXPECT_EQ(ORT::CalculerNumORT(tr), 1);
  tr.commit();
}

// The copy follows the order's commit: a commit the main database refuses
// writes no copy; a copy that fails once the order is committed leaves the
// order validated and is written again as long as the user asks.
TEST_F(OrdreRecettesTest, TheCopyIsWrittenOnlyOnceTheOrderIsCommitted) {
  ORT::Ordre ordre;
  ordre.numero = 1;
  ordre.debut = E::Debut;
  ordre.fin = E::Fin;
  ordre.lignes << calculer(options(), E::Alice);
  QList<int> ecrites;
  QStringList erreurs;
  int essais = 0, refus = 2;  // the copy's writes tried, and how many refused
  auto autre = attachAgain();
  CopieValidee copie;
  copie.reserver = [] { return 801; };
  copie.archiver = [&](int id, int) {
    ++essais;
    // The order is committed, seen from another attachment, before its copy.
    Transaction tr(*autre, Isolation::ReadOnly);
    EXPECT_EQ(selectValue(tr, S("select ARCHIVE_ETATS from ORT where ID = 1")).toInt(), id);
    tr.commit();
    if (refus-- > 0) throw Error(S("base des états pleine"));
    ecrites << id;
  };
  copie.reessayer = [&](const QString& erreur) {
    erreurs << erreur;
    return true;
  };

  exec(S("create exception E_ORT_COMMIT 'commit refusé'"));
  exec(S("create trigger T_ORT_ECRIT for ORT after insert as begin "
         "rdb$set_context('USER_TRANSACTION', 'ORT_ECRIT', '1'); end"));
  exec(S("create trigger T_ORT_COMMIT on transaction commit as begin "
         "if (rdb$get_context('USER_TRANSACTION', 'ORT_ECRIT') = '1') then exception E_ORT_COMMIT; end"));
  try {
    ORT::Valider(sql, ordre, copie);
    ADD_FAILURE() << "validated though the commit was refused";
  } catch (const std::exception& e) {
    EXPECT_TRUE(MessageException(e).contains(S("commit refusé"))) << MessageException(e).toStdString();
  }
  EXPECT_EQ(essais, 0) << "a copy written for an order never committed";
  EXPECT_EQ(nombre(S("select count(*) from ORT")), 0);
  exec(S("drop trigger T_ORT_COMMIT"));

  EXPECT_EQ(ORT::Valider(sql, ordre, copie), 801);
  EXPECT_EQ(nombre(S("select count(*) from ORT_INDIVIDU where ORT = 1")), 1);
  EXPECT_EQ(ecrites, QList<int>{801});
  EXPECT_EQ(erreurs, (QStringList{S("base des états pleine"), S("base des états pleine")}));

  // Given up: the order stays validated, without its copy.
  exec(S("delete from ORT"));
  refus = 1000;
  ecrites.clear();
  erreurs.clear();
  copie.reessayer = [&](const QString& erreur) {
    erreurs << erreur;
    return false;
  };
  EXPECT_EQ(ORT::Valider(sql, ordre, copie), 801);
  EXPECT_EQ(nombre(S("select count(*) from ORT where ID = 1")), 1);
  EXPECT_TRUE(ecrites.isEmpty());
  EXPECT_EQ(erreurs, QStringList{S("base des états pleine")});
}

TEST_F(OrdreRecettesTest, ParentListsAndTheReportsRows) {
  ordreStocke(3, 2, {{E::Bruno, "-3"}, {E::Chloe, "0"}, {E::David, "4.50"}}, "3,5");
  Transaction tr(*db, Isolation::ReadOnly);
  EXPECT_FALSE(ORT::LireParent(tr, 0).has_value());
  EXPECT_FALSE(ORT::LireParent(tr, 9).has_value());
  const std::optional<ORT::Parent> p = ORT::LireParent(tr, 3);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->fin, QDate(2025, 1, 31));
  EXPECT_TRUE(p->trimestreCourant);
  EXPECT_TRUE(p->boursesAides);
  EXPECT_TRUE(p->consoOnly);
  EXPECT_EQ(p->regimes, (QList<int>{3, 5}));
  EXPECT_EQ(p->divisions, (QList<int>{2}));
  EXPECT_TRUE(p->statuts.isEmpty());

  // The new order: Alice (new) and Bruno (in the parent); Chloé (0) is
  // not reprinted, David (4.50) is, as TYPE_RECORD 3 after the new lines.
  ORT::Options o = options();
  o.lie = true;
  o.parent = 3;
  o.parentTrimestreCourant = true;
  ORT::TCalculORT c(o);
  c.PreparerRequetes(tr);
  ORT::Ordre ordre;
  ordre.numero = 4;
  ordre.parent = 3;
  ordre.lignes << c.Calculer(tr, E::Bruno) << c.Calculer(tr, E::Alice);
  ClientDataSet ds;
  ORT::RemplirEtat(tr, ordre, 0, ds);
  QStringList rangs;
  for (ds.First(); !ds.Eof(); ds.Next())
    rangs << ds.FieldByName(S("PRENOM")).AsString() + S(":") + QString::number(ds.FieldByName(S("TYPE_RECORD")).AsInteger());
  EXPECT_EQ(rangs, (QStringList{S("Bruno:1"), S("Alice:2"), S("David:3")}));
  ds.Last();
  EXPECT_EQ(ds.FieldByName(S("SOLDEDEBUT")).AsMoney(), M("4.50"));
  EXPECT_EQ(ds.FieldByName(S("SOLDEFIN")).AsMoney(), Money());
  EXPECT_EQ(ds.FieldByName(S("DIVISION")).AsString(), S("1ERE B"));
  EXPECT_EQ(ds.FieldByName(S("REGIME")).AsString(), S("TICKET"));
  // Unlinked: the order's lines alone, all 0, by badge.
  ordre.parent = 0;
  for (ORT::Ligne& l : ordre.lignes) l.typeRecord = 0;
  ORT::RemplirEtat(tr, ordre, 1, ds);
  rangs.clear();
  for (ds.First(); !ds.Eof(); ds.Next()) rangs << ds.FieldByName(S("PRENOM")).AsString();
  EXPECT_EQ(rangs, (QStringList{S("Alice"), S("Bruno")}));
  tr.commit();

  // Validated, the linked order stores its own lines only: the reprinted
  // parent line (TYPE_RECORD 3) never goes to the table.
  ordre.parent = 3;
  ordre.lignes[0].typeRecord = 1;
  ordre.lignes[0].ortParent = 3;
  ordre.lignes[1].typeRecord = 2;
  CopieValidee sansCopie;
  sansCopie.reserver = [] { return 0; };
  sansCopie.archiver = [](int, int) {};
  ORT::Valider(sql, ordre, sansCopie);
  EXPECT_EQ(nombre(S("select count(*) from ORT_INDIVIDU where ORT = 4")), 2);
  EXPECT_EQ(nombre(S("select count(*) from ORT_INDIVIDU where ORT = 4 and INDIVIDU = ?"), {E::David}), 0);
  EXPECT_EQ(nombre(S("select ORT_PARENT from ORT_INDIVIDU where ORT = 4 and INDIVIDU = ?"), {E::Bruno}), 3);
  EXPECT_TRUE(scalar(S("select ORT_PARENT from ORT_INDIVIDU where ORT = 4 and INDIVIDU = ?"), {E::Alice}).isNull());
  EXPECT_EQ(nombre(S("select ID_PARENT from ORT where ID = 4")), 3);
}
