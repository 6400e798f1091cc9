// The access, presence and meal reports' rules: the lines of "Accès
// division", and, on the school with its access passages, late tickets and
// meals (platform/testing/school_cafeteria_acces.h), the pairing of entries
// and exits, the default hours of a prestation, the late tickets' minimum,
// the consumed meals, the presence of a day and the authorised passages;
// every variant prepared by the server.
#include "reports/attendance/etats_acces.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_cafeteria_acces.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
using namespace EtatsAcces;
namespace CA = Ecole::CafeteriaAcces;

// Builds a time of day on the zero date of OLE and Delphi date values. The grouping reads only the
// time part, so the date has no effect.
QDateTime H(int h, int m) { return QDateTime(QDate(1899, 12, 30), QTime(h, m)); }

TEST(EtatsAcces, DivisionLinesByTheirHours) {
  // These three have only a name: id stays 0 and no hours are set, so they must take the default
  // window.
  AccesDivision a{U("2NDE A")}, b{U("1ERE B")}, c{U("TERM C")};
  AccesDivision d{U("CAF D"), 7, true, H(11, 30), H(13, 0)};
  AccesDivision e{U("CAF E"), 8, true, H(11, 30), H(13, 0)};
  // It has valid hours of its own, but the closed weekday must win over them.
  AccesDivision fermee{U("FERMEE"), 9, false, H(16, 0), H(17, 0)};
  // A row of its own starting at 00:00 shows the default hours, under its own key.
  AccesDivision journee{U("JOURNEE"), 10, true, H(0, 0), H(0, 0)};

  // The closed division stands between two that use the default hours, to show that skipping it
  // does not split their line.
  const QList<LigneAccesDivision> l = LignesAccesDivision({d, a, fermee, b, c}, H(15, 45), H(17, 0), false);
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0].heures, U("11:30 à 13:00"));
  EXPECT_EQ(l[0].divisions, U("CAF D"));
  // 11:30 is 690 minutes and 13:00 is 780.
  EXPECT_EQ(l[0].debutFin, 690 * 1441 + 780);
  EXPECT_EQ(l[1].heures, U("15:45 à 17:00"));
  EXPECT_EQ(l[1].divisions, U("2NDE A  -  1ERE B  -  TERM C"));
  EXPECT_EQ(l[1].noAcces, 0);

  // With `sansAcces` the closed division gets a line of its own, placed last although it came
  // third in the input.
  const QList<LigneAccesDivision> avec = LignesAccesDivision({d, a, fermee, e, journee}, H(15, 45), H(17, 0), true);
  ASSERT_EQ(avec.size(), 3);
  EXPECT_EQ(avec[0].divisions, U("CAF D  -  CAF E"));
  EXPECT_EQ(avec[1].divisions, U("2NDE A  -  JOURNEE"));
  EXPECT_EQ(avec[2].heures, kPasAccesCeJour);
  EXPECT_EQ(avec[2].divisions, U("FERMEE"));
  EXPECT_EQ(avec[2].noAcces, 1);
}

// A line is one pair of hours: 12:00–13:00 is not 11:00–14:00 (same sum of
// minutes), and a division whose own hours are the prestation's shares the
// line of the divisions that take them by default.
TEST(EtatsAcces, DivisionLinesKeyedByStartAndEndNotTheirSum) {
  // Both windows add up to 1500 minutes (720 + 780 and 660 + 840), yet their keys differ: 720 ×
  // 1441 + 780 = 1038300 and 660 × 1441 + 840 = 951900.
  AccesDivision midi{U("MIDI"), 1, true, H(12, 0), H(13, 0)};
  AccesDivision large{U("LARGE"), 2, true, H(11, 0), H(14, 0)};
  AccesDivision gouter{U("GOUTER"), 3, true, H(15, 45), H(17, 0)};
  AccesDivision sansLigne{U("SANS LIGNE")};
  const QList<LigneAccesDivision> l =
      LignesAccesDivision({midi, large, gouter, sansLigne}, H(15, 45), H(17, 0), false);
  QStringList vu;
  for (const LigneAccesDivision& x : l) vu << x.heures + U(" : ") + x.divisions;
  EXPECT_EQ(vu, (QStringList{U("11:00 à 14:00 : LARGE"), U("12:00 à 13:00 : MIDI"),
                             U("15:45 à 17:00 : GOUTER  -  SANS LIGNE")}));
}

