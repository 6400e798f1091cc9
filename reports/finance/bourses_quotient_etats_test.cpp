// The scholarship lists' and family-quotient reports' rules: the collège
// aid of a pupil, the reminders' totals per quarter, the proration's
// designation, the reminder label, and every statement prepared on the
// school.
#include "foundation/data/ecole_connectee_test_support.h"
#include "reports/finance/bourses_quotient_etats.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field_value.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/lignes_requete.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_db.h"
#include <gtest/gtest.h>

// GoogleTest finds this overload through the type of its argument, so a failed comparison shows
// the amount as text rather than the raw bytes of a Money.
static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {
// Amounts are given as text, so the expected figures never pass through a binary floating-point
// value.
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }
}  // namespace

// The days taken off by orders are subtracted first, then the remaining days are priced twice: at
// the base tariff for the maximum and at the tranche's amount for the real cost. The aid is the
// difference. With 20 days, 4 of them ordered off, 16 × 4.00 = 64.00 and 16 × 2.50 = 40.00, which
// leaves 24.00.
TEST(AidesCollegeRegles, DaysLessOrdersAtBaseAndTrancheAmounts) {
  struct Cas {
    int jours, ro;
    const char *base, *tranche, *max, *reel, *aides;
  };
  // The second case has a tranche priced at the base tariff, so the aid is zero although there are
  // days to bill. In the third the orders cover all 5 days, so the three amounts are zero whatever
  // the tariffs.
  for (const Cas& c : {Cas{20, 4, "4.00", "2.50", "64.00", "40.00", "24.00"}, Cas{10, 0, "3.35", "3.35", "33.50", "33.50", "0"},
                       Cas{5, 5, "4.00", "1.00", "0", "0", "0"}}) {
    const AidesCollege::TMontants m = AidesCollege::Calculer(c.jours, c.ro, M(c.base), M(c.tranche));
    EXPECT_EQ(m.MontantMax, M(c.max)) << c.jours;
    EXPECT_EQ(m.MontantReel, M(c.reel)) << c.jours;
    EXPECT_EQ(m.Aides, M(c.aides)) << c.jours;
  }
}

TEST(RappelsBoursesRegles, ActiveRemindersAddToTheirQuarterOnly) {
  // Builds a computed scholarship line with just the four fields this test relies on; the others
  // keep their defaults.
  const auto ligne = [](int code, bool actif, const char* montant, const char* designation) {
    TBourseDM::TLigne l;
    l.Bourse = code;
    l.Actif = actif;
    l.ParamMontant = M(montant);
    l.Designation = S(designation);
    return l;
  };
  // Each line tests one rule: code 5 is an ordinary kind, 1203 and 1105 are reminders of the
  // second and first quarter, 1107 is inactive, 1303 lies outside both reminder ranges, and 1206
  // has no designation of its own.
  const QList<TBourseDM::TLigne> lignes = {ligne(5, true, "200", "Prime d'entrée"),
                                           ligne(1203, true, "40", "Prime de qualification T2"),
                                           ligne(1105, true, "120", "Prime d'entrée T1"),
                                           ligne(1107, false, "30", "Prime d'internat T1"),
                                           ligne(1303, true, "9", "Autre"), ligne(1206, true, "15", "")};
  RappelsBourses::TTotaux t;
  QStringList vus;
  // The map holds the designation of kind 6 but none for code 1206, so the last line must build
  // its label from "Rappel T2 " and the kind's designation, which comes out in lower case.
  for (const RappelsBourses::TLigne& l : RappelsBourses::LignesRappels(lignes, {{6, S("Bourse au mérite")}})) {
    vus << l.Bourse + S(" ") + QString::number(l.Trimestre);
    RappelsBourses::Ajouter(t, l);
  }
  // The reminders keep the order of the computed lines: the second-quarter one stays ahead of the
  // first-quarter one.
  EXPECT_EQ(vus, (QStringList{S("Prime de qualification T2 2"), S("Prime d'entrée T1 1"), S("Rappel T2 bourse au mérite 2")}));
  EXPECT_EQ(t.TotalT1, M("120"));
  // 40 from code 1203 and 15 from code 1206. The inactive 1107 and the out-of-range 1303 appear in
  // neither quarter.
  EXPECT_EQ(t.TotalT2, M("55"));
  // A designation already present adds to its entry instead of opening a new one: the list stays
  // at 3 entries and the second goes from 120 to 125.
  RappelsBourses::Ajouter(t, {S("Prime d'entrée T1"), M("5"), 1});
  EXPECT_EQ(t.ParBourse.size(), 3);
  EXPECT_EQ(t.ParBourse[1].second, M("125"));
}

