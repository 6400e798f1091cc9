// The absence and theoretical attendance statements, the run rule of
// "Absences longues" and the database's procedures, on the school with the
// absence reports' rows (platform/testing/school_absences.h).
#include "reports/attendance/absences.h"
#include "platform/base/date_time.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_absences.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

using namespace Absences;
namespace EA = Ecole::Absences;

// ---------------------------------------------------------------- the run rule

// A day of one individual at one meal: 'A' absent (allowed, no passage),
// 'P' a valid passage, '-' not expected (neither counts nor breaks).
struct CasCourses {
  const char* nom;
  const char* jours;
  int minimum;
  // The rows kept, as "first day index-last day index:count[c]" (c: closed).
  QStringList attendu;
};
void PrintTo(const CasCourses& c, std::ostream* os) { *os << c.nom; }
class CoursesTest : public ::testing::TestWithParam<CasCourses> {};

TEST_P(CoursesTest, RunsFollowTheRule) {
  const CasCourses& c = GetParam();
  Courses courses(c.minimum);
  const QDate d0(2025, 3, 3);
  Identite id;
  id.nom = U("ABSENT");
  for (int i = 0; c.jours[i] != 0; ++i) {
    if (c.jours[i] == 'A') courses.AjouterAbsence(7, 2, U("Midi"), d0.addDays(i), id);
    else if (c.jours[i] == 'P') courses.TerminerAbsence(7, 2);
  }
  QStringList obtenu;
  for (const Course& r : courses.Retenues()) {
    obtenu << QString::number(d0.daysTo(r.debut)) + U("-") + QString::number(d0.daysTo(r.fin)) + U(":") +
                  QString::number(r.nombre) + (r.terminee ? U("c") : QString());
    // A printed run carries the identity and the meal's name.
    EXPECT_EQ(r.identite.nom, U("ABSENT"));
    EXPECT_EQ(r.repasNom, U("Midi"));
  }
  EXPECT_EQ(obtenu, c.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Absences, CoursesTest,
    ::testing::Values(
        CasCourses{"FourteenThenAPassage", "AAAAAAAAAAAAAAPA", 14, {U("0-13:14c")}},
        // The reset run is reused: the next absence starts it again with a new first day.
        CasCourses{"APassageAfterTenResets", "AAAAAAAAAAPAAAAAAAAAAAAAAA", 14, {U("11-25:15")}},
        CasCourses{"SixteenThenAPassageAndANewRow", "AAAAAAAAAAAAAAAAPAAAAAAAAAAAAAA", 14,
                   {U("0-15:16c"), U("17-30:14")}},
        CasCourses{"NotExpectedDaysInsideARun", "AAAAA--AAAAA--AAAA", 14, {U("0-17:14")}},
        CasCourses{"MinimumOneKeepsEveryRun", "AAP-AP--A", 1, {U("0-1:2c"), U("4-4:1c"), U("8-8:1")}},
        CasCourses{"NothingBelowTheMinimum", "AAPAA", 3, {}}));

TEST(AbsencesRegles, CaptionsSortsAndMeals) {
  EXPECT_EQ(CaptionAbsences(1), U("Absences au restaurant"));
  EXPECT_EQ(CaptionAbsences(3), U("Absences au service accès "));
  EXPECT_EQ(CaptionAbsencesRepas(5), U("Absences à la cafétéria"));
  EXPECT_EQ(CaptionTheorique(U("Bilan théorique"), 9), U("Bilan théorique au foyer"));
  EXPECT_EQ(RepasDuChoix(-1), (QList<int>{1, 2, 3, 4}));
  EXPECT_EQ(RepasDuChoix(3), QList<int>{3});
  EXPECT_EQ(TriAbsencesSansDetail(4), 0);
  EXPECT_EQ(TriAbsencesSansDetail(5), 0);
  EXPECT_EQ(TriAbsencesSansDetail(2), 2);
  EXPECT_EQ(MessageAucunePrestation(false), U("Aucune prestation n'est ouverte aux dates  et \"repas\" sélectionnés"));
  EXPECT_EQ(MessageAucunePrestation(true), U("Aucune prestation n'est ouverte aux dates  sélectionnés"));
  EXPECT_EQ(DateLongue(QDate(2025, 3, 6)), U("jeudi 6 mars 2025"));
  // One individual replaces the lists and the Pronote condition.
  Selection s{{U("INDIVIDU.ETABLISSEMENT in (1)"), QString(), U("INDIVIDU.regime in (2)"), QString()}, 0, true};
  EXPECT_EQ(WhereAbsents(s), U(" where p.id is null  and INDIVIDU.ETABLISSEMENT in (1) and INDIVIDU.regime in (2)"
                               " and exists(select id from PRONOTE_ELEVE PE where INDIVIDU.id=PE.ID_VRK) "));
  EXPECT_EQ(WhereIndividus(s).left(40), U(" where INDIVIDU.ETABLISSEMENT in (1) and"));
  s.individu = 12;
  EXPECT_EQ(WhereAbsents(s), U(" where p.id is null  and INDIVIDU.id=12"));
  EXPECT_EQ(WhereIndividus(s), U(" where INDIVIDU.id=12"));
}

// ---------------------------------------------------------------- on the school

class AbsencesBaseTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    EA::Ajouter(*db);
  }
  // The rows of a select on the school, each as its columns joined by '|'.
  QStringList lignes(const Requete& r) {
    QStringList l;
    Transaction tr(*db, Isolation::ReadOnly);
    Statement st(tr, r.sql);
    for (const auto& [nom, valeur] : r.valeurs) st.setParam(nom, valeur);
    st.open();
    while (st.next()) {
      QStringList c;
      for (int i = 0; i < st.columnCount(); ++i)
        c << texte(st, i);
      l << c.join(QLatin1Char('|'));
    }
    tr.commit();
    return l;
  }
  QStringList lignes(const QString& sql) { return lignes(Requete{sql, {}}); }
  // Days as "dd/MM", times as "hh:mm:ss.zzz", the rest as it reads.
  static QString texte(const Statement& st, int i) {
    const QVariant v = st.value(i);
    if (!v.canConvert<DateTime>() || v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Int ||
        v.typeId() == QMetaType::LongLong)
      return v.toString();
    const QDateTime t = v.value<DateTime>().toQDateTime();
    return t.date() == QDate(1899, 12, 30) ? t.time().toString(U("hh:mm:ss.zzz")) : t.date().toString(U("dd/MM"));
  }
};

