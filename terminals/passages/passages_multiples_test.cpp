// Passages for many individuals and the missing meals on the school's copy,
// through the real decision engine: which individuals are taken, what each
// line says, what is written; the database's slots less the suspensions.
#include "terminals/passages/passages_multiples.h"
#include "access/code_refus.h"
#include "access/decision_test_support.h"
#include "finance/calcul_soldes.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/base/errors.h"
#include <gtest/gtest.h>
#include <tuple>

namespace {

namespace I = Ecole::Individu;

// Monday 3 February 2025: MARTIN Léa has a forced lunch, DUPONT Chloé a
// refused one; SANS Régime (12201) has no regime.
const std::vector<const char*> Lundi = {
    "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS) values (12210,"
    " '2025-02-03', '1899-12-30 12:10:00', 1, 1, 1, 3, 1, 2)",
    "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS) values (12211,"
    " '2025-02-03', '1899-12-30 12:10:00', 3, 1, 1, 3, 0, 2)",
    "insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, STATUT, ETABLISSEMENT)"
    " values (12201, 'SANS', 'Régime', 12201, 0, 1, 1)",
};

// All the tests share one p, wired in SetUp to datasets and a balance engine that belong to the
// fixture, so each test starts from the same seeded Monday and sees only the passages it writes
// itself.
class PassagesMultiplesTest : public DecisionTest {
protected:
  void SetUp() override {
    DecisionTest::SetUp();
    exec(U(RepasPayes));
    semer(Lundi);
    p.DataSet = &q;
    p.DataSetAux = &aux;
    p.PassageDataSet = &passages;
    p.CalculSoldes = &calcul;
  }
  // Each passage of the individual on 3 February: REFUS/FORCED/TYPE_PASSAGE/IDREPAS/hh:mm, in id order
  // (the passages written get their ids from the generator, below the fixture's).
  QString passagesDe(int individu) {
    // Each row becomes one word, so a result can be compared as a whole. The coalesce calls matter
    // because a null in an SQL concatenation makes the whole text null; -1 also keeps a missing
    // TYPE_PASSAGE apart from a real 0. The time is cut from the timestamp's text: in '1899-12-30
    // 12:10:00' the five characters from the 12th are 12:10.
    TZylClientDataSet ds;
    ds.SetConnection(&sql);
    ds.SetText(U("select REFUS || '/' || coalesce(FORCED, 0) || '/' || coalesce(TYPE_PASSAGE, -1) || '/' ||"
                 " coalesce(IDREPAS, 0) || '/' || substring(cast(HEURE as varchar(30)) from 12 for 5)"
                 " from PASSAGE where INDIVIDU = :I and JOUR = '2025-02-03' order by ID"));
    ds.Params().ParamByName(U("I")).SetAsInteger(individu);
    ds.Open();
    QStringList l;
    for (ds.First(); !ds.Eof(); ds.Next()) l << ds.Fields(0).AsString();
    return l.join(U(" "));
  }