TEST(BoursesListesRegles, KindConditionDesignationsAndReminderLabels) {
  // A kind is looked up with its two reminders, here 5, 1100 + 5 and 1200 + 5.
  EXPECT_EQ(BoursesListe::GetConditionTypeBourse(5), S(" in (5,1105,1205)"));
  struct Cas {
    int type, part, taux;
    const char *designation, *attendu;
  };
  // For the national scholarship the parts are tried first, then the rate, and with neither the
  // text is empty. A bonus such as kind 3 shows its designation and ignores both figures.
  for (const Cas& c : {Cas{1, 3, 0, "Bourse nationale", "3 parts"}, Cas{1, 0, 2, "Bourse nationale", "Taux 2"},
                       Cas{1, 0, 0, "Bourse nationale", ""}, Cas{3, 0, 0, "Prime de qualification", "Prime de qualification"}})
    EXPECT_EQ(BoursesProratisation::DesignationBourse(c.type, c.part, c.taux, S(c.designation)), S(c.attendu));
  struct Rappel {
    const char* bourse;
    int code;
    bool avecRappels;
    const char* attendu;
  };
  // The ending of the designation is enough even for the ordinary code 5, and the code is enough
  // when the designation lacks the ending. With the last flag false the label is empty even for
  // codes 1105 and 1205.
  for (const Rappel& r : {Rappel{"Prime d'entrée T1", 5, true, "Rappel T1"}, Rappel{"Prime d'entrée T1", 1105, false, ""},
                          Rappel{"Prime d'entrée", 5, true, ""}, Rappel{"Prime d'entrée", 1105, true, "Rappel T1"},
                          Rappel{"Prime d'entrée", 1205, true, "Rappel T2"}, Rappel{"Prime d'entrée", 1205, false, ""}})
    EXPECT_EQ(BoursesListe::RappelTrimestre(S(r.bourse), r.code, r.avecRappels), S(r.attendu)) << r.bourse << r.code;
  // The text depends on which of the two parts holds an amount: both, the ticket's alone, or the
  // forfait's alone.
  EXPECT_EQ(BoursesQuotient::Base(M("1"), M("1")), S("forfait et ticket"));
  EXPECT_EQ(BoursesQuotient::Base(M("1"), Money()), S("consommé ticket"));
  EXPECT_EQ(BoursesQuotient::Base(Money(), M("1")), S("montant forfait"));
}

// Adds nothing to the database fixture; it gives these tests a suite name of their own.
class BoursesQuotientEtatsTest : public SchoolDbTest {};

