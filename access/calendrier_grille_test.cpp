// The year grid of the access calendars: its shape, texts and week numbers,
// the day states and the popup items.
#include "access/calendrier_acces.h"
#include "access/calendrier_grille.h"
#include "platform/base/errors.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

DateTime le(int a, int m, int j) { return DateTime::fromDate(a, m, j); }
// Builds the grid from the two calendar bounds, so grille(2024) runs from Monday 19/08/2024 to
// 17/07/2025.
TCalendrierGrille grille(int annee) { return TCalendrierGrille(PremierJourCalendrier(annee), DernierJourCalendrier(annee)); }

// The start moves back to a Monday: 20/08/2023 is a Sunday, hence six days back, and 20/08/2024 a
// Tuesday, hence one. The end stays on 17 July of the following year.
TEST(CalendrierRangeTest, FirstDayIsTheMondayOnOrBeforeTwentiethOfAugust) {
  EXPECT_EQ(PremierJourCalendrier(2018), le(2018, 8, 20));  // a Monday
  EXPECT_EQ(PremierJourCalendrier(2023), le(2023, 8, 14));  // the 20th a Sunday
  EXPECT_EQ(PremierJourCalendrier(2024), le(2024, 8, 19));
  EXPECT_EQ(DernierJourCalendrier(2024), le(2025, 7, 17));
}

// The week count is the number of Sundays before the last day, plus one for the week still open:
// 47 + 1 = 48 for 2024.
TEST(CalendrierGrilleTest, WeeksCoverTheDaysBeforeTheLastOne) {
  // 19/08/2024 to 16/07/2025: 47 Sundays.
  EXPECT_EQ(grille(2024).Semaines(), 48);
  // 14/08/2023 to 16/07/2024 (a Tuesday): 48 Sundays.
  EXPECT_EQ(grille(2023).Semaines(), 49);
  // The last day's own cell: shown in the grid only when it is not a Monday.
  const TCalendrierGrille g = grille(2024);
  // Column 48 starts on Monday 14/07/2025, so Thursday the 17th falls in row 4. JourVersCellule
  // accepts the last day although Texte leaves its cell empty: the printed dates stop one day
  // earlier, on the 16th.
  EXPECT_EQ(g.JourVersCellule(le(2025, 7, 17)), QPoint(48, 4));
  EXPECT_EQ(g.Texte(48, 3), U("16/07"));
  EXPECT_EQ(g.Texte(48, 4), QString());
}

struct CasNumero {
  int annee;
  int colonne;
  int numero;
};
// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// CasNumero. Without it a failing case would be printed as raw bytes.
void PrintTo(const CasNumero& c, std::ostream* os) { *os << c.annee << " colonne " << c.colonne; }

class NumeroSemaineTest : public ::testing::TestWithParam<CasNumero> {};

// Row 0 is checked along with the number, so the header text cannot drift from NumeroSemaine.
TEST_P(NumeroSemaineTest, FollowsIsoWeeksAndStartsAgainAfterTheLast) {
  EXPECT_EQ(grille(GetParam().annee).NumeroSemaine(GetParam().colonne), GetParam().numero);
  EXPECT_EQ(grille(GetParam().annee).Texte(GetParam().colonne, 0), QString::number(GetParam().numero));
}

// In 2024 column 19 starts on 23/12 (week 52) and column 20 on 30/12, which ISO already counts as
// week 1 of 2025. In 2026 column 1 starts on 17/08, and column 20, 19 weeks later, on 28/12.
INSTANTIATE_TEST_SUITE_P(Annees, NumeroSemaineTest,
                         ::testing::Values(CasNumero{2024, 1, 34}, CasNumero{2024, 19, 52}, CasNumero{2024, 20, 1},
                                           CasNumero{2024, 48, 29},
                                           // 2026 has 53 ISO weeks: 28/12/2026 is week 53.
                                           CasNumero{2026, 1, 34}, CasNumero{2026, 20, 53}, CasNumero{2026, 21, 1}));

