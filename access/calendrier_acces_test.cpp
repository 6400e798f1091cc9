// The access calendars' data module on a copy of the school: the calendar
// year, loading and saving a grid, the year change and the copies.
#include "access/calendrier_acces.h"
#include "access/calendrier_grille.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/parameters.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

DateTime le(int a, int m, int j) { return DateTime::fromDate(a, m, j); }
namespace Cal = Ecole::Calendriers;
constexpr int SansCalendrier = Ecole::Individu::GirardLina;

// Reads the tables through plain SQL rather than through the module under test, so an expectation
// fails when the module writes wrong rows, even if the module would read its own rows back
// consistently.
class CalendrierAccesTest : public EcoleConnecteeTest {
protected:
  int lignes(int individu) {
    return scalar(U("select count(*) from CALENDRIER_ACCES where INDIVIDU = ?"), {individu}).toInt();
  }
  // Four answers are possible: 0 for access, 1 for no access, a null for a stored day that is not
  // defined, and an invalid QVariant when the day has no row. isNull() is true for the last two,
  // so a test that must tell them apart also counts rows or calls isValid().
  QVariant noacces(int individu, DateTime jour) {
    return scalar(U("select NOACCES from CALENDRIER_ACCES where INDIVIDU = ? and JOUR = ?"),
                  {individu, jour.toQDateTime()});
  }
  QString annee() {
    return scalar(U("select CONTENT from PARAMETERS where \"SECTION\" = 'calendrier' and NAME = 'annee'")).toString();
  }
  // Counts the rows edited from now on.
  void compterModifications() {
    // The trigger fires once for each updated row and not for inserts. Call this before the save
    // being measured, since earlier updates leave no trace in the generator.
    exec(U("create generator G_MODIFS"));
    exec(U("create trigger T_MODIFS for CALENDRIER_ACCES after update as declare variable n bigint; begin "
           "  n = gen_id(G_MODIFS, 1); end"));
  }
  // A step of 0 reads the generator without advancing it, so asking twice gives the same count.
  int modifications() { return scalar(U("select gen_id(G_MODIFS, 0) from rdb$database")).toInt(); }
};

// ---------------------------------------------------------------- the year

struct CasAnnee {
  // One start situation of PARAMETERS and the clock, with the year the module must answer and the
  // text it must leave stored. The two differ when a stored year is corrected in memory only.
  const char* nom;
  const char* stockee;  // nullptr: no row
  DateTime aujourdhui;
  int annee;
  const char* apres;    // what PARAMETERS holds afterwards
};
// Found by GoogleTest through the argument's type, so a failure shows the case's name instead of
// the raw bytes of the struct.
void PrintTo(const CasAnnee& c, std::ostream* os) { *os << c.nom; }

class AnneeCalendrierTest : public CalendrierAccesTest, public ::testing::WithParamInterface<CasAnnee> {};

TEST_P(AnneeCalendrierTest, ReadOnceFromParameters) {
  const CasAnnee& c = GetParam();
  // Set before the module exists, because the year is worked out from today's date when nothing
  // usable is stored.
  ClockScope horloge(c.aujourdhui);
  // Removes the fixture's own row first, so that a case with a null stockee really starts without
  // one.
  exec(U("delete from PARAMETERS where \"SECTION\" = 'calendrier'"));
  if (c.stockee)
    exec(U("insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, CONTENT) values ('calendrier', 'annee', '<GLOBAL>', ?)"),
         {U(c.stockee)});
  TDataModCalendrierAcces dm;
  EXPECT_EQ(dm.GetAnnee(), c.annee);
  EXPECT_EQ(annee(), U(c.apres));
  EXPECT_EQ(dm.PremierJour(), PremierJourCalendrier(c.annee));
  // The range ends on 17 July of the following calendar year: year 2012 ends on 17 July 2013.
  EXPECT_EQ(dm.DernierJour(), le(c.annee + 1, 7, 17));
}

