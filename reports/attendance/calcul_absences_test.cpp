// The absence computation on the school with the absence reports' rows
// (platform/testing/school_absences.h), the access decision engine deciding
// or a counted stand-in: the absences, the runs, the decision cache and the
// sound behaviours kept on purpose.
#include "reports/attendance/calcul_absences.h"
#include "access/acces_exception.h"
#include "access/allow_acces.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/named_lock.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/base/date_time.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/school_absences.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <QtCore/QMap>

namespace {

using namespace Absences;
namespace EA = Ecole::Absences;

class CalculAbsencesTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    EA::Ajouter(*db);
  }
  // The absence reports' establishment only.
  static TCalculAbsences::Parametres parametres(QDate debut = EA::Debut(), QDate fin = EA::Fin()) {
    TCalculAbsences::Parametres p;
    p.debut = debut;
    p.fin = fin;
    p.selection.conditionsListes = {U("INDIVIDU.ETABLISSEMENT in (840000)")};
    return p;
  }
  // The absences as "individual:day" ("dd/MM"), in the order computed.
  static QStringList absences(const TCalculAbsences& c) {
    QStringList l;
    for (const auto& x : c.Lignes()) l << QString::number(x.individu) + U(":") + x.jour.toString(U("dd/MM"));
    return l;
  }
  static QMap<int, int> parIndividu(const TCalculAbsences& c) {
    QMap<int, int> m;
    for (const auto& x : c.Lignes()) m[x.individu] += x.nombre;
    return m;
  }
  int compter(const QString& sql) { return scalar(sql).toInt(); }
};

TEST_F(CalculAbsencesTest, AbsencesOfFiveWeeksAsTheEngineDecides) {
  TCalculAbsences c(sql);
  c.Calculer(parametres());
  // Alice never comes (her 3 March is the decision sent to Pronote); Chloé's
  // refused passage is no passage, David's forced one is; Emma is not
  // expected while suspended; Félix misses the 3rd; Gaston, Hélène and Igor
  // come once. Wednesdays and weekends nobody is expected.
  EXPECT_EQ(parIndividu(c), (QMap<int, int>{{EA::Alice, 20}, {EA::Chloe, 1}, {EA::Felix, 1}, {EA::Gaston, 19},
                                             {EA::Helene, 19}, {EA::Igor, 19}}));
  EXPECT_TRUE(absences(c).contains(U("840002:06/03")));
  EXPECT_GT(c.AppelsMoteur, 0);
  EXPECT_EQ(c.Echecs, 0);
  // Every decision asked is kept: a second preview asks nothing.
  const int gardees = compter(U("select count(*) from ABSENCES"));
  EXPECT_EQ(gardees, 2 + c.AppelsMoteur);
  TCalculAbsences d(sql);
  int appels = 0;
  d.Decider = [&](int, int, const QDate&) { return ++appels, true; };
  d.Calculer(parametres());
  EXPECT_EQ(appels, 0);
  EXPECT_EQ(d.AppelsMoteur, 0);
  EXPECT_EQ(absences(d), absences(c));
  // The detail row carries the identity and the meal.
  const auto& premiere = c.Lignes().first();
  EXPECT_EQ(premiere.identite.nom, U("ABSENT"));
  EXPECT_EQ(premiere.identite.etablissement, U("A"));
  EXPECT_EQ(premiere.identite.division, U("ABS 1"));
  EXPECT_EQ(premiere.repas, U("Midi"));
  EXPECT_EQ(premiere.idRepas, 2);
}

TEST_F(CalculAbsencesTest, TheDatabaseProceduresGiveTheSameAbsencesAndRuns) {
  TCalculAbsences c(sql);
  c.Calculer(parametres());
  QStringList calcul = absences(c);
  calcul.sort();
  QStringList base;
  {
    Transaction tr(*db, Isolation::ReadOnly);
    Statement st(tr, U("select INDIVIDU, JOUR from R_ABSENCE_REPAS(1, '2025-03-03', '2025-04-04', 1)"
                       " where INDIVIDU between 840000 and 840999 and REPAS = 2"));
    st.open();
    while (st.next()) base << st.value(0).toString() + U(":") + st.value(1).value<DateTime>().toQDate().toString(U("dd/MM"));
    tr.commit();
  }
  base.sort();
  EXPECT_EQ(calcul, base);

  TCalculAbsences l(sql);
  auto p = parametres();
  p.mode = TCalculAbsences::Mode::Longues;
  p.minimum = 1;
  l.Calculer(p);
  QStringList runs;
  for (const auto& x : l.Lignes())
    runs << QString::number(x.individu) + U("|") + x.debut.toString(U("dd/MM")) + U("|") +
                x.fin.toString(U("dd/MM")) + U("|") + QString::number(x.nombre);
  runs.sort();
  QStringList attendu;
  {
    Transaction tr(*db, Isolation::ReadOnly);
    Statement st(tr, U("select INDIVIDU, DEBUT_ABSENCE, FIN_ABSENCE, NBABSENCE"
                       " from R_ABSENCE_LONGUE(1, '2025-03-03', '2025-04-04', 1, 2)"
                       " where INDIVIDU between 840000 and 840999"));
    st.open();
    while (st.next())
      attendu << st.value(0).toString() + U("|") + st.value(1).value<DateTime>().toQDate().toString(U("dd/MM")) + U("|") +
                     st.value(2).value<DateTime>().toQDate().toString(U("dd/MM")) + U("|") + st.value(3).toString();
    tr.commit();
  }
  attendu.sort();
  EXPECT_EQ(runs, attendu);
  // "Absences longues" reused every decision "Absences" kept.
  EXPECT_EQ(l.AppelsMoteur, 0);
}