// Gathers the statements with and without page conditions and has the database prepare them. This
// catches a wrong column, a stray "and" or a bad sort position, but says nothing about the rows
// returned.
TEST_F(BoursesQuotientEtatsTest, EveryStatementIsAccepted) {
  // The change log of the OGIL data, on the databases that have it.
  exec(S("create table OGIL_INDIVIDU_MAJ (INDIVIDU integer, DATE_MAJ timestamp, QF_VALEUR numeric(8,2),"
         " TYPE_JUST_QF varchar(10), QUOTIENT_FAMILIAL_ID integer, TRIMESTRE smallint, DATE_DEBUT_TICKET date,"
         " ID_OGIL_INDIVIDU integer)"));
  // The empty selection matters as much as the full one: it shows that a statement still holds
  // together when no page adds a condition.
  BoursesListe::TSelection vide, sel;
  sel.Etablissements = S("INDIVIDU.ETABLISSEMENT in (1)");
  sel.Divisions = S("INDIVIDU.DIVISION in (2)");
  sel.Regimes = S("INDIVIDU.REGIME in (1,2)");
  sel.ClassesEntree = S("MPI.DESIGNATION_BOURSE in ('Prime entrée seconde')");
  sel.Annees = S("PORTE_MONNAIE.ANNEE in (2023)");
  sel.Trimestres = S("PORTE_MONNAIE.TRIMESTRE in (1,2)");
  QStringList r;
  for (const BoursesListe::TSelection& s : {vide, sel}) {
    // Index 4 is the sort whose meaning depends on the list: the type for kind 5, the quarter for
    // the deductions. It is therefore tried on every kind and on the deductions as well.
    for (int tri = 0; tri < 5; ++tri) {
      for (int type : {3, 4, 5, 6, 7}) r << BoursesListe::RequeteListe(s, type, BoursesListe::Tri(tri));
      r << BoursesListe::RequeteDeductions(s, BoursesListe::Tri(tri));
    }
    for (bool primes : {false, true}) r << BoursesProratisation::Requete(primes, s, S("10,2,3"));
  }
  // The condition on BD.ID goes to the reduction statement alone; mid(0, 1) drops it for the
  // quotient one and leaves an empty list empty.
  for (bool reduction : {false, true})
    for (const QStringList& w : {QStringList(), QStringList{S("INDIVIDU.REGIME in (1)"), S("BD.ID in (1)")}})
      r << BoursesQuotient::Requete(reduction, reduction ? w : w.mid(0, 1), S("2,3,1"));
  const QStringList conditions = {S("INDIVIDU.ETABLISSEMENT in (1)"), S("INDIVIDU.STATUT in (1)"),
                                  S("INDIVIDU.QUOTIENT_FAMILIAL in (1)")};
  for (const QStringList& c : {QStringList(), conditions}) {
    for (const char* ordre : {"2", "1,2", "7,2"}) r << QuotientOgil::Requete(false, c, S(ordre));
    r << QuotientOgil::Requete(true, c, S("2"));
    // The quarter and period conditions are added in both passes, so the aids statement is
    // prepared with them even when the other pages give nothing.
    r << AidesQF::Requete(AidesQF::GetRequestWhere(c + QStringList{S("PORTE_MONNAIE.trimestre in (2)"),
                                                                   S("passage.jour between '2025-01-01' and '2025-02-01'")}),
                          S("3,4,2,8"));
    r << AidesQF::RequeteTotaux();
    r << AidesCollege::RequeteSource(AidesCollege::GetRequestWhere(c), S("2,3"));
    // This builder takes a ready-made text that starts with " and ", or an empty one, where the
    // other builders take a list and join it themselves.
    r << RappelsBourses::RequeteCandidats(S("where BOURSE_INDIV.PART > 0"), c.isEmpty() ? QString() : S(" and ") + c.join(S(" and ")));
  }
  // Comparing with an empty list, rather than testing a flag, makes a failure print what came
  // back.
  EXPECT_EQ(PreparerRequetes(*db, r), QStringList());
}