// A stored 2008 is raised to 2009 for use, yet the row keeps 2008. A missing or non-numeric row is
// replaced by the year deduced from the date: 15 March 2025 still belongs to 2024, 15 September
// 2025 to 2025. September 2005 would give 2005, which the lower limit turns into 2009.
INSTANTIATE_TEST_SUITE_P(
    Cas, AnneeCalendrierTest,
    ::testing::Values(CasAnnee{"stored", "2012", le(2025, 3, 15), 2012, "2012"},
                      CasAnnee{"before2009", "2008", le(2025, 3, 15), 2009, "2008"},
                      CasAnnee{"missingInMarch", nullptr, le(2025, 3, 15), 2024, "2024"},
                      CasAnnee{"notANumberInSeptember", "abc", le(2025, 9, 15), 2025, "2025"},
                      CasAnnee{"neverBefore2009", nullptr, le(2005, 9, 1), 2009, "2009"}));

TEST_F(CalendrierAccesTest, YearIsCachedAndSetAnneeKeepsTheRange) {
  TDataModCalendrierAcces dm;
  EXPECT_EQ(dm.GetAnnee(), Cal::Annee);
  // Changes the row behind the module's back; the next call must still answer from memory.
  exec(U("update PARAMETERS set CONTENT = '2030' where \"SECTION\" = 'calendrier'"));
  EXPECT_EQ(dm.GetAnnee(), Cal::Annee);
  // Zero asks for the year after the cached one: 2024 becomes 2025, not 2031 as it would if the
  // 2030 just stored were read again. The first and last day stay those of 2024 in this module.
  dm.SetAnnee(0);
  EXPECT_EQ(dm.GetAnnee(), Cal::Annee + 1);
  EXPECT_EQ(annee(), U("2025"));
  EXPECT_EQ(dm.PremierJour(), le(2024, 8, 19));
  EXPECT_EQ(dm.DernierJour(), le(2025, 7, 17));
}

TEST_F(CalendrierAccesTest, AnUnreadableTableGivesNoStartRows) {
  // Dropped before the module is built, so its construction meets the missing table. It must not
  // throw: the dataset stays closed and the year, which comes from PARAMETERS, is still available.
  exec(U("drop table CALENDRIER_ACCES"));
  TDataModCalendrierAcces dm;
  EXPECT_FALSE(dm.CDS.Active());
  EXPECT_EQ(dm.GetAnnee(), Cal::Annee);
}

// ---------------------------------------------------------------- load and save

TEST_F(CalendrierAccesTest, LoadsTheStoredDaysIntoTheirCells) {
  TDataModCalendrierAcces dm;
  TCalendrierGrille g(dm.PremierJour(), dm.DernierJour());
  dm.ChargerIndividu(Cal::Complet);
  EXPECT_EQ(dm.NomIndividu(), U("GARCIA Inès"));
  EXPECT_EQ(dm.CDS.RecordCount(), Cal::JoursAnnee);
  g.Charger(dm.CDS);
  // Column 1 is the week of Monday 19 August 2024 and rows 1 to 7 are Monday to Sunday. The three
  // cells are thus a Monday with access, a Wednesday without, and a Saturday that is not defined.
  EXPECT_EQ(g.Etat(1, 1), TCalendrierGrille::Acces);
  EXPECT_EQ(g.Etat(1, 3), TCalendrierGrille::PasAcces);
  EXPECT_EQ(g.Etat(1, 6), TCalendrierGrille::NonDefini);
  // Filling the grid from the dataset must not count as an edit, otherwise merely showing an
  // individual would make his calendar look changed.
  EXPECT_FALSE(g.Modifie());
}

TEST_F(CalendrierAccesTest, AMissingDayShiftsNothingAndTheSaveWritesIt) {
  TDataModCalendrierAcces dm;
  TCalendrierGrille g(dm.PremierJour(), dm.DernierJour());
  dm.ChargerIndividu(Cal::AvecTrou);
  g.Charger(dm.CDS);
  // Monday 11 November 2024 is the day without a row. It lies 84 days after the first Monday,
  // hence in column 13.
  const QPoint lundi = g.JourVersCellule(le(2024, 11, 11));
  EXPECT_EQ(g.Etat(lundi.x(), 1), TCalendrierGrille::NonDefini);
  // Rows are placed by their date, not by their rank. Placed by rank, Tuesday's row would slide
  // into Monday's empty cell and shift the rest of the year by one day.
  for (int l = 2; l <= 5; ++l) EXPECT_EQ(g.Etat(lundi.x(), l), TCalendrierGrille::Acces) << l;
  EXPECT_EQ(g.Etat(lundi.x(), 6), TCalendrierGrille::NonDefini);
  // One toggle takes a cell from not defined to no access, so the save has to insert a row holding
  // 1 for that Monday, while Tuesday keeps its 0.
  g.Basculer(lundi.x(), 1);
  dm.Enregistrer(Cal::AvecTrou, g);
  EXPECT_EQ(lignes(Cal::AvecTrou), Cal::JoursAnnee);
  EXPECT_EQ(noacces(Cal::AvecTrou, le(2024, 11, 11)), QVariant(1));
  EXPECT_EQ(noacces(Cal::AvecTrou, le(2024, 11, 12)), QVariant(0));
}