TEST_F(CalculAbsencesTest, LongAbsencesOfFourteenDays) {
  TCalculAbsences c(sql);
  auto p = parametres();
  p.mode = TCalculAbsences::Mode::Longues;
  c.Calculer(p);
  QStringList runs;
  for (const auto& x : c.Lignes())
    runs << x.identite.nom + U("|") + x.debut.toString(U("dd/MM")) + U("|") + x.fin.toString(U("dd/MM")) + U("|") +
                QString::number(x.nombre) + (x.terminee ? U("|fini") : QString());
  // Alice's run is still open; Gaston's 14 and Igor's 16 were closed by a
  // passage; Hélène's 10 were reset.
  EXPECT_EQ(runs, (QStringList{U("ABSENT|03/03|04/04|20"), U("QUATORZE|03/03|25/03|14|fini"),
                               U("SEIZE|03/03|28/03|16|fini")}));
  ClientDataSet ds;
  c.RemplirAbsencesLongues(ds, TrisAbsencesLongues()[4].second);
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(ds.FieldByName(U("nom")).AsString(), U("QUATORZE"));
  EXPECT_EQ(ds.FieldByName(U("ended")).AsInteger(), 1);
  EXPECT_EQ(ds.FieldByName(U("repas")).AsString(), U("Midi"));
}

TEST_F(CalculAbsencesTest, MealsPrestationsAndDays) {
  // A morning slot for the prestation: breakfast has it too; the afternoon
  // and the evening have none and add nothing.
  exec(U("insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (840099, 840000,"
         " '1899-12-30 07:30:00', '1899-12-30 08:00:00')"));
  using C = TCalculAbsences::Calcul;
  const QDate lundi(2025, 3, 3);
  TCalculAbsences c(sql);
  auto p = parametres(lundi, lundi);
  p.repas = RepasDuChoix(-1);
  c.Calculer(p);
  // The lunch has two slots in "Midi": it is computed once (it was once
  // per slot, every absence counted twice).
  EXPECT_EQ(c.Calcules, (QList<C>{{lundi, 1, EA::Prestation}, {lundi, 2, 1}, {lundi, 2, EA::Prestation}}));
  EXPECT_EQ(parIndividu(c).value(EA::Alice), 2);  // breakfast and lunch

  // A chosen prestation with "Tous": once a day, under the meal of its first
  // slot (breakfast now), Monday to Friday.
  TCalculAbsences d(sql);
  auto q = parametres(lundi, QDate(2025, 3, 9));
  q.repas = RepasDuChoix(-1);
  q.prestation = EA::Prestation;
  d.Calculer(q);
  ASSERT_EQ(d.Calcules.size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d.Calcules[i], (C{lundi.addDays(i), 1, EA::Prestation}));

  // A Sunday on which nothing is open: the error, naming the meal or not.
  exec(U("update ACCES set DIMANCHE = 0 where ID = 1"));
  TCalculAbsences e(sql);
  auto r = parametres(QDate(2025, 3, 9), QDate(2025, 3, 9));
  r.repas = RepasDuChoix(-1);
  try {
    e.Calculer(r);
    ADD_FAILURE() << "no error";
  } catch (const Error& x) {
    EXPECT_EQ(x.message(), MessageAucunePrestation(false));
  }
  r.prestation = EA::Prestation;
  try {
    e.Calculer(r);
    ADD_FAILURE() << "no error";
  } catch (const Error& x) {
    EXPECT_EQ(x.message(), MessageAucunePrestation(true));
  }
}

TEST_F(CalculAbsencesTest, SelectionOfOneIndividualAndOfPronote) {
  const QDate lundi(2025, 3, 3);
  TCalculAbsences c(sql);
  c.Decider = [](int, int, const QDate&) { return true; };
  auto p = parametres(lundi, lundi);
  p.prestation = EA::Prestation;
  p.selection.pronote = true;
  c.Calculer(p);
  EXPECT_EQ(absences(c), (QStringList{U("840000:03/03"), U("840005:03/03")}));
  // One individual: the lists (another establishment) and Pronote ignored.
  p.selection.conditionsListes = {U("INDIVIDU.ETABLISSEMENT in (1)")};
  p.selection.individu = EA::Igor;
  c.Calculer(p);
  EXPECT_EQ(absences(c), QStringList{U("840008:03/03")});
}

