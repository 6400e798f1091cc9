// The access test window's "cumul": the intersection and the merge on rows
// typed here, then the whole computation on the school's rules.
#include "terminals/passages/cumul_acces.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

// "lmmjvsd" day flags, hours "hh:mm".
LigneCumul L(const char* jours, const char* debut, const char* fin, int lecteur = 0) {
  // Hours are built without a date, so rows made here compare by time of day alone.
  LigneCumul l;
  // Reads seven characters whatever the text, so a day string must hold at least seven; index 0 is
  // Monday and index 5 Saturday. A character other than 'x' leaves the day off.
  for (int j = 0; j < 7; ++j) l.Jours[std::size_t(j)] = jours[j] == 'x';
  const auto h = [](const char* t) {
    // A text that does not fit "hh:mm" gives an invalid QTime, whose hour() and minute() are -1;
    // nothing here reports it.
    const QTime q = QTime::fromString(QString::fromLatin1(t), QStringLiteral("hh:mm"));
    return DateTime::fromTime(q.hour(), q.minute());
  };
  l.Debut = h(debut);
  l.Fin = h(fin);
  l.Lecteur = lecteur;
  return l;
}

// Writes the rows in list order as "x...... 11:30-13:00 r0", joined by " | ", so a comparison
// checks the number of rows and their order as well as their content. An empty list gives "",
// which is what the cases without a common slot expect.
QString texte(const QList<LigneCumul>& lignes) {
  QStringList t;
  for (const LigneCumul& l : lignes) {
    QString jours;
    for (bool j : l.Jours) jours += j ? QLatin1Char('x') : QLatin1Char('.');
    t << QStringLiteral("%1 %2-%3 r%4").arg(jours, l.Debut.toString(U("hh:mm")), l.Fin.toString(U("hh:mm")))
             .arg(l.Lecteur);
  }
  return t.join(U(" | "));
}

// Serves both tables of cases: the merge takes a single list, so its cases leave b empty.
struct CasIntersection {
  const char* nom;
  QList<LigneCumul> a, b;
  const char* attendu;
};

// The expected slot runs from the later start to the earlier end: 11:00-12:00 with 11:30-13:30
// gives 11:30-12:00, while 11:00-12:00 with 12:00-13:00 has no length and is dropped. Reader 0
// stands for every reader and yields to a numbered one; 2 against 3 leaves nothing. An end at
// 00:00 must rank after the other hours: taken as hour zero, 08:00-00:00 would end before it
// starts.
TEST(CumulAcces, IntersecterKeepsTheCommonPartOfEachDayAndReader) {
  const CasIntersection cas[] = {
      {"inside", {L("x......", "10:00", "14:00")}, {L("x......", "11:30", "13:00")}, "x...... 11:30-13:00 r0"},
      {"overlap", {L("x......", "11:00", "12:00")}, {L("x......", "11:30", "13:30")}, "x...... 11:30-12:00 r0"},
      {"touching slots give nothing", {L("x......", "11:00", "12:00")}, {L("x......", "12:00", "13:00")}, ""},
      {"apart", {L("x......", "11:00", "12:00")}, {L("x......", "12:30", "13:00")}, ""},
      {"one row per common day",
       {L("xx.x...", "11:00", "14:00")},
       {L("xxx....", "12:00", "13:00")},
       "x...... 12:00-13:00 r0 | .x..... 12:00-13:00 r0"},
      {"A of every reader takes B's reader", {L("x......", "11:00", "14:00")}, {L("x......", "12:00", "13:00", 2)},
       "x...... 12:00-13:00 r2"},
      {"A of reader 2 against B of every reader", {L("x......", "11:00", "14:00", 2)},
       {L("x......", "12:00", "13:00")}, "x...... 12:00-13:00 r2"},
      {"another reader is left out", {L("x......", "11:00", "14:00", 2)}, {L("x......", "12:00", "13:00", 3)}, ""},
      {"B of the same reader", {L("x......", "11:00", "14:00", 2)}, {L("x......", "12:00", "13:00", 2)},
       "x...... 12:00-13:00 r2"},
      // An end at 00:00 is the end of the day, as the rules are kept.
      {"ends of the day on both sides", {L("x......", "08:00", "00:00")}, {L("x......", "00:00", "00:00")},
       "x...... 08:00-00:00 r0"},
      {"an end of the day against an hour", {L("x......", "08:00", "00:00")}, {L("x......", "11:00", "13:00")},
       "x...... 11:00-13:00 r0"},
      {"an hour against an end of the day", {L("x......", "18:30", "20:00")}, {L("x......", "19:00", "00:00")},
       "x...... 19:00-20:00 r0"},
  };
  for (const auto& c : cas) {
    // Names the case in a failure, since the assertion below is the same line for the whole table.
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(texte(TCumulAcces::Intersecter(c.a, c.b)), U(c.attendu));
  }
}