// An older database may hold two scholarship records for one pupil: the
// proration and the quotient or reduction lists show him once, with the
// record his file shows and saves (the first by ID), never a line per
// record (the reduction totals would count his deduction twice).
TEST_F(BoursesQuotientEtatsTest, APupilWithTwoScholarshipRecordsIsListedOnceWithHisFirst) {
  // The second record differs from the first in its parts, days and quotient, so a statement that
  // picked the wrong one would show 30 days, 5 parts or 10.00 instead of the values expected
  // below.
  exec(S("insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, REMISE_PRINCIPE, BOURSE_MERITE, JOURS, REDOUBLANT,"
         " QUOTIENT1) values (401, 400, 5, 0, 0, 0, 30, 0, 10.00)"));
  // Wraps the statement in a derived table, so that the test can choose columns by name and keep
  // just this pupil. Amounts are cast to text to compare them with their decimals.
  const auto lignes = [&](const QString& requete, const char* colonnes) {
    return LignesRequete(*db, S("select ") + S(colonnes) + S(" from (") + requete + S(") x where x.NOM = 'SUPPRIME'"));
  };
  const BoursesListe::TSelection vide;
  // A single element checks two things at once: the pupil has one line, and its figures come from
  // the first record.
  EXPECT_EQ(lignes(BoursesProratisation::Requete(false, vide, S("2,3")), "x.JOURS, x.PART, cast(x.MONTANT as varchar(20))"),
            QStringList{S("60|3|105.00")});
  EXPECT_EQ(lignes(BoursesQuotient::Requete(false, {}, S("2,3,1")), "x.INDIVIDU, cast(x.QUOTIENT1 as varchar(20))"),
            QStringList{S("400|0.50")});
  EXPECT_EQ(lignes(BoursesQuotient::Requete(true, {}, S("2,3,1")), "x.INDIVIDU"), QStringList{S("400")});
}

// The tariff is read twice with the same tranche 0 in place, first without and then with a base
// tariff.
TEST_F(BoursesQuotientEtatsTest, BaseTariffFallsBackToTrancheZero) {
  exec(S("delete from TARIFBASE_COLLEGE93"));
  // Matching on the identifier and the year sets the amount whether or not the school already has
  // this tranche, so the test does not depend on the initial data.
  exec(S("update or insert into QUOTIENT_FAMILIAL (ID, ANNEE, DESIGNATION, MONTANT) values (0, 2024, 'T0', 3.85)"
         " matching (ID, ANNEE)"));
  EXPECT_EQ(AidesCollege::TarifBase(*db), M("3.85"));
  // Tranche 0 still stands at 3.85, so reading 4.00 shows that the base tariff comes first and
  // that the earlier result was not kept.
  exec(S("insert into TARIFBASE_COLLEGE93 (ID, DESIGNATION, MONTANTFORFAIT) values (1, 'Base', 4.00)"));
  EXPECT_EQ(AidesCollege::TarifBase(*db), M("4.00"));
}

// Two lines reach tranche 1: 6.00 + 3.00 = 9.00 in amount, 1.40 + 0.70 = 2.10 in aid and 2 + 1 = 3
// in number.
TEST(AidesQFRegles, LinesAddToTheirTrancheOnly) {
  QList<AidesQF::TTotalTranche> t{{1, S("T1"), S("T1 : 2,00"), Money(), Money(), 0}, {2, S("T2"), S("T2"), Money(), Money(), 0}};
  struct Cas {
    QVariant qf;
    const char *montant, *aide;
    int nombre;
  };
  // Tranche 7 has no row and the last line has a null tranche. Both carry 9.00, so adding either
  // to a row, or opening a new one, would be plain in the totals.
  for (const Cas& c : {Cas{1, "6.00", "1.40", 2}, Cas{2, "3.00", "0.70", 1}, Cas{1, "3.00", "0.70", 1},
                       Cas{7, "9.00", "9.00", 9}, Cas{QVariant(), "9.00", "9.00", 9}})
    AidesQF::Ajouter(t, c.qf, M(c.montant), M(c.aide), c.nombre);
  EXPECT_EQ(t[0].Montant, M("9.00"));
  EXPECT_EQ(t[0].Aide, M("2.10"));
  EXPECT_EQ(t[0].Nombre, 3);
  EXPECT_EQ(t[1].Aide, M("0.70"));
  EXPECT_EQ(t[1].Nombre, 1);
}