TEST_F(AbsencesBaseTest, AccessTableGivesEachWeekdaysSlots) {
  // The regime's Monday, Tuesday, Thursday and Friday; nothing on Wednesday
  // or at the weekend; a suspension does not count here.
  struct Cas {
    int jour;
    int lignes;
  };
  for (const Cas& c : {Cas{1, 9}, Cas{2, 9}, Cas{3, 0}, Cas{4, 9}, Cas{5, 9}, Cas{6, 0}, Cas{7, 0}}) {
    const QStringList l = lignes(U("select INDIVIDU, cast(DEBUT as time), cast(FIN as time) from R_ACCES_TABLEAU(1, ") +
                                 QString::number(c.jour) + U(") where INDIVIDU between 840000 and 840999"));
    EXPECT_EQ(l.size(), c.lignes) << c.jour;
    if (!l.isEmpty()) EXPECT_EQ(l.first(), U("840000|11:30:00.000|13:30:00.000")) << c.jour;
  }
  // A slot to the end of the day ends at 23:59:59.9999, never at 00:00, so
  // that it overlaps the evening meal.
  exec(U("update ACCES set FIN = '1899-12-30 00:00:00' where ID in (840000, 840001)"));
  EXPECT_EQ(lignes(U("select cast(FIN as time) from R_ACCES_TABLEAU(1, 1) where INDIVIDU = 840000")).value(0),
            U("23:59:59.999"));
}

TEST_F(AbsencesBaseTest, MealAbsencesOfTheDatabase) {
  const QStringList l = lignes(
      U("select INDIVIDU, JOUR, REPAS from R_ABSENCE_REPAS(1, '2025-03-03', '2025-03-07', 1)"
        " where INDIVIDU between 840000 and 840999"));
  // Monday: Alice, Félix, Gaston, Hélène, Igor; Tuesday without Félix;
  // Wednesday nobody (not expected); Thursday Chloé refused (David forced
  // is present); Emma is never absent.
  const QStringList attendu{
      U("840000|03/03|2"), U("840005|03/03|2"), U("840006|03/03|2"), U("840007|03/03|2"), U("840008|03/03|2"),
      U("840000|04/03|2"), U("840006|04/03|2"), U("840007|04/03|2"), U("840008|04/03|2"),
      U("840000|06/03|2"), U("840002|06/03|2"), U("840006|06/03|2"), U("840007|06/03|2"), U("840008|06/03|2"),
      U("840000|07/03|2"), U("840006|07/03|2"), U("840007|07/03|2"), U("840008|07/03|2")};
  EXPECT_EQ(l, attendu);
  // Emma's suspension week leaves her out although she has no passage.
  EXPECT_TRUE(lignes(U("select * from R_ABSENCE_REPAS(1, '2025-03-10', '2025-03-14', 1) where INDIVIDU = 840004"))
                  .isEmpty());
}

TEST_F(AbsencesBaseTest, LongAbsencesOfTheDatabase) {
  const QStringList l = lignes(
      U("select INDIVIDU, DEBUT_ABSENCE, FIN_ABSENCE, NBABSENCE from R_ABSENCE_LONGUE(1, '2025-03-03', '2025-04-04', 1, 2)"
        " where INDIVIDU between 840000 and 840999"));
  EXPECT_EQ(l, (QStringList{U("840000|03/03|04/04|20"), U("840002|06/03|06/03|1"), U("840005|03/03|03/03|1"),
                            U("840006|03/03|25/03|14"), U("840006|28/03|04/04|5"), U("840007|03/03|18/03|10"),
                            U("840007|21/03|04/04|9"), U("840008|03/03|28/03|16"), U("840008|01/04|04/04|3")}));
  // Another meal: nobody is expected at breakfast.
  EXPECT_TRUE(lignes(U("select * from R_ABSENCE_LONGUE(1, '2025-03-03', '2025-04-04', 1, 1)"
                       " where INDIVIDU between 840000 and 840999")).isEmpty());
}