TEST_F(CalendrierAccesTest, NoRowShowsGreyAndTheSaveWritesEveryDay) {
  TDataModCalendrierAcces dm;
  TCalendrierGrille g(dm.PremierJour(), dm.DernierJour());
  dm.ChargerIndividu(SansCalendrier);
  g.Charger(dm.CDS);
  for (int c = 1; c <= g.Semaines(); ++c)
    for (int l = 1; l <= 7; ++l) ASSERT_EQ(g.Etat(c, l), TCalendrierGrille::NonDefini);
  // Column 2, row 3 is the Wednesday of the second week, 28 August 2024. It is the single day with
  // a value; the others are still written, with a null.
  g.Basculer(2, 3);
  dm.Enregistrer(SansCalendrier, g);
  EXPECT_EQ(lignes(SansCalendrier), Cal::JoursAnnee);
  EXPECT_EQ(scalar(U("select count(*) from CALENDRIER_ACCES where INDIVIDU = ? and NOACCES is null"), {SansCalendrier})
                .toInt(),
            Cal::JoursAnnee - 1);
  EXPECT_EQ(noacces(SansCalendrier, le(2024, 8, 28)), QVariant(1));
  EXPECT_TRUE(noacces(SansCalendrier, le(2025, 7, 17)).isNull());
  // 17 July 2025 is a Thursday, so the last week of the grid has cells beyond the range. Those
  // must not become rows.
  EXPECT_EQ(scalar(U("select count(*) from CALENDRIER_ACCES where INDIVIDU = ? and JOUR > '2025-07-17'"),
                   {SansCalendrier}).toInt(),
            0);
}

TEST_F(CalendrierAccesTest, OnlyTheChangedRowsAreEdited) {
  compterModifications();
  TDataModCalendrierAcces dm;
  TCalendrierGrille g(dm.PremierJour(), dm.DernierJour());
  dm.ChargerIndividu(Cal::Complet);
  g.Charger(dm.CDS);
  dm.Enregistrer(Cal::Complet, g);
  // Saving an untouched grid updates nothing, so the count that follows belongs to the two toggles
  // alone.
  EXPECT_EQ(modifications(), 0);
  g.Basculer(4, 3);  // a Wednesday: no access -> access
  g.Basculer(4, 6);  // a Saturday: not defined -> no access
  dm.Enregistrer(Cal::Complet, g);
  EXPECT_EQ(modifications(), 2);
  EXPECT_EQ(noacces(Cal::Complet, g.JourDeCellule(4, 3)), QVariant(0));
  EXPECT_EQ(noacces(Cal::Complet, g.JourDeCellule(4, 6)), QVariant(1));
  EXPECT_EQ(lignes(Cal::Complet), Cal::JoursAnnee);
}

TEST_F(CalendrierAccesTest, ARefusedDayInAFirstSaveLeavesHimNoCalendar) {
  exec(U("create exception E_JOUR 'jour refusé'"));
  // Only updates are refused, so the error expected below also shows that a first save inserts the
  // days and then updates them. Both steps must be undone together, or the inserted rows would
  // remain.
  exec(U("create trigger T_REFUS for CALENDRIER_ACCES before update as begin "
         "  if (new.JOUR = '2024-12-25') then exception E_JOUR; end"));
  TDataModCalendrierAcces dm;
  TCalendrierGrille g(dm.PremierJour(), dm.DernierJour());
  dm.ChargerIndividu(SansCalendrier);
  g.Charger(dm.CDS);
  // Gives 25 December 2024 a value to store, which makes the save reach the refused day.
  g.Executer(TCalendrierGrille::CalendrierTousAcces);
  EXPECT_THROW(dm.Enregistrer(SansCalendrier, g), Error);
  // Not a year of "no access" (refusal 55): nothing at all.
  EXPECT_EQ(lignes(SansCalendrier), 0);
}