// Runs the statements against the school database through one shared dataset, `ds`, while `cible`
// receives the presence rows. A test has to close `ds` and clear its filter before moving on to
// another statement.
class EtatsAccesTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    CA::Ajouter(*db);
    // The order matters: the connection wraps the fixture's own database, then becomes the global
    // one, and only then can the datasets be bound to it.
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(ds);
    BindToGlobalConnection(cible);
  }
  void TearDown() override {
    // Undone in reverse: the datasets close while their connection is still there, the global
    // pointer is cleared before `sql` closes, and the database goes last.
    ds.Close();
    cible.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // "champ1|champ2…" of every row.
  QStringList lignes(const Requete& r, const QStringList& champs) {
    // The statement runs on the shared `ds`, which is closed again before returning, so calls can
    // follow one another. A null field shows as an empty part between the bars.
    r.Appliquer(ds);
    ds.Open();
    QStringList out;
    for (; !ds.Eof(); ds.Next()) {
      QStringList v;
      for (const QString& c : champs) v << ds.FieldByName(c).AsString();
      out << v.join(QLatin1Char('|'));
    }
    ds.Close();
    return out;
  }
  SqlConnection sql;
  TZylClientDataSet ds, cible;
};

TEST_F(EtatsAccesTest, EntriesAndExitsArePairedInTimeOrder) {
  ChoixTemps c;
  c.prestation = CA::Portail;
  c.individu = CA::Zoe;
  c.periode = {QDate(2025, 5, 13), QDate(2025, 5, 13)};
  // The three passages read as entry, exit, entry. The exit carries 240 minutes, four hours after
  // its entry, although the two went through different readers; the last entry has no exit and
  // counts 0.
  EXPECT_EQ(lignes(RequeteTemps(c), {U("ENTER"), U("TEMPS"), U("LECTEUR")}),
            (QStringList{U("1|0|Portail B"), U("0|240|PORTAIL A"), U("1|0|Portail B")}));
  // Another day: nothing.
  c.periode = {QDate(2025, 5, 14), QDate(2025, 5, 14)};
  EXPECT_TRUE(lignes(RequeteTemps(c), {U("ENTER")}).isEmpty());
}