TEST(CalendrierGrilleTest, TextsNameTheDaysAndTheMonths) {
  LocaleScope francais;
  const TCalendrierGrille g = grille(2024);
  EXPECT_EQ(g.Texte(0, 1), U("lundi"));
  EXPECT_EQ(g.Texte(0, 7), U("dimanche"));
  EXPECT_EQ(g.Texte(1, 1), U("19/08"));
  EXPECT_EQ(g.Texte(1, 7), U("25/08"));
  // Column 3 starts two weeks after 19/08, on Monday 02/09, so row 2 is Tuesday the 3rd.
  EXPECT_EQ(g.Texte(3, 2), U("03/09"));
  // The month of the Monday that follows, under the week that ends before it.
  EXPECT_EQ(g.Texte(1, 8), U("août 24"));
  // Column 2 is followed by Monday 02/09, a new month, and gets a label; column 3 is followed by
  // 09/09, still September, and stays empty. Column 1 is labelled even though 26/08 is in the same
  // month as its own Monday.
  EXPECT_EQ(g.Texte(2, 8), U("sept. 24"));
  EXPECT_EQ(g.Texte(3, 8), QString());
  EXPECT_EQ(g.Texte(15, 8), U("déc. 24"));   // Monday 2 December follows
  EXPECT_EQ(g.Texte(19, 8), QString());      // Monday 30 December: still December
  // The year comes from the following Monday too: column 20 starts on 30/12/2024 but is followed
  // by 06/01/2025.
  EXPECT_EQ(g.Texte(20, 8), U("janv. 25"));
}

TEST(CalendrierGrilleTest, JourVersCelluleRefusesDaysOutsideTheRange) {
  const TCalendrierGrille g = grille(2024);
  EXPECT_EQ(g.JourVersCellule(le(2024, 8, 19)), QPoint(1, 1));
  // 11/11/2024 is 84 days after the first day, so 12 full weeks precede it and it opens column 13.
  EXPECT_EQ(g.JourVersCellule(le(2024, 11, 11)), QPoint(13, 1));
  // The time of day must not push a day into the next cell: Sunday at 18:00 still belongs to row
  // 7.
  EXPECT_EQ(g.JourVersCellule(DateTime::fromDateTime(2024, 8, 25, 18, 0)), QPoint(1, 7));
  try {
    g.JourVersCellule(le(2024, 8, 18));
    // FAIL() records the failure and returns from the test, so a missing exception cannot pass
    // unnoticed.
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Le jour est inferieur au premier jour du calendrier "));
  }
  try {
    // The 17th is the last day accepted, so the 18th is the nearest day that must raise.
    g.JourVersCellule(le(2025, 7, 18));
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Le jour est supérieur au dernier jour du calendrier "));
  }
}

TEST(CalendrierGrilleTest, ClicksToggleAndStatesMapOntoNoAcces) {
  TCalendrierGrille g = grille(2024);
  EXPECT_EQ(g.Etat(5, 3), TCalendrierGrille::NonDefini);
  // Clicks leave the undefined state for good: the first one gives 0, and later ones alternate
  // between 1 and 0.
  g.Basculer(5, 3);
  EXPECT_EQ(g.Etat(5, 3), TCalendrierGrille::PasAcces);
  g.Basculer(5, 3);
  EXPECT_EQ(g.Etat(5, 3), TCalendrierGrille::Acces);
  g.Basculer(5, 3);
  EXPECT_EQ(g.Etat(5, 3), TCalendrierGrille::PasAcces);
  EXPECT_TRUE(g.Modifie());
  // Only the grid's days take a state.
  g.SetEtat(49, 1, TCalendrierGrille::Acces);
  // Column 0 and row 8 hold labels, and column 49 is one past the 48 weeks. Each column stores 8
  // states, indices 0 to 7, so a write to row 8 would run outside its array.
  g.SetEtat(0, 1, TCalendrierGrille::Acces);
  g.SetEtat(3, 8, TCalendrierGrille::Acces);
  EXPECT_EQ(g.Etat(49, 1), TCalendrierGrille::NonDefini);

  // The field says "no access", so the values are reversed: 1 becomes state 0, and 0 becomes state
  // 1. Null stands for 255 in both directions.
  EXPECT_EQ(TCalendrierGrille::EtatDepuisNoAcces(QVariant()), TCalendrierGrille::NonDefini);
  EXPECT_EQ(TCalendrierGrille::EtatDepuisNoAcces(1), TCalendrierGrille::PasAcces);
  EXPECT_EQ(TCalendrierGrille::EtatDepuisNoAcces(0), TCalendrierGrille::Acces);
  // A number other than 1 reads as access, not as undefined.
  EXPECT_EQ(TCalendrierGrille::EtatDepuisNoAcces(2), TCalendrierGrille::Acces);
  EXPECT_TRUE(TCalendrierGrille::NoAccesDepuisEtat(TCalendrierGrille::NonDefini).isNull());
  EXPECT_EQ(TCalendrierGrille::NoAccesDepuisEtat(TCalendrierGrille::PasAcces), QVariant(1));
  EXPECT_EQ(TCalendrierGrille::NoAccesDepuisEtat(TCalendrierGrille::Acces), QVariant(0));
  EXPECT_TRUE(TCalendrierGrille::Inchange(QVariant(), TCalendrierGrille::NonDefini));
  // Although 2 reads as access, the row still needs a write, because the value stored for access
  // is 0.
  EXPECT_FALSE(TCalendrierGrille::Inchange(2, TCalendrierGrille::Acces));
}