// ---------------------------------------------------------------- year change

class ChangerAnneeTest : public CalendrierAccesTest {
protected:
  // Moves the stored year to 2025 before a test builds its module, since the module keeps the
  // first year it reads. The 20 days of Cal::Complet alternate 0 and 1 from 25 August; those of
  // Cal::AvecTrou all hold 1.
  void SetUp() override {
    CalendrierAccesTest::SetUp();
    // 2025: first day Monday 18 August 2025. Inès from 25 August (a Monday,
    // within the first week), Alice from 1 September (too late to copy).
    exec(U("update PARAMETERS set CONTENT = '2025' where \"SECTION\" = 'calendrier'"));
    for (int i = 0; i < 20; ++i) {
      exec(U("insert into CALENDRIER_ACCES (INDIVIDU, JOUR, NOACCES) values (?, ?, ?)"),
           {Cal::Complet, le(2025, 8, 25).addDays(i).toQDateTime(), i % 2});
      exec(U("insert into CALENDRIER_ACCES (INDIVIDU, JOUR, NOACCES) values (?, ?, 1)"),
           {Cal::AvecTrou, le(2025, 9, 1).addDays(i).toQDateTime()});
    }
  }
  // Both bounds are included, and they come from the year passed in, not from the module, whose
  // own range may still be that of the year before the change.
  int lignesDe(int individu, int annee) {
    return scalar(U("select count(*) from CALENDRIER_ACCES where INDIVIDU = ? and JOUR >= ? and JOUR <= ?"),
                  {individu, PremierJourCalendrier(annee).toQDateTime(), DernierJourCalendrier(annee).toQDateTime()})
        .toInt();
  }
};

TEST_F(ChangerAnneeTest, SameYearOr2008IsRefusedAndNothingCopied) {
  TDataModCalendrierAcces dm;
  // The delete flag is set in the calls below, so an unchanged total shows that the year is
  // checked before any row is copied or removed.
  const int avant = scalar(U("select count(*) from CALENDRIER_ACCES")).toInt();
  for (const auto& [annee, message] : {std::pair{2025, "L'année est la même que l'année courante"},
                                       std::pair{2008, "L'année ne peut être inférieur à 2009"}}) {
    try {
      dm.ChangerAnnee(true, true, nullptr, nullptr, annee);
      // Records the failure without leaving the test, so the second year is still tried when the
      // first one is wrongly accepted.
      ADD_FAILURE() << "no exception for " << annee;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U(message));
    }
  }
  EXPECT_EQ(scalar(U("select count(*) from CALENDRIER_ACCES")).toInt(), avant);
  EXPECT_EQ(annee(), U("2025"));
}

TEST_F(ChangerAnneeTest, CopiesOntoTheSameWeekdaysAndSkipsWhomItCannotCopy) {
  TDataModCalendrierAcces dm;
  QList<int> positions;
  // Year 0 stands for the next one, here 2026. The progress call comes once for each individual
  // with days in the current range, including one whose calendar is then skipped.
  dm.ChangerAnnee(true, false,
                  [&](QObject*, int minimum, int maximum, bool&, int position) {
                    EXPECT_EQ(minimum, 0);
                    EXPECT_EQ(maximum, 3);  // BLANC Hugo's single day too
                    positions << position;
                  },
                  nullptr, 0);
  EXPECT_EQ(positions, (QList<int>{1, 2, 3}));
  // Monday 25 August 2025 -> Monday 24 August 2026, each day in turn.
  EXPECT_EQ(noacces(Cal::Complet, le(2026, 8, 24)), QVariant(0));
  // The copy moves days by 364, which is 52 whole weeks and so keeps the weekday: 26 August 2025,
  // the second day inserted, lands on 25 August 2026 with its 1.
  EXPECT_EQ(noacces(Cal::Complet, le(2026, 8, 25)), QVariant(1));
  EXPECT_EQ(lignesDe(Cal::Complet, 2026), 20);
  EXPECT_EQ(lignesDe(Cal::AvecTrou, 2026), 0);
  EXPECT_EQ(lignesDe(Cal::AvecTrou, 2025), 20);
  EXPECT_EQ(annee(), U("2026"));
  // Called alone, the individual without a first week hears why.
  EXPECT_THROW(dm.CopierVersAnnee(Cal::AvecTrou, 2027), Error);
}