TEST_F(EtatsAccesTest, DivisionAccessOfTheSnackOnAMonday) {
  // The snack's own window, not the lunch's (the first window of the table).
  Requete h = RequeteHeuresParDefaut(CA::Gouter);
  h.Appliquer(ds);
  ds.Open();
  ASSERT_FALSE(ds.Eof());
  const QDateTime debut = ds.FieldByName(U("HEURE_DEBUT")).AsDateTime().toQDateTime();
  const QDateTime fin = ds.FieldByName(U("HEURE_FIN")).AsDateTime().toQDateTime();
  ds.Close();
  EXPECT_EQ(debut.time(), QTime(15, 45));
  EXPECT_EQ(fin.time(), QTime(17, 0));

  RequeteDivisionsAcces(CA::Gouter).Appliquer(ds);
  ds.Open();
  // Weekday 1 selects the "lundi" column.
  const QList<AccesDivision> divisions = LireAccesDivisions(ds, 1);
  ds.Close();
  const QList<LigneAccesDivision> sans = LignesAccesDivision(divisions, debut, fin, false);
  ASSERT_EQ(sans.size(), 2);
  EXPECT_EQ(sans[0].heures, U("11:30 à 13:00"));
  EXPECT_EQ(sans[0].divisions, U("CAF D"));
  EXPECT_EQ(sans[1].heures, U("15:45 à 17:00"));
  // The statement orders only by start and end, so divisions without a row of their own tie and
  // may come in a different order; the second form accepts that.
  EXPECT_TRUE(sans[1].divisions.contains(U("CAF A  -  CAF B  -  CAF C")) ||
              (sans[1].divisions.contains(U("CAF A")) && sans[1].divisions.contains(U("CAF C"))));
  EXPECT_FALSE(sans[1].divisions.contains(U("CAF FERMEE")));
  const QList<LigneAccesDivision> avec = LignesAccesDivision(divisions, debut, fin, true);
  ASSERT_EQ(avec.size(), 3);
  EXPECT_EQ(avec[2].divisions, U("CAF FERMEE"));
  // On Tuesday the closed division is open from 16:00 to 17:00.
  RequeteDivisionsAcces(CA::Gouter).Appliquer(ds);
  ds.Open();
  // The same rows read through the "mardi" column: the closed division now shows its own hours,
  // which sort after 15:45.
  const QList<LigneAccesDivision> mardi = LignesAccesDivision(LireAccesDivisions(ds, 2), debut, fin, true);
  ds.Close();
  ASSERT_EQ(mardi.size(), 3);
  EXPECT_EQ(mardi[2].heures, U("16:00 à 17:00"));
  EXPECT_EQ(TexteJour(QDate(2025, 5, 12)), U("lundi 12 mai"));
}

TEST_F(EtatsAccesTest, LateTicketsCumulatedAndDetailed) {
  ChoixRetards c;
  c.conditionsListes = {U("INDIVIDU.DIVISION in (513000, 513001, 513002)")};
  c.periode = {QDate(2025, 5, 1), QDate(2025, 5, 31)};
  c.tri = 4;  // "Nombre"
  RequeteRetards(c).Appliquer(ds);
  // The filter is strict, so a minimum of 2 leaves only the individual with three tickets.
  ds.SetFilter(FiltreRetards(U("2")));
  ds.SetFiltered(true);
  ds.Open();
  QStringList noms;
  for (; !ds.Eof(); ds.Next())
    noms << ds.FieldByName(U("NOM")).AsString() + U("|") + ds.FieldByName(U("COUNTRETARD")).AsString() + U("|") +
                ds.FieldByName(U("RETARD_MINUTES")).AsString();
  ds.Close();
  // The filter names COUNTRETARD, which the detailed statement does not return, so it must not
  // stay on the shared dataset.
  ds.SetFiltered(false);
  ds.SetFilter(QString());
  EXPECT_EQ(noms, QStringList{U("CAFE|3|35")});
  EXPECT_EQ(FiltreRetards(U("")), QString());
  // Minimum 0: all three.
  RequeteRetards(c).Appliquer(ds);
  // The cumulated statement returns only individuals with at least one ticket, so "more than 0"
  // removes nobody.
  ds.SetFilter(FiltreRetards(U("0")));
  ds.SetFiltered(true);
  ds.Open();
  int n = 0;
  for (; !ds.Eof(); ds.Next()) ++n;
  ds.Close();
  ds.SetFiltered(false);
  EXPECT_EQ(n, 3);

  // Detailed, one picked individual, in time order.
  c.cumul = false;
  // The division condition is still set in `c`; a picked individual replaces it.
  c.individus = {CA::Yves};
  // The same index now means "Date", because the detailed list has its own sorts.
  c.tri = 4;
  EXPECT_EQ(lignes(RequeteRetards(c), {U("MOTIF"), U("RETARD_MINUTES")}), (QStringList{U("Train|15"), U("|3")}));
  // A whole school picked: more values than the engine takes in one list.
  for (int i = 1; i < 1600; ++i) c.individus << 900000 + i;
  EXPECT_EQ(lignes(RequeteRetards(c), {U("MOTIF"), U("RETARD_MINUTES")}), (QStringList{U("Train|15"), U("|3")}));
  // The period's last day is taken whole.
  c.individus = {CA::Zoe};
  // Both bounds are the same day, so a ticket with a time after midnight is found only if the
  // upper bound covers that day to its end.
  c.periode = {QDate(2025, 5, 14), QDate(2025, 5, 14)};
  EXPECT_EQ(lignes(RequeteRetards(c), {U("MOTIF")}), QStringList{U("Bus")});
}