  // ui is never handed to p, yet its progressLog receives the messages of the run. calcul is
  // declared before p so that it is destroyed after it, as p holds a pointer to it.
  RecordingUserInteraction ui;
  TCalculSoldes calcul;
  TPassagesMultiples p;
};

TEST_F(PassagesMultiplesTest, OnlyThoseNotAlreadyPassedGetAPassageAndRefusalsAreListed) {
  // The true leaves out whoever already has a passage for the meal; the next test passes false to
  // take everybody. DUPONT Chloé stays in because her earlier passage is a refusal (REFUS 3, not
  // forced).
  const auto l = p.CreerPassages(U("INDIVIDU.id in (1, 3, 12201)"), true, Ecole::Prestation::Dejeuner,
                                 QDate(2025, 2, 3), QTime(12, 0));
  // MARTIN Léa's forced passage counts: she is not taken.
  EXPECT_EQ(l.Enregistres, QStringList{U("OK : 1003 - DUPONT Chloé")});
  // An ASSERT, because the lines below index the list and must not run on an empty one.
  ASSERT_EQ(l.Refuses.size(), 1);
  EXPECT_TRUE(l.Refuses[0].endsWith(U(" : 12201 - SANS Régime"))) << l.Refuses[0].toStdString();
  // With the ending checked above, this proves that some reason stands before the separator,
  // without fixing its wording.
  EXPECT_FALSE(l.Refuses[0].startsWith(U(" : ")));
  EXPECT_EQ(passagesDe(I::MartinLea), U("3/1/-1/2/12:10"));
  // The new row reads REFUS 0, not forced, TYPE_PASSAGE 1, meal 2, at the 12:00 given to
  // CreerPassages. The old refusal stays beside it unchanged.
  EXPECT_EQ(passagesDe(I::DupontChloe), U("0/0/1/2/12:00 3/0/-1/2/12:10"));  // the new id comes first
  // A refused individual gets no row at all, not even one that carries the refusal.
  EXPECT_EQ(passagesDe(12201), U(""));
  // value(0) gives an empty string when nothing was logged, so a silent run fails the check
  // instead of reading outside the list.
  EXPECT_EQ(ui.progressLog.value(0).contains(U("Veuillez patienter...")), true) << ui.progressLog.join(U("|")).toStdString();
  // The report puts the two counts first, then the recorded lines, then the refusals.
  EXPECT_EQ(TPassagesMultiples::TexteCreation(l),
            (QStringList{U("Nombre de passages enregistrés : 1"),
                         U("Nombre de refus : 1 (Refus affichés après liste des passages)"), l.Enregistres[0],
                         l.Refuses[0]}));
}

TEST_F(PassagesMultiplesTest, ARefusalTheEngineLetsRecordIsRecordedForced) {
  // Everybody this time: MARTIN Léa's second lunch of the day exceeds her
  // regime's one passage.
  const auto l = p.CreerPassages(U("INDIVIDU.id = 1"), false, Ecole::Prestation::Dejeuner, QDate(2025, 2, 3),
                                 QTime(12, 30));
  // On failure the refusals are printed, since the likely cause is that the engine refused her
  // outright instead of letting the passage be forced.
  ASSERT_EQ(l.Enregistres.size(), 1) << l.Refuses.join(U("|")).toStdString();
  // The manual one (TYPE_PASSAGE 1) beside the fixture's.
  QString forcee;
  // The third field is TYPE_PASSAGE: the seeded row shows -1 there, so only the row just written
  // can match 1. The loop's p is a string that hides the fixture's p.
  for (const QString& p : passagesDe(I::MartinLea).split(U(" ")))
    if (p.section(U("/"), 2, 2) == U("1")) forcee = p;
  const int code = forcee.section(U("/"), 0, 0).toInt();
  // If no row matched, forcee is empty and its code reads as 0, so this check also catches a
  // passage that was never written.
  EXPECT_NE(code, 0);
  EXPECT_EQ(forcee.section(U("/"), 1, 2), U("1/1"));  // forced, manual
  // The expected text is built from the code stored in the row, so the line shown and the passage
  // written must give the same reason, whichever it is.
  EXPECT_EQ(l.Enregistres[0], U("OK : 1001 - MARTIN Léa (forcé : ") + TexteCodeRefus(code) + U(")"));
}

TEST_F(PassagesMultiplesTest, WithoutPrestationNothingRunsAndAnEmptyRunSaysNothing) {
  // A prestation of 0 is an error and not an empty selection, so the caller learns that nothing
  // was run.
  EXPECT_THROW(p.CreerPassages(U("INDIVIDU.id = 1"), true, 0, QDate(2025, 2, 3), QTime(12, 0)), Error);
  // MARTIN Léa's seeded forced passage already counts as her lunch, so with the true argument
  // nobody is left to take.
  const auto l = p.CreerPassages(U("INDIVIDU.id = 1"), true, Ecole::Prestation::Dejeuner, QDate(2025, 2, 3),
                                 QTime(12, 0));
  EXPECT_TRUE(l.Enregistres.isEmpty());
  EXPECT_TRUE(l.Refuses.isEmpty());
  // With both lists empty the report has no lines, not even counts of zero.
  EXPECT_TRUE(TPassagesMultiples::TexteCreation(l).isEmpty());
}

// ---------------------------------------------------------------- missing meals

class RepasManquantsTest : public PassagesMultiplesTest {
protected:
  // The procedure answers for a day and a date together, so the caller must pass a pair that
  // agrees, such as 1 with Monday 3 February 2025. It is not limited to the individuals asked for;
  // they are filtered here. Each slot gives one entry such as "4 11:00-14:00", and someone without
  // a slot gives none.
  QStringList plages(int jour, QDate date, const QList<int>& individus) {
    QStringList l;
    TZylClientDataSet ds;
    ds.SetConnection(&sql);
    ds.SetText(U("select INDIVIDU, substring(cast(DEBUT as varchar(30)) from 12 for 5) || '-' ||"
                 " substring(cast(FIN as varchar(30)) from 12 for 5) from R_ACCES_SUSPENSION(1, :J, :D)"
                 " order by INDIVIDU, DEBUT"));
    ds.Params().ParamByName(U("J")).SetAsInteger(jour);
    ds.Params().ParamByName(U("D")).SetAsDate(DateTime::fromQDate(date));
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next())
      if (individus.contains(ds.Fields(0).AsInteger())) l << ds.Fields(0).AsString() + U(" ") + ds.Fields(1).AsString();
    return l;
  }
};