TEST_F(AbsencesBaseTest, TheoreticalSummaryOfAPeriodSkipsTheWeekend) {
  ChoixTheorique c;
  c.choix = ChoixJour::Periode;
  c.periode = {QDate(2025, 3, 7), QDate(2025, 3, 11)};  // Friday to Tuesday
  c.conditions = {U("INDIVIDU.ETABLISSEMENT in (840000)")};
  Requete r = RequeteBilanTheorique(c);
  EXPECT_EQ(r.sql.count(U(" union ")), 2);
  EXPECT_EQ(r.valeurs.size(), 3);
  EXPECT_EQ(r.valeurs[1].second.toDate(), QDate(2025, 3, 10));
  // No meal: 'Non défini' once a day and individual, whatever his slots
  // (Emma suspended on Monday and Tuesday).
  const QStringList l = lignes(r);
  EXPECT_EQ(l.size(), 9 + 8 + 8);
  for (const QString& x : l) EXPECT_TRUE(x.contains(U("|Non défini|ABS QUATRE JOURS|"))) << x.toStdString();
  // With the meal "Midi" the same rows name it; with breakfast nobody.
  c.repas = 2;
  EXPECT_EQ(lignes(RequeteBilanTheorique(c)).size(), 25);
  c.repas = 1;
  EXPECT_TRUE(lignes(RequeteBilanTheorique(c)).isEmpty());
  // A period without a weekday gives no statement ("Rien à afficher").
  c.periode = {QDate(2025, 3, 8), QDate(2025, 3, 9)};
  EXPECT_TRUE(RequeteBilanTheorique(c).sql.isEmpty());
}

TEST_F(AbsencesBaseTest, TheoreticalListOfAWeekdayAndADate) {
  ChoixTheorique c;
  c.choix = ChoixJour::Jour;
  c.jourSemaine = 3;
  c.date = QDate(2025, 3, 12);
  c.conditions = {U("INDIVIDU.ETABLISSEMENT in (840000)")};
  EXPECT_TRUE(lignes(RequeteListeTheorique(c)).isEmpty());  // Wednesday
  c.jourSemaine = 1;
  EXPECT_EQ(lignes(RequeteListeTheorique(c)).size(), 9);
  c.choix = ChoixJour::Date;
  c.date = QDate(2025, 3, 10);  // Monday of Emma's suspension
  c.repas = 2;
  const QStringList l = lignes(RequeteListeTheorique(c));
  EXPECT_EQ(l.size(), 8);
  EXPECT_EQ(l.first(), U("A|840000|ABSENT|Alice|ABS 1|ABS QUATRE JOURS|Elèves|Midi"));
}

TEST_F(AbsencesBaseTest, StatementsOfEveryVariantArePreparedByTheServer) {
  QStringList requetes;
  const QStringList listes{U("INDIVIDU.ETABLISSEMENT in (1)"), U("INDIVIDU.division in (1)"),
                           U("INDIVIDU.regime in (2)"), U("INDIVIDU.statut in (1)")};
  for (int service : {1, 3})
    for (int w = 1; w <= 7; ++w)
      for (int prestation : {0, 840000}) requetes << RequeteCandidates(service, 2, w, prestation);
  requetes << RequeteRepasPrestation(840000);
  for (const Selection& s : {Selection{listes, 0, false}, Selection{listes, 0, true}, Selection{{}, 0, false},
                             Selection{listes, 840000, true}}) {
    requetes << RequeteAbsents(QDate(2025, 3, 3), 1, 840000, WhereAbsents(s)).sql;
    requetes << RequeteIndividus(WhereIndividus(s));
  }
  requetes << RequeteValides(QDate(2025, 3, 3), 1, 840000).sql << RequeteDecisions(QDate(2025, 3, 3), 1).sql
           << InsertionDecision() << PurgeDecisions();
  const Periode p{QDate(2025, 3, 3), QDate(2025, 3, 7)};
  for (int tri = 0; tri < 6; ++tri)
    for (int repas : {-1, 2}) {
      requetes << RequeteAbsenceRepas(1, p, listes, repas, tri).sql << RequeteAbsenceRepas(5, p, {}, repas, tri).sql;
    }
  for (int tri = 0; tri < 5; ++tri)
    requetes << RequeteAbsenceLongue(1, p, 2, listes, tri).sql << RequeteAbsenceLongue(1, p, 2, {}, tri).sql;
  for (ChoixJour choix : {ChoixJour::Jour, ChoixJour::Date, ChoixJour::Periode})
    for (int repas : {0, 2})
      for (int tri = 0; tri < 5; ++tri)
        for (const QStringList& conditions : {listes, QStringList{}}) {
          ChoixTheorique c{5, choix, 2, QDate(2025, 3, 4), p, repas, conditions, tri};
          requetes << RequeteBilanTheorique(c).sql << RequeteListeTheorique(c).sql;
        }
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}

}  // namespace