TEST_F(CalculAbsencesTest, CumulatedFromAMinimumDatedByTheFirstAbsence) {
  TCalculAbsences c(sql);
  auto p = parametres();
  p.cumulSeul = true;
  c.Calculer(p);
  ClientDataSet ds;
  c.RemplirAbsences(ds, 3, TrisAbsences()[0].second);
  QStringList l;
  for (ds.First(); !ds.Eof(); ds.Next())
    l << ds.FieldByName(U("nom")).AsString() + U("|") + ds.FieldByName(U("nombre")).AsString() + U("|") +
             ds.FieldByName(U("jour")).AsDateTime().toQDate().toString(U("dd/MM"));
  EXPECT_EQ(l, (QStringList{U("ABSENT|20|03/03"), U("DIX|19|03/03"), U("QUATORZE|19|03/03"), U("SEIZE|19|03/03")}));
}

TEST_F(CalculAbsencesTest, AFailedDecisionIsNeitherKeptNorTakenForARefusal) {
  const QDate mardi(2025, 3, 4);
  TCalculAbsences c(sql);
  c.Decider = [](int individu, int, const QDate&) {
    if (individu == EA::Gaston) throw EAccesException(CR_DataBaseError, U("verrou"));
    return true;
  };
  auto p = parametres(mardi, mardi);
  p.prestation = EA::Prestation;
  c.Calculer(p);
  EXPECT_EQ(c.Echecs, 1);
  EXPECT_TRUE(c.PremierEchec.contains(U("verrou"))) << c.PremierEchec.toStdString();
  EXPECT_FALSE(absences(c).contains(U("840006:04/03")));
  EXPECT_EQ(compter(U("select count(*) from ABSENCES where INDIVIDU = 840006")), 0);
  EXPECT_EQ(MessageDecisionsEnEchec(1, U("verrou")), U("1 décision(s) n'ont pas pu être prise(s) : verrou"));
  // The next preview asks again, and only that one.
  TCalculAbsences d(sql);
  int appels = 0;
  d.Decider = [&](int, int, const QDate&) { return ++appels, true; };
  d.Calculer(p);
  EXPECT_EQ(appels, 1);
  EXPECT_TRUE(absences(d).contains(U("840006:04/03")));
  // The engine's own refusals are decisions; its failures are raised.
  EXPECT_TRUE(TAllowAcces::EstRefus(CR_BadgeSuspendu));
  EXPECT_TRUE(TAllowAcces::EstRefus(CR_PrestationInterdite));
  EXPECT_FALSE(TAllowAcces::EstRefus(CR_DataBaseError));
  EXPECT_FALSE(TAllowAcces::EstRefus(CR_SystemFailure));
}

TEST_F(CalculAbsencesTest, CancelStopsWithTheDecisionsOfEarlierPrestationsKept) {
  TCalculAbsences c(sql);
  c.Decider = [](int, int, const QDate&) { return true; };
  int pas = 0;
  c.Pas = [&](int) { return ++pas < 8; };
  auto p = parametres(QDate(2025, 3, 3), QDate(2025, 3, 4));
  p.prestation = EA::Prestation;
  try {
    c.Calculer(p);
    ADD_FAILURE() << "not cancelled";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), kTraitementAnnule);
  }
  // Monday's are kept (Alice's was there); Tuesday's, stopped at its third
  // row, are lost.
  EXPECT_EQ(compter(U("select count(*) from ABSENCES where JOUR = '2025-03-03' and ETAT = 1")), 5);
  EXPECT_EQ(compter(U("select count(*) from ABSENCES where JOUR = '2025-03-04'")), 0);
}

TEST_F(CalculAbsencesTest, ThePurgeSparesWhatWasSentAndWaitsForTheLock) {
  exec(U("insert into ABSENCES (INDIVIDU, JOUR, PRESTATION, ETAT) values (840002, '2025-02-04', 840000, 1)"));
  // Another workstation computing: nothing goes.
  TLock autre(U("Absences au restaurant"), &sql);
  autre.AddLockRow(kVerrouAbsences, U("0"));
  ASSERT_TRUE(autre.Acquire());
  EXPECT_FALSE(TCalculAbsences::PurgerDecisions(sql, U("Absences")));
  EXPECT_EQ(compter(U("select count(*) from ABSENCES")), 3);
  autre.Release();
  // Then only the rows never sent to Pronote go.
  EXPECT_TRUE(TCalculAbsences::PurgerDecisions(sql, U("Absences")));
  EXPECT_EQ(compter(U("select count(*) from ABSENCES")), 1);
  EXPECT_EQ(compter(U("select PRONOTE_ETAT from ABSENCES where INDIVIDU = 840000")), 1);
  EXPECT_EQ(compter(U("select count(*) from LOCK")), 0);
}

}  // namespace