TEST_F(RepasManquantsTest, TheProcedureTakesOffTheSlotsASuspensionCovers) {
  // The cases run in order on one database and their statements pile up. Row 12250, inserted by
  // the fourth case, is deleted by the fifth, and the hours moved to 15:00-16:00 for suspension 2
  // stay moved for the cases after it. Reordering them, or adding one in the middle, can change
  // what the later ones see.
  struct Cas {
    const char* nom;
    std::vector<const char*> semis;
    int jour;
    QDate date;
    QList<int> individus;
    QStringList attendu;
  } cas[] = {
      {"DUBOIS Gabriel suspended all day", {}, 1, QDate(2025, 1, 20), {I::DuboisGabriel}, {}},
      {"after his suspension", {}, 1, QDate(2025, 1, 27), {I::DuboisGabriel}, {U("10 11:00-14:00")}},
      // TERM C's trip 12:00-13:00: DUPONT Nathan loses his lunch slot,
      // unless the suspension is switched off for him.
      {"suspension with hours", {}, 1, QDate(2025, 2, 3), {I::DupontNathan}, {}},
      {"inactive suspension", {"insert into SUSPENSION_INACTIF (ID, INDIVIDU, SUSPENSION) values (12250, 4, 2)"}, 1,
       QDate(2025, 2, 3), {I::DupontNathan}, {U("4 11:00-14:00")}},
      {"suspension of another day", {"delete from SUSPENSION_INACTIF where ID = 12250"}, 1, QDate(2025, 2, 10),
       {I::DupontNathan}, {U("4 11:00-14:00")}},
      // A boarder: her lunch slot from 08:00 to the end of the day (narrowed
      // by her class's whole day) and her dinner (the service's other
      // prestation).
      {"BERNARD Emma's day", {}, 4, QDate(2025, 2, 6), {I::BernardEmma}, {U("5 08:00-23:59"), U("5 18:30-20:00")}},
      {"hours that miss the slot",
       {"update SUSPENSION set HEURE_DEBUT = '1899-12-30 15:00:00', HEURE_FIN = '1899-12-30 16:00:00' where ID = 2"},
       1, QDate(2025, 2, 3), {I::DupontNathan}, {U("4 11:00-14:00")}},
      {"MARTIN Léa on a Wednesday", {}, 3, QDate(2025, 2, 5), {I::MartinLea}, {}},
      {"MARTIN Léa, division and regime", {}, 1, QDate(2025, 2, 3), {I::MartinLea}, {U("1 12:00-13:00")}},
  };
  for (const auto& c : cas) {
    // Names the case in a failure message, as all of them fail on the same line.
    SCOPED_TRACE(c.nom);
    semer(c.semis);
    EXPECT_EQ(plages(c.jour, c.date, c.individus), c.attendu);
  }
}