// ---------------------------------------------------------------- popups

class PopupTest : public ::testing::Test {
protected:
  // Week 36 (column 3) has access on Monday and Tuesday only.
  PopupTest() : g(grille(2024)) {
    g.SetEtat(3, 1, TCalendrierGrille::Acces);
    g.SetEtat(3, 2, TCalendrierGrille::Acces);
  }
  // Gives the seven states as text from Monday to Sunday, '-' for 255 and the digit otherwise. The
  // week set in the constructor reads "11-----".
  QString semaine(int colonne) const {
    QString s;
    for (int l = 1; l <= 7; ++l) s += g.Etat(colonne, l) == 255 ? QChar('-') : QChar('0' + g.Etat(colonne, l));
    return s;
  }
  // Sets the selection on each call, because Executer clears it, and checks that clearing for
  // every item run through here.
  void executer(TCalendrierGrille::Item item, QPoint selection) {
    g.Selection = selection;
    g.Executer(item);
    EXPECT_EQ(g.Selection, QPoint(-1, -1));
  }
  TCalendrierGrille g;
  // Supplies the replies to the questions in the order of `answers` and keeps what was shown in
  // `shown`. It belongs to the fixture so that it lives through each Executer call.
  RecordingUserInteraction ui;
};

TEST_F(PopupTest, CaptionsNameTheWeekItsParityAndTheWeekday) {
  g.Selection = QPoint(3, 0);
  EXPECT_EQ(g.Legende(TCalendrierGrille::SemaineCopierSurMemeParite),
            U("Semaine : Copier les accès de la semaine 36 sur toutes les semaines paires"));
  EXPECT_EQ(g.Legende(TCalendrierGrille::SemaineUneSurDeux),
            U("Semaine : Copier les accès de la semaine 36, une semaine sur 2"));
  // A selected week title offers the week items and hides the weekday ones; a selected weekday
  // name, in column 0, does the reverse.
  EXPECT_TRUE(g.Visible(TCalendrierGrille::SemaineColler));
  EXPECT_FALSE(g.Visible(TCalendrierGrille::JourTousAcces));
  g.Selection = QPoint(4, 2);
  EXPECT_EQ(g.Legende(TCalendrierGrille::SemaineCopierSurMemeParite),
            U("Semaine : Copier les accès de la semaine 37 sur toutes les semaines impaires"));
  g.Selection = QPoint(0, 3);
  EXPECT_EQ(g.Legende(TCalendrierGrille::JourTousAcces), U("+ Tout acces pour le mercredi"));
  EXPECT_EQ(g.Legende(TCalendrierGrille::JourAucunAcces), U("- Aucun accès pour le mercredi"));
  EXPECT_TRUE(g.Visible(TCalendrierGrille::JourTousAcces));
  EXPECT_FALSE(g.Visible(TCalendrierGrille::SemaineCopier));
  // Captions can be asked for without a week selected: the number is then left blank and the
  // parity word becomes "identiques".
  EXPECT_EQ(g.Legende(TCalendrierGrille::SemaineCopierSurMemeParite),
            U("Semaine : Copier les accès de la semaine  sur toutes les semaines identiques"));
  EXPECT_EQ(g.Legende(TCalendrierGrille::Fermer), U("Fermer"));
  EXPECT_EQ(g.Legende(TCalendrierGrille::CalendrierNonDefini), U("calendrier : tout accés = non défini"));
  EXPECT_EQ(g.Legende(TCalendrierGrille::CalendrierTousAcces), U("+ calendrier : accès tous les jours"));
  EXPECT_EQ(g.Legende(TCalendrierGrille::CalendrierAucunAcces), U("- calendrier : Aucun accès"));
}