TEST_F(ChangerAnneeTest, CopyEditsTheTargetYearsExistingRows) {
  // A target day that already exists with a null. The copy must update it to 1, the value of 26
  // August 2025; a total of 20 rows shows that no second row was added for that date.
  exec(U("insert into CALENDRIER_ACCES (INDIVIDU, JOUR, NOACCES) values (?, '2026-08-25', null)"), {Cal::Complet});
  TDataModCalendrierAcces dm;
  dm.CopierAnneeSuivante(Cal::Complet);
  EXPECT_EQ(noacces(Cal::Complet, le(2026, 8, 25)), QVariant(1));
  EXPECT_EQ(lignesDe(Cal::Complet, 2026), 20);
}

TEST_F(ChangerAnneeTest, StopKeepsTheYearAndTheRange) {
  TDataModCalendrierAcces dm;
  try {
    // Stops at the first progress call, with the delete flag set, so the rows still counted in
    // 2025 show that deletion waits for the copying to end.
    dm.ChangerAnnee(true, true, [](QObject*, int, int, bool& stop, int) { stop = true; }, nullptr, 2026);
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Traitement arrêté"));
  }
  EXPECT_EQ(annee(), U("2025"));
  EXPECT_EQ(dm.GetAnnee(), 2025);
  EXPECT_EQ(lignesDe(Cal::Complet, 2025), 20);
}

TEST_F(ChangerAnneeTest, ACalendarTheDatabaseRefusesStopsTheChangeBeforeAnythingIsDeleted) {
  // A full disk or any refusal of the database stands as a refused insert.
  exec(U("create exception E_TEST_REFUS 'refusé par le test'"));
  // The number is written into the text because a trigger's definition takes no bound parameters.
  // Only the inserts for Cal::Complet fail.
  exec(U("create trigger T_TEST_REFUS for CALENDRIER_ACCES before insert as begin if (new.INDIVIDU = %1) then "
         "exception E_TEST_REFUS; end")
           .arg(Cal::Complet));
  TDataModCalendrierAcces dm;
  try {
    dm.ChangerAnnee(true, true, nullptr, nullptr, 2026);
    FAIL() << "no exception";
  } catch (const Error& e) {
    // Unlike an individual who has no first week, a refusal by the database ends the whole change.
    // The message must name the individual, carry the database's own reason and say what was left
    // unchanged.
    EXPECT_TRUE(e.message().startsWith(U("Le calendrier de l'individu %1 n'a pas été copié : ").arg(Cal::Complet)))
        << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(U("refusé par le test"))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(U("l'année reste 2025 et aucun calendrier n'a été supprimé.")))
        << e.message().toStdString();
  }
  EXPECT_EQ(annee(), U("2025"));
  EXPECT_EQ(lignesDe(Cal::Complet, 2025), 20);
  EXPECT_EQ(lignesDe(Cal::AvecTrou, 2025), 20);
  EXPECT_EQ(lignesDe(Cal::Complet, 2026), 0);
}

TEST_F(ChangerAnneeTest, TheDeleteFlagRemovesOnlyTheCurrentRange) {
  TDataModCalendrierAcces dm;
  dm.ChangerAnnee(true, true, nullptr, nullptr, 2026);
  // Rows are removed by date range, so those of Cal::AvecTrou go as well although the copy passes
  // over him.
  EXPECT_EQ(lignesDe(Cal::Complet, 2025), 0);
  EXPECT_EQ(lignesDe(Cal::AvecTrou, 2025), 0);
  EXPECT_EQ(lignesDe(Cal::Complet, 2026), 20);
  // The fixture's 2024 calendars are outside the range deleted.
  EXPECT_EQ(lignesDe(Cal::Complet, 2024), Cal::JoursAnnee);
  EXPECT_EQ(annee(), U("2026"));
}

// ---------------------------------------------------------------- copy onto individuals

TEST_F(CalendrierAccesTest, CopyOntoEveryIndividualAsksFirst) {
  RecordingUserInteraction ui;
  ui.answers = {MsgButton::Non};
  TDataModCalendrierAcces dm;
  try {
    // An empty condition selects everyone, which brings up this extra question before anything
    // else. Answering no ends in an exception, not in a quiet return.
    dm.CopierVersSelection(Cal::Complet, QString(), QString());
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Traitement arrêter"));
  }
  EXPECT_EQ(ui.shown.first().text,
            U("!!!! ATTENTION !!!!! vous avez sélectionner tous les individus, voulez vous continuer ?"));
  EXPECT_EQ(lignes(SansCalendrier), 0);
}