TEST_F(RepasManquantsTest, TheListLeavesOutWhoAteAndWhoIsSuspended) {
  TZylClientDataSet liste;
  liste.SetConnection(&sql);
  // The selection is an SQL condition that narrows the list to five individuals, of whom two must
  // drop out: one for having eaten, one for being suspended.
  TPassagesMultiples::OuvrirRepasManquants(liste, QDate(2025, 2, 3), 2,
                                           U(" 1 = 1  and INDIVIDU.id in (1, 3, 4, 5, 10)"), U("3,4,8"));
  QStringList noms;
  for (liste.First(); !liste.Eof(); liste.Next())
    noms << liste.FieldByName(U("NOM")).AsString() + U(" ") + liste.FieldByName(U("PRENOM")).AsString() + U(" ") +
                liste.FieldByName(U("REPAS")).AsString();
  // MARTIN Léa has eaten (forced), DUPONT Chloé has only a refusal, DUPONT
  // Nathan's class is away; BERNARD Emma's lunch slot runs from 08:00 to the
  // end of the day (narrowed by her class's whole day) and she has not eaten.
  EXPECT_EQ(noms, (QStringList{U("BERNARD Emma Midi"), U("DUBOIS Gabriel Midi"), U("DUPONT Chloé Midi")}));
  // The order of the columns is part of what is checked, since they are read by position below.
  // Names are compared in capitals, so their case does not matter.
  const QStringList colonnes{U("ETABLISSEMENT"), U("BADGE"), U("NOM"), U("PRENOM"), U("DIVISION"), U("REGIME"),
                             U("STATUT"), U("REPAS"), U("INDIVIDU")};
  ASSERT_EQ(liste.FieldCount(), colonnes.size());
  for (int i = 0; i < colonnes.size(); ++i) EXPECT_EQ(liste.Fields(i).FieldName().toUpper(), colonnes[i]);
  // Without a meal.
  TPassagesMultiples::OuvrirRepasManquants(liste, QDate(2025, 2, 3), 0, U(" 1 = 1 and INDIVIDU.id = 3"), U("2,8"));
  // The same dataset is opened again with another query, and the first row is read straight after
  // opening. A meal of 0 must still give a row, with a label in place of the meal's name.
  EXPECT_EQ(liste.FieldByName(U("REPAS")).AsString(), U("Non défini"));
}