// Two pupils of one name, in one division, neither with a badge: the
// cumulated late minutes and the cumulated meals give each his own line.
TEST_F(EtatsAccesTest, CumulatedLinesKeepHomonymsApart) {
  // The two rows differ only by ID, so a grouping on the printed columns alone would merge them.
  for (int id : {513050, 513051})
    exec(U("insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, DIVISION, REGIME, STATUT, ETABLISSEMENT, SEXE) "
           "values (?, 'HOMONYME', 'Léa', null, 0, 513001, 3, 1, 1, 2)"),
         {id});
  exec(U("insert into RETARD_TICKET (INDIVIDU, JOURHEURE, RETARD_MINUTES) values (513050, '2025-05-12 12:40:00', 5)"));
  exec(U("insert into RETARD_TICKET (INDIVIDU, JOURHEURE, RETARD_MINUTES) values (513051, '2025-05-13 12:40:00', 7)"));
  exec(U("insert into RETARD_TICKET (INDIVIDU, JOURHEURE, RETARD_MINUTES) values (513051, '2025-05-14 12:40:00', 9)"));
  int passage = 513050;
  // The first pupil gets one meal and the second two, with passage ids running from 513050 to
  // 513052.
  for (int id : {513050, 513051, 513051})
    exec(U("insert into PASSAGE (ID, JOUR, HEURE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, IDREPAS, TYPE_PASSAGE, "
           "FORCED, LECTEUR) values (?, '2025-05-15', '1899-12-30 12:15:00', 1, 1, 3.50, ?, 0, 2, 0, 0, 1)"),
         {passage++, id});
  ChoixRetards r;
  r.conditionsListes = {U("INDIVIDU.ID in (513050, 513051)")};
  r.periode = {QDate(2025, 5, 1), QDate(2025, 5, 31)};
  ChoixConsomme c;
  c.conditionsListes = r.conditionsListes;
  c.periode = {QDate(2025, 5, 15), QDate(2025, 5, 15)};
  c.detail = false;
  // Indexes 0 to 3 carry the same captions in both sort lists, so one loop can drive the two
  // reports.
  for (int tri = 0; tri < 4; ++tri) {
    r.tri = c.tri = tri;
    QStringList retards = lignes(RequeteRetards(r), {U("COUNTRETARD"), U("RETARD_MINUTES")});
    // The homonyms tie on the name and badge sorts, so the lines are put in a fixed order before
    // they are compared.
    retards.sort();
    // The second pupil's two tickets add up to 7 + 9 = 16 minutes.
    EXPECT_EQ(retards, (QStringList{U("1|5"), U("2|16")})) << "tri " << tri;
    QStringList repas = lignes(RequeteConsomme(c), {U("NOMBRE"), U("MONTANT")});
    repas.sort();
    // One meal at 3.50 for the first pupil, two for the second, which makes 7.
    EXPECT_EQ(repas, (QStringList{U("1|3.5"), U("2|7")})) << "tri " << tri;
  }
}