TEST_F(CalendrierAccesTest, CopyOntoASelectionReplacesEveryYearOfTheTargets) {
  exec(U("insert into CALENDRIER_ACCES (INDIVIDU, JOUR, NOACCES) values (?, '2019-09-02', 1)"), {Cal::AvecTrou});
  RecordingUserInteraction ui;
  // One answer is used by each of the two calls below: the first declines, the second confirms.
  // The condition is not empty, so the question about all individuals does not take one.
  ui.answers = {MsgButton::Non, MsgButton::Oui};
  TDataModCalendrierAcces dm;
  // Begins with " and " because it is added to an existing where clause. Three individuals are
  // selected but the confirmation counts two: the source is not copied onto itself.
  const QString condition = U(" and INDIVIDU.ID in (16, 18, 20)");
  dm.CopierVersSelection(Cal::Complet, QString(), condition);
  EXPECT_EQ(ui.lastText(), U("Traitement arrêté"));
  EXPECT_EQ(ui.shown.last().timeoutMs, 650);
  EXPECT_EQ(lignes(SansCalendrier), 0);

  dm.CopierVersSelection(Cal::Complet, U("left join DIVISION on DIVISION.ID = INDIVIDU.DIVISION"), condition);
  EXPECT_TRUE(ui.texts().contains(U("Confirmer la copie du calendrier vers les individus sélectionnés (2 individus)")));
  EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
  for (int cible : {Cal::AvecTrou, SansCalendrier}) {
    EXPECT_EQ(lignes(cible), Cal::JoursAnnee) << cible;
    EXPECT_EQ(noacces(cible, le(2024, 11, 13)), QVariant(1)) << cible;  // Inès's Wednesdays
  }
  // Invalid means that the row is gone, not merely null: the target loses his 2019 day too,
  // although it lies outside the year being copied.
  EXPECT_FALSE(noacces(Cal::AvecTrou, le(2019, 9, 2)).isValid());
  EXPECT_EQ(lignes(Cal::Complet), Cal::JoursAnnee);
}

TEST_F(CalendrierAccesTest, CancellingTheCopyStopsAfterTheTargetInProgress) {
  RecordingUserInteraction ui;
  ui.answers = {MsgButton::Oui};
  ui.cancelRequested = true;
  TDataModCalendrierAcces dm;
  dm.CopierVersSelection(Cal::Complet, QString(), U(" and INDIVIDU.ID in (18, 20)"));
  EXPECT_EQ(ui.texts().mid(ui.texts().size() - 2), (QStringList{U("Traitement annuler"), U("Traitement terminé")}));
  // Cal::AvecTrou starts one day short and the other target has no row. The sum is a full year
  // only if the first was completed and the second never begun; no copy at all would give one
  // less.
  EXPECT_EQ(lignes(Cal::AvecTrou) + lignes(SansCalendrier), Cal::JoursAnnee);
  // Each progress display opened must have been closed, on the cancelled path too.
  EXPECT_EQ(ui.progressDepth, 0);
}

TEST_F(CalendrierAccesTest, AFailingCopyLeavesTheTargetIntact) {
  exec(U("create exception E_JOUR 'jour refusé'"));
  // Fails on 3 March 2025, in the middle of the year, when part of the target's days may already
  // have been replaced.
  exec(U("create trigger T_REFUS for CALENDRIER_ACCES before insert as begin "
         "  if (new.INDIVIDU = 18 and new.JOUR = '2025-03-03') then exception E_JOUR; end"));
  TDataModCalendrierAcces dm;
  // CopierCalendrierVers takes only the target, so the source has to be loaded first.
  dm.ChargerIndividu(Cal::Complet);
  EXPECT_THROW(dm.CopierCalendrierVers(Cal::AvecTrou), Error);
  EXPECT_EQ(lignes(Cal::AvecTrou), Cal::JoursAnnee - 1);
  // The source holds 1 on this Wednesday. Finding 0 shows that the target has his own days back,
  // not a part of the copied ones.
  EXPECT_EQ(noacces(Cal::AvecTrou, le(2024, 11, 13)), QVariant(0));
}

}  // namespace