// Reductions are grouped by identifier in order of first appearance: number 3 receives 12.00 +
// 8.50 = 20.50 over two lines, while number 4 keeps its own row.
TEST(BoursesQuotientRegles, ReductionTotalsPerReduction) {
  QList<BoursesQuotient::TTotalReduction> t;
  BoursesQuotient::AjouterReduction(t, 3, S("DEMI 50%"), M("12.00"));
  BoursesQuotient::AjouterReduction(t, 4, S("QUART 25%"), M("5.00"));
  BoursesQuotient::AjouterReduction(t, 3, S("DEMI 50%"), M("8.50"));
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t[0].Montant, M("20.50"));
  EXPECT_EQ(t[0].Nombre, 2);
  EXPECT_EQ(t[1].Reduction, S("QUART 25%"));
  EXPECT_EQ(t[1].Nombre, 1);
}

// Aids by family quotient: the passages of the first quarter of two school
// years, over a period that covers both, stay on a line each, with their year.
TEST_F(BoursesQuotientEtatsTest, AidsByFamilyQuotientKeepEachSchoolYearApart) {
  exec(S("insert into AIDES (ID, DESIGNATION, PRESTATION_QUOTIENT_F, SOUS_SERVICE_QUOTIENT_F) values (519950, 'Aide QF', 1, 2)"));
  // This purse and the next share the individual, the service and the quarter number; only the
  // year tells them apart.
  exec(S("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, ANNEE, TRIMESTRE) values (519950, 1, 1, 2, 2023, 1)"));
  exec(S("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, ANNEE, TRIMESTRE) values (519951, 1, 1, 2, 2025, 1)"));
  struct Passage {
    int id;
    QDate jour;
    int porteMonnaie;
  };
  // Two passages belong to the 2023 purse and one to the 2025 purse, each with an aid of 1.25.
  for (const Passage& p : {Passage{519950, QDate(2023, 10, 2), 519950}, Passage{519951, QDate(2023, 10, 3), 519950},
                           Passage{519952, QDate(2025, 10, 2), 519951}})
    exec(S("insert into PASSAGE (ID, JOUR, HEURE, SERVICE, PRESTATION, INDIVIDU, REFUS, FORCED, MONTANT, AIDE, "
           "PORTE_MONNAIE) values (?, ?, '1899-12-30 12:00:00', 1, 1, 1, 0, 0, 3.00, 1.25, ?)"),
         {p.id, p.jour, p.porteMonnaie});
  const QString sql = AidesQF::Requete(
      AidesQF::GetRequestWhere({S("INDIVIDU.ID = 1"), S("passage.jour between '2023-09-01' and '2026-08-31'")}),
      S("3,4,2,8"));
  QStringList lignes;
  Transaction tr(*db, Isolation::ReadOnly);
  Statement s(tr, sql);
  s.open();
  while (s.next())
    lignes << s.value(S("TRIMESTRE")).toString() + S(" ") + s.value(S("NOMBRE")).toString() + S(" ") +
                  FieldValue::toMoney(s.value(S("AIDEMT"))).toString(2);
  tr.commit();
  // The order of the lines is not under test here, so they are sorted before being compared.
  lignes.sort();
  // 2 × 1.25 = 2.50 for the first year and 1.25 for the other. Grouping on the quarter alone would
  // give one line of 3 passages and 3.75.
  EXPECT_EQ(lignes, (QStringList{S("1 1 1.25"), S("1 2 2.50")}));
}

// What the report windows read to fill their pages, on the school.
class LecturesEtatsBoursesTest : public EcoleConnecteeTest {};