TEST_F(EtatsAccesTest, ConsumedMealsLeaveOutZeroNullAndRefusedNotForced) {
  ChoixConsomme c;
  c.individu = CA::Yves;
  c.periode = {QDate(2025, 5, 14), QDate(2025, 5, 14)};
  // Index 5 is "Chronologique", a sort that the late ticket lists do not have.
  c.tri = 5;
  EXPECT_EQ(lignes(RequeteConsomme(c), {U("MONTANT"), U("REPAS")}), (QStringList{U("3.5|Midi"), U("3.5|Midi")}));
  c.detail = false;
  // The two meals share the same individual, meal and passage type, so they fold into one line: 2
  // × 3.5 = 7.
  EXPECT_EQ(lignes(RequeteConsomme(c), {U("NOMBRE"), U("MONTANT")}), QStringList{U("2|7")});
  // Readers ticked: a manual passage would be left out; the self's entrance keeps both.
  c.detail = true;
  c.conditionLecteurs = U("PASSAGE.lecteur in (1)");
  // Meal 2 is the one both passages carry. Meal 0 below asks for passages without a meal, and
  // there are none.
  c.repas = 2;
  EXPECT_EQ(lignes(RequeteConsomme(c), {U("MONTANT")}).size(), 2);
  c.repas = 0;
  EXPECT_TRUE(lignes(RequeteConsomme(c), {U("MONTANT")}).isEmpty());
}

TEST_F(EtatsAccesTest, PresenceKeepsTheFirstPassageOfTheDay) {
  ChoixPresence c;
  const QStringList p = lignes(RequetePrestationPresence(), {U("ID")});
  // The lookup by designation must give exactly one id, which the rest of the test then uses.
  ASSERT_EQ(p, QStringList{QString::number(CA::Presence)});
  c.prestation = CA::Presence;
  c.conditionsListes = {U("INDIVIDU.DIVISION in (513000, 513001, 513002)")};
  const QDate jour(2025, 5, 12);
  // `c` is captured by reference, so the changes made between calls take effect. The target is
  // created afresh on each call; otherwise the rows of earlier calls would remain in it.
  auto executer = [&] {
    CreerDataSetPresence(cible);
    RequetePresenceJour(c, jour).Appliquer(ds);
    ds.Open();
    AjouterPresences(ds, cible, jour, c.tousLesPassages);
    ds.Close();
    QStringList out;
    for (cible.First(); !cible.Eof(); cible.Next())
      out << cible.FieldByName(U("nom")).AsString() + U("|") +
                 (cible.FieldByName(U("heure")).IsNull()
                      ? QString()
                      : cible.FieldByName(U("heure")).AsDateTime().toQDateTime().time().toString(U("hh:mm"))) +
                 U("|") + cible.FieldByName(U("jour")).AsDateTime().toQDate().toString(Qt::ISODate);
    return out;
  };
  // Two passages exist that day; by default only the earlier one is kept.
  EXPECT_EQ(executer(), QStringList{U("CAFE|08:05|2025-05-12")});
  c.tousLesPassages = true;
  QStringList tous = executer();
  // With all passages wanted the statement has no ORDER BY, so the rows are sorted before the
  // comparison.
  tous.sort();
  EXPECT_EQ(tous, (QStringList{U("CAFE|08:05|2025-05-12"), U("CAFE|13:10|2025-05-12")}));
  // From 12:00: the afternoon's passage only.
  c.tousLesPassages = false;
  // The hours are part of the join, so the 08:05 passage is gone before the first one is chosen,
  // and 13:10 becomes the first.
  c.heures.debut = QTime(12, 0);
  EXPECT_EQ(executer(), QStringList{U("CAFE|13:10|2025-05-12")});
  // The absent pupils of the day.
  c.heures = {};
  // The absent pupils have an empty hour but still carry the day, which does not come from a
  // passage. CAFE is missing from the list because it has a passage that day.
  c.presents = false;
  QStringList absents = executer();
  absents.sort();
  EXPECT_EQ(absents, (QStringList{U("ABSENT||2025-05-12"), U("FOYER||2025-05-12")}));
  EXPECT_EQ(TitrePresence(false), U("Individus non présents"));
}