struct CasRefus {
  TCalendrierGrille::Item item;
  QPoint selection;
  const char* message;
};
void PrintTo(const CasRefus& c, std::ostream* os) { *os << int(c.item) << " at " << c.selection.x() << "," << c.selection.y(); }

class PopupRefusTest : public PopupTest, public ::testing::WithParamInterface<CasRefus> {};

TEST_P(PopupRefusTest, NeedsItsSelection) {
  const CasRefus& c = GetParam();
  g.Selection = c.selection;
  try {
    g.Executer(c.item);
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
  }
  // A refusal clears the selection as well, changes no state and comes before any question is
  // asked.
  EXPECT_EQ(g.Selection, QPoint(-1, -1));
  EXPECT_EQ(semaine(3), U("11-----"));
  EXPECT_TRUE(ui.shown.isEmpty());
}

const char* kJour = "Sélectionner un jour de la semaine dans la première colonne ";
const char* kTitre = "Veuillez sélectionner le \"titre\" d'une colonne \"numéro de semaine\"";
// Weekday items need a name in column 0. The parity and one-in-two items take any row of a week
// column, while copy to all, copy and paste insist on row 0. That is why (3, 2) is refused for
// SemaineCopierSurToutes.
INSTANTIATE_TEST_SUITE_P(
    Items, PopupRefusTest,
    ::testing::Values(CasRefus{TCalendrierGrille::JourTousAcces, QPoint(-1, -1), kJour},
                      CasRefus{TCalendrierGrille::JourAucunAcces, QPoint(3, 2), kJour},
                      CasRefus{TCalendrierGrille::SemaineCopierSurMemeParite, QPoint(-1, -1),
                               "Veuillez sélectionner une semaine"},
                      CasRefus{TCalendrierGrille::SemaineUneSurDeux, QPoint(0, 2), "Veuillez sélectionner une semaine"},
                      CasRefus{TCalendrierGrille::SemaineCopierSurToutes, QPoint(3, 2), kTitre},
                      CasRefus{TCalendrierGrille::SemaineCopier, QPoint(-1, -1), kTitre},
                      CasRefus{TCalendrierGrille::SemaineColler, QPoint(3, 1), kTitre}));

TEST_F(PopupTest, WeekdayItemsSetThatDayOfEveryWeek) {
  executer(TCalendrierGrille::JourTousAcces, QPoint(0, 6));
  executer(TCalendrierGrille::JourAucunAcces, QPoint(0, 1));
  EXPECT_EQ(semaine(1), U("0----1-"));
  // Week 36 goes from "11-----" to "11---1-" and then to "01---1-": Tuesday keeps its own state
  // because only the chosen weekday is written.
  EXPECT_EQ(semaine(3), U("01---1-"));
  EXPECT_EQ(semaine(48), U("0----1-"));
}