TEST_F(LecturesEtatsBoursesTest, ValuesReadAndTheirDefaults) {
  EXPECT_EQ(LecturesEtatsBourses::AnneeCourante(), 2024);
  EXPECT_EQ(LecturesEtatsBourses::DesignationBourse(1).toString(), scalar(S("select DESIGNATION from BOURSES_DEF where ID = 1")).toString());
  EXPECT_FALSE(LecturesEtatsBourses::DesignationBourse(1).toString().isEmpty());
  EXPECT_TRUE(LecturesEtatsBourses::DesignationBourse(987654).isNull());

  // Clears the flag on every record first, so that the single one set next decides the answer.
  exec(S("update BOURSE_INDIV set RAPPEL_T1 = 0"));
  EXPECT_FALSE(LecturesEtatsBourses::RappelsSaisis());
  exec(S("update BOURSE_INDIV set RAPPEL_T1 = 1 where ID = 1"));
  EXPECT_TRUE(LecturesEtatsBourses::RappelsSaisis());

  exec(S("update PARAM_BOURSES set USE_REDUCTION = 1"));
  EXPECT_TRUE(LecturesEtatsBourses::ReductionUtilisee());
  exec(S("update PARAM_BOURSES set USE_REDUCTION = 0"));
  EXPECT_FALSE(LecturesEtatsBourses::ReductionUtilisee());

  // A value that cannot be read is its default, never an error.
  exec(S("update PARAMETRES_GENERAUX set ANNEECOURANTE = null"));
  EXPECT_EQ(LecturesEtatsBourses::AnneeCourante(), 0);
  // Comes last because the readers have no connection from here on; each must return its default
  // instead of failing.
  SetGlobalConnection(nullptr);
  EXPECT_EQ(LecturesEtatsBourses::AnneeCourante(), 0);
  EXPECT_FALSE(LecturesEtatsBourses::RappelsSaisis());
}

TEST_F(LecturesEtatsBoursesTest, ListsOpenWithTheirKeyAndDesignation) {
  // Gives one scholarship a reduction, so that the list of reductions has a row to show.
  exec(S("update BOURSES_DEF set REDUCTION = 50 where ID = 1"));
  // Each entry pairs the function that opens a list with a query counting the rows it should hold,
  // so a new list needs just one more entry.
  const struct {
    const char* nom;
    void (*ouvrir)(TZylClientDataSet&);
    const char* lignes;  // the expected row count
  } listes[] = {
      {"années", LecturesEtatsBourses::OuvrirAnneesPorteMonnaie, "select count(distinct ANNEE) from PORTE_MONNAIE"},
      {"trimestres", LecturesEtatsBourses::OuvrirTrimestres, "select 3 from RDB$DATABASE"},
      {"réductions", LecturesEtatsBourses::OuvrirReductions, "select count(*) from BOURSES_DEF where REDUCTION is not null"},
      {"régimes", LecturesEtatsBourses::OuvrirRegimesOgil,
       "select count(*) from REGIME where REGIME_OGIL is not null and REGIME_OGIL <> ''"},
      {"justificatifs", LecturesEtatsBourses::OuvrirJustificatifsQuotient, "select count(*) from OGIL_TYPE_JUST_QF"},
  };
  for (const auto& l : listes) {
    // A new dataset for each list, so that no field or row of the previous one can satisfy the
    // checks.
    TZylClientDataSet ds;
    l.ouvrir(ds);
    ASSERT_TRUE(ds.Active()) << l.nom;
    EXPECT_NE(ds.FindField(S("ID")), nullptr) << l.nom;
    EXPECT_NE(ds.FindField(S("DESIGNATION")), nullptr) << l.nom;
    EXPECT_EQ(ds.RecordCount(), scalar(S(l.lignes)).toInt()) << l.nom;
  }
  TZylClientDataSet reductions;
  LecturesEtatsBourses::OuvrirReductions(reductions);
  // The row set up above must be the only one, since the text of the current record is checked
  // next.
  ASSERT_EQ(reductions.RecordCount(), 1);
  // The percentage follows the designation with two decimals: a reduction of 50 reads " 50.00%".
  EXPECT_EQ(reductions.FieldByName(S("DESIGNATION")).AsString(),
            scalar(S("select DESIGNATION from BOURSES_DEF where ID = 1")).toString() + S(" 50.00%"));
}