TEST_F(EtatsAccesTest, AuthorisedPassagesOfAPrestationNeverOnSunday) {
  ChoixAutorises c;
  c.service = 3;
  c.prestation = CA::Portail;
  c.conditionsListes = {U("INDIVIDU.id = 513000")};
  const QStringList jours = lignes(RequeteAutorises(c), {U("JOUR")});
  EXPECT_TRUE(jours.contains(U("Lundi"))) << jours.join(U(",")).toStdString();
  // With a prestation chosen, the statement is built for six days only, so "Dimanche" cannot
  // appear whatever the access plan says.
  EXPECT_FALSE(jours.contains(U("Dimanche")));
  EXPECT_EQ(EnTetePrestation(U("Portail")), U("PRESTATION : PORTAIL\r\n================================\r\n"));
}

TEST_F(EtatsAccesTest, EveryVariantIsPreparedByTheServer) {
  QStringList requetes;
  const QStringList listes{U("INDIVIDU.ETABLISSEMENT in (1)"), U("INDIVIDU.DIVISION in (513000)"),
                           U("INDIVIDU.REGIME in (3)"), U("INDIVIDU.STATUT in (1)")};
  // Six is the length of the longest sort list, that of the consumed meals; the shorter lists are
  // protected by the size tests. The two low bits of `variante` switch two options on and off,
  // which gives their four combinations.
  for (int tri = 0; tri < 6; ++tri)
    for (int variante = 0; variante < 4; ++variante) {
      if (tri < TrisTemps().size()) {
        ChoixTemps t;
        t.prestation = variante & 1 ? CA::Portail : 0;
        t.individu = variante & 2 ? CA::Zoe : 0;
        t.conditionsListes = listes;
        t.heures = {QTime(8, 0), QTime(18, 0)};
        t.tri = tri;
        requetes << RequeteTemps(t).sql;
      }
      if (tri < TrisRetardsCumul().size()) {
        ChoixRetards r;
        r.cumul = variante & 1;
        if (variante & 2) r.individus = {CA::Zoe, CA::Yves};
        r.conditionsListes = listes;
        r.periode = {QDate(2025, 5, 1), QDate(2025, 5, 31)};
        r.tri = tri;
        requetes << RequeteRetards(r).sql;
      }
      ChoixConsomme m;
      m.detail = variante & 1;
      m.individu = variante & 2 ? CA::Yves : 0;
      m.conditionsListes = listes;
      m.conditionLecteurs = U("PASSAGE.lecteur in (1)");
      // Runs through -1, 0, 1 and 2: every meal, no meal, then two given meals.
      m.repas = variante - 1;
      m.periode = {QDate(2025, 5, 1), QDate(2025, 5, 31)};
      m.tri = tri;
      requetes << RequeteConsomme(m).sql;
      if (tri < TrisAutorises().size()) {
        ChoixAutorises a;
        // Together with the next line this covers the choice of procedure: service 3 with and
        // without a prestation, and service 1, which ignores the one it is given in variant 3.
        a.service = variante & 1 ? 1 : 3;
        a.prestation = variante & 2 ? CA::Portail : 0;
        a.repas = variante & 2 ? 2 : -1;
        a.conditionsListes = listes;
        a.tri = tri;
        requetes << RequeteAutorises(a).sql;
      }
      ChoixPresence p;
      p.prestation = CA::Presence;
      p.presents = variante & 1;
      p.tousLesPassages = variante & 2;
      p.individu = tri == 0 ? CA::Zoe : 0;
      // The status condition is left out because the presence statement sets its own condition on
      // INDIVIDU.statut.
      p.conditionsListes = listes.mid(0, 3);
      p.heures = {QTime(8, 0), QTime(18, 0)};
      // Presence has no `tri` here because its order comes from the dataset's index and not from
      // the statement.
      requetes << RequetePresenceJour(p, QDate(2025, 5, 12)).sql;
    }
  requetes << RequeteHeuresParDefaut(1).sql << RequeteDivisionsAcces(1).sql << RequetePrestationPresence().sql
           << kPrestationsAcces << kRepasAccesDivision << kLecteursConsomme;
  // The statements are only prepared, not run, so no values are needed. An empty list means that
  // none was reported.
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}

}  // namespace