// Unlike the intersection, touching slots count here: 11:00-12:00 and 12:00-13:00 become
// 11:00-13:00. Input order must not matter, as 11:30-13:30 followed by 11:00-12:00 still gives
// 11:00-13:30. A numbered reader absorbs the rows of reader 0, but not the reverse: reader 2 grows
// to 11:00-13:00 while the row for every reader stays 11:00-12:00, otherwise the other readers
// would gain an hour.
TEST(CumulAcces, FusionnerWidensOverlappingSlotsPerReaderAndDay) {
  const CasIntersection cas[] = {
      {"overlapping slots merge", {L("x......", "11:30", "13:30"), L("x......", "11:00", "12:00")}, {},
       "x...... 11:00-13:30 r0"},
      {"slots apart stay apart", {L("x......", "11:00", "12:00"), L("x......", "12:30", "13:00")}, {},
       "x...... 11:00-12:00 r0 | x...... 12:30-13:00 r0"},
      {"touching slots merge", {L("x......", "11:00", "12:00"), L("x......", "12:00", "13:00")}, {},
       "x...... 11:00-13:00 r0"},
      {"a slot inside keeps the wider one", {L("x......", "10:00", "14:00"), L("x......", "11:00", "12:00")}, {},
       "x...... 10:00-14:00 r0"},
      {"several days give one row a day", {L("xx.....", "11:00", "12:00")}, {},
       "x...... 11:00-12:00 r0 | .x..... 11:00-12:00 r0"},
      {"reader 2 takes the rows of every reader too",
       {L("x......", "11:00", "12:00"), L("x......", "11:30", "13:00", 2)}, {},
       "x...... 11:00-12:00 r0 | x...... 11:00-13:00 r2"},
      {"a slot to the end of the day widens the one before", {L("x......", "08:00", "12:00"),
       L("x......", "11:00", "00:00")}, {}, "x...... 08:00-00:00 r0"},
      {"a slot inside one to the end of the day", {L("x......", "08:00", "00:00"), L("x......", "11:00", "13:00")},
       {}, "x...... 08:00-00:00 r0"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(texte(TCumulAcces::Fusionner(c.a)), U(c.attendu));
  }
}

class CumulAccesEcoleTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    // The computation must see the rows and settings that the tests write, so q works on the
    // fixture's own connection.
    q.SetConnection(&sql);
  }
  TZylClientDataSet q;
};

// Lignes holds the rows before the merge and Fusion the same rows split by day. A row that met a
// division rule is already split by the intersection, so both texts agree for the first case; a
// row without a rule keeps its several days, "xx.xx..", until the merge makes four rows of it.
TEST_F(CumulAccesEcoleTest, TheRegimeIsNarrowedByTheDivisionAndTheAllowedRowsAdded) {
  struct Cas {
    int individu;
    const char* lignes;
    const char* fusion;
  } cas[] = {
      // 2NDE A (12:00-13:00 on weekdays) and four days 11:30-13:30.
      {Ecole::Individu::MartinLea,
       "x...... 12:00-13:00 r0 | .x..... 12:00-13:00 r0 | ...x... 12:00-13:00 r0 | ....x.. 12:00-13:00 r0",
       "x...... 12:00-13:00 r0 | .x..... 12:00-13:00 r0 | ...x... 12:00-13:00 r0 | ....x.. 12:00-13:00 r0"},
      // 1ERE B has no rule: four days as they are, and her Saturday.
      {Ecole::Individu::DurandManon, "xx.xx.. 11:30-13:30 r0 | .....x. 12:00-13:00 r0",
       "x...... 11:30-13:30 r0 | .x..... 11:30-13:30 r0 | ...x... 11:30-13:30 r0 | ....x.. 11:30-13:30 r0"
       " | .....x. 12:00-13:00 r0"},
      // The commensals' rule on the entrance reader.
      {Ecole::Individu::SimonCamille, "xxxxx.. 11:00-14:00 r1",
       "x...... 11:00-14:00 r1 | .x..... 11:00-14:00 r1 | ..x.... 11:00-14:00 r1 | ...x... 11:00-14:00 r1"
       " | ....x.. 11:00-14:00 r1"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.individu);
    const TCumulAcces::Resultat r = TCumulAcces::Calculer(q, c.individu);
    EXPECT_FALSE(r.AvecHeritage);
    EXPECT_EQ(texte(r.Lignes), U(c.lignes));
    EXPECT_EQ(texte(r.Fusion), U(c.fusion));
  }
}