TEST_F(RepasManquantsTest, AddingTestsTheRightsAndSaysWhy) {
  EXPECT_EQ(p.PrestationRepas(2, QDate(2025, 2, 3)), Ecole::Prestation::Dejeuner);
  EXPECT_EQ(p.HeureRepas(Ecole::Prestation::Dejeuner), QTime(12, 30));
  try {
    // No prestation serves meal 1 on that day, so the call must throw; FAIL is reached only if it
    // returns.
    p.PrestationRepas(1, QDate(2025, 2, 3));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Aucune prestation ne correspond au repas"));
  }
  // A second prestation, open every day from 18:00 to 19:00, which is clear of midday until its
  // hours are changed further down.
  semer({"insert into PRESTATION (ID, DESIGNATION, SERVICE) values (12220, 'Self bis', 1)",
         "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
         " SAMEDI, DIMANCHE) values (12220, 1, 12220, 1, 12220, 1, 1, 1, 1, 1, 1, 1)",
         "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (12220, 12220, '1899-12-30 18:00:00',"
         " '1899-12-30 19:00:00')"});
  // Only 12220 was added above, so 12221 has no access hours to take a time from.
  EXPECT_THROW(p.HeureRepas(12221), Error);
  try {
    // Only the absence of an error is checked, not the prestation returned. ADD_FAILURE lets the
    // test go on, where FAIL would end it.
    p.PrestationRepas(4, QDate(2025, 2, 3));
  } catch (const Error& e) {
    ADD_FAILURE() << e.message().toStdString();
  }
  // The slot now runs from 12:00 to 19:00 and covers midday too, so two prestations answer for
  // meal 2 and the choice must be refused, not made at random.
  exec(U("update HEURE_ACCES set HEURE_DEBUT = '1899-12-30 12:00:00' where ID = 12220"));
  try {
    p.PrestationRepas(2, QDate(2025, 2, 3));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Plusieurs prestations correspondent au repas"));
  }
  // Takes the second prestation out of the running again, or AjouterRepas below would meet the
  // same ambiguity.
  exec(U("delete from HEURE_ACCES where ID = 12220"));

  // On a Wednesday MARTIN Léa's regime gives no lunch: listed as not recorded.
  ClientDataSet liste;
  // A list in memory with just the names and the id, which is enough for AjouterRepas to work
  // from.
  liste.FieldDefs().Add(U("NOM"), FieldType::String, 40);
  liste.FieldDefs().Add(U("PRENOM"), FieldType::String, 40);
  liste.FieldDefs().Add(U("individu"), FieldType::Integer);
  liste.CreateDataSet();
  for (const auto& [nom, prenom, id] : {std::tuple{"MARTIN", "Léa", 1}, std::tuple{"DUPONT", "Chloé", 3}}) {
    liste.Append();
    liste.FieldByName(U("NOM")).SetAsString(U(nom));
    liste.FieldByName(U("PRENOM")).SetAsString(U(prenom));
    liste.FieldByName(U("individu")).SetAsInteger(id);
    liste.Post();
  }
  // Counting before and after keeps the check independent of the seeded rows; a rise of exactly
  // one shows that the refusal wrote nothing.
  const int avant = passagesEcrits();
  const auto l = p.AjouterRepas(liste, QDate(2025, 2, 5), 2);
  EXPECT_EQ(l.Enregistres, QStringList{U("DUPONT Chloé : passage enregistré")});
  ASSERT_EQ(l.Refuses.size(), 1);
  EXPECT_EQ(l.Refuses[0], U("MARTIN Léa : ") + TexteCodeRefus(CR_MauvaisJour));
  EXPECT_EQ(passagesEcrits(), avant + 1);
  // Meal 2, manual passage, prestation 1. There is no coalesce here, so a null in one of the
  // columns would fail the comparison.
  EXPECT_EQ(scalar(U("select IDREPAS || '/' || TYPE_PASSAGE || '/' || PRESTATION from PASSAGE where INDIVIDU = 3"
                     " and JOUR = '2025-02-05'")).toString(),
            U("2/1/1"));
  EXPECT_EQ(TPassagesMultiples::TexteAjout(l, true, true),
            (QStringList{U("PASSAGES NON ENREGISTRES : 1"), U("---------------------------------------"),
                         l.Refuses[0], QString(), U("PASSAGES ENREGISTRES : 1"),
                         U("---------------------------------------"), l.Enregistres[0]}));
  // The second argument asks for the recorded passages and the third for the refusals; without the
  // latter the recorded block comes first, with no blank line before it.
  EXPECT_EQ(TPassagesMultiples::TexteAjout(l, true, false).value(0), U("PASSAGES ENREGISTRES : 1"));
}

TEST(PassagesMultiplesTextes, TheSelectionsEndWithTheLongDate) {
  // The first selection already ends with a line break and the second does not, yet the text must
  // have exactly one break after each.
  EXPECT_EQ(TPassagesMultiples::TexteSelections({U("Divisions : 2NDE A\r\n"), U("Régimes : TICKET")}, U("Repas : Midi"),
                                                QDate(2025, 2, 3)),
            U("Sélections\r\nDivisions : 2NDE A\r\nRégimes : TICKET\r\nRepas : Midi\r\nDate lundi 3 février 2025"));
}

}  // namespace