TEST_F(PopupTest, SameParityCopyAsksAndCopiesOntoWeeksOfThatParity) {
  // The same item runs twice, first refused and then accepted, so the first run proves that "non"
  // leaves the grid alone.
  ui.answers = {MsgButton::Non, MsgButton::Oui};
  executer(TCalendrierGrille::SemaineCopierSurMemeParite, QPoint(3, 4));
  EXPECT_EQ(semaine(5), U("-------"));  // "non": nothing
  executer(TCalendrierGrille::SemaineCopierSurMemeParite, QPoint(3, 4));
  EXPECT_EQ(ui.shown.last().text, U("Confirmer la copie des accès de la semaine 36 vers toutes les semaines paires"));
  // Parity follows the week number and not the column: week 34 is in column 1 and week 52 in
  // column 19, both odd columns, yet both are even weeks.
  EXPECT_EQ(semaine(1), U("11-----"));   // week 34
  EXPECT_EQ(semaine(2), U("-------"));   // 35
  EXPECT_EQ(semaine(19), U("11-----"));  // 52
  EXPECT_EQ(semaine(20), U("-------"));  // 1: odd, right after 52
  EXPECT_EQ(semaine(21), U("11-----"));  // 2
}

TEST_F(PopupTest, OneWeekInTwoGoesBothWays) {
  ui.answers = {MsgButton::Oui};
  executer(TCalendrierGrille::SemaineUneSurDeux, QPoint(3, 0));
  EXPECT_EQ(ui.shown.last().text, U("Confirmer la copie des accès de la semaine 36 une semaine sur 2 "));
  // These columns lie an even distance from column 3, and column 1 shows that the copy also goes
  // backwards. The columns in between must stay undefined.
  for (int c : {1, 5, 7, 47}) EXPECT_EQ(semaine(c), U("11-----")) << c;
  for (int c : {2, 4, 6, 48}) EXPECT_EQ(semaine(c), U("-------")) << c;
}

TEST_F(PopupTest, WeekCopyAndPaste) {
  // A paste before any copy gives "no access".
  executer(TCalendrierGrille::SemaineColler, QPoint(10, 0));
  // The week buffer starts filled with zeros, and 0 is PasAcces, not NonDefini.
  EXPECT_EQ(semaine(10), U("0000000"));
  executer(TCalendrierGrille::SemaineCopier, QPoint(3, 0));
  executer(TCalendrierGrille::SemaineColler, QPoint(11, 0));
  EXPECT_EQ(semaine(11), U("11-----"));
  EXPECT_EQ(semaine(12), U("-------"));
  executer(TCalendrierGrille::SemaineCopierSurToutes, QPoint(11, 0));
  EXPECT_EQ(semaine(48), U("11-----"));
  // Column 10 held "0000000", so the copy carries undefined days over defined ones instead of
  // skipping them.
  EXPECT_EQ(semaine(10), U("11-----"));
  EXPECT_TRUE(ui.shown.isEmpty());  // no confirmation for these
}

TEST_F(PopupTest, CalendarItems) {
  // The calendar buffer also starts at zero, so this paste turns every day of the shown weeks into
  // "no access".
  executer(TCalendrierGrille::CalendrierColler, QPoint(-1, -1));
  EXPECT_EQ(semaine(3), U("0000000"));
  EXPECT_EQ(semaine(48), U("0000000"));
  EXPECT_EQ(g.Etat(49, 1), TCalendrierGrille::NonDefini);  // past the last week: left alone
  executer(TCalendrierGrille::CalendrierTousAcces, QPoint(2, 2));
  EXPECT_EQ(semaine(20), U("1111111"));
  // One differing Sunday makes the copy recognisable. The grid is then reset before the paste, so
  // "1111110" can only come from the buffer.
  g.SetEtat(7, 7, TCalendrierGrille::PasAcces);
  executer(TCalendrierGrille::CalendrierCopier, QPoint(-1, -1));
  executer(TCalendrierGrille::CalendrierNonDefini, QPoint(-1, -1));
  EXPECT_EQ(semaine(7), U("-------"));
  executer(TCalendrierGrille::CalendrierColler, QPoint(-1, -1));
  EXPECT_EQ(semaine(7), U("1111110"));
  executer(TCalendrierGrille::CalendrierAucunAcces, QPoint(-1, -1));
  EXPECT_EQ(semaine(7), U("0000000"));
  // Closing has no visible effect on the states, but the helper checks that it still clears the
  // selection.
  executer(TCalendrierGrille::Fermer, QPoint(4, 4));
}

}  // namespace