// With the setting at 0 the two exclusive rows stand alone. At 1 they are cut by the inherited
// 11:00-14:00: Monday 10:00-12:00 becomes 11:00-12:00, and Tuesday 15:00-16:00 has nothing in
// common and disappears.
TEST_F(CumulAccesEcoleTest, AnExclusiveRowReplacesTheRegimeUnlessTheSettingIsOn) {
  // DUPONT Chloé: tickets 11:00-14:00 on weekdays, a division without rule;
  // her own exclusive Monday 10:00-12:00 and Tuesday 15:00-16:00.
  exec(U("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI,"
         " VENDREDI, SAMEDI, DIMANCHE, DEBUT, FIN) values (12200, 3, 1, 5, ?, 1, 0, 0, 0, 0, 0, 0,"
         " '1899-12-30 10:00:00', '1899-12-30 12:00:00')"),
       {Ecole::Individu::DupontChloe});
  // A second row is needed because an ACCES row has a single DEBUT and FIN for all its day flags,
  // and the two days differ in hours.
  exec(U("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI,"
         " VENDREDI, SAMEDI, DIMANCHE, DEBUT, FIN) values (12201, 3, 1, 5, ?, 0, 1, 0, 0, 0, 0, 0,"
         " '1899-12-30 15:00:00', '1899-12-30 16:00:00')"),
       {Ecole::Individu::DupontChloe});
  struct Cas {
    int reglage;
    const char* fusion;
  } cas[] = {
      {0, "x...... 10:00-12:00 r0 | .x..... 15:00-16:00 r0"},
      {1, "x...... 11:00-12:00 r0"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.reglage);
    // Changed before the computation of each pass, with the same q: a setting remembered from the
    // first pass would make the second one fail.
    exec(U("update PARAMETRES_GENERAUX set ACCESEXCLUSIF_WITHHERITED = ?"), {c.reglage});
    const TCumulAcces::Resultat r = TCumulAcces::Calculer(q, Ecole::Individu::DupontChloe);
    EXPECT_EQ(r.AvecHeritage, c.reglage == 1);
    EXPECT_EQ(texte(r.Fusion), U(c.fusion));
  }
}

TEST_F(CumulAccesEcoleTest, TheDatasetHoldsOneColumnPerDay) {
  ClientDataSet cds;
  // The merged rows are the ones loaded, hence five records: four days at 11:30-13:30 and the
  // Saturday.
  TCumulAcces::VersDataSet(TCumulAcces::Calculer(q, Ecole::Individu::DurandManon).Fusion, cds);
  EXPECT_EQ(cds.RecordCount(), 5);
  // A computed result, not edits: the grid's "OK" has nothing to write.
  EXPECT_EQ(cds.ChangeCount(), 0);
  // The merge gives the days in week order, so the last record is the Saturday, 12:00-13:00.
  cds.Last();
  EXPECT_EQ(cds.FieldByName(U("Samedi")).AsInteger(), 1);
  // The other days of a merged row are 0, not null or left over from the record before.
  EXPECT_EQ(cds.FieldByName(U("Lundi")).AsInteger(), 0);
  EXPECT_EQ(cds.FieldByName(U("DEBUT")).AsDateTime(), DateTime::fromTime(12, 0));
}

}  // namespace
