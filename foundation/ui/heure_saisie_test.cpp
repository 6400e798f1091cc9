/*
 * Checks the typing rules on tables of texts, one for the correction after a keystroke and one for
 * the completion on leaving the edit. A plain test then covers reading a time and writing it back.
 * Blanks in the texts count, since each character stands for a position.
 */
#include "foundation/ui/heure_saisie.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

struct FrappeCase {
  const char* affiche;
  const char* attendu;
  int dernierBlanc;
};

class FrappeHeure : public ::testing::TestWithParam<FrappeCase> {};

TEST_P(FrappeHeure, BlanksImpossibleDigits) {
  const HeureCorrigee r = CorrigerFrappeHeure(QLatin1String(GetParam().affiche));
  EXPECT_EQ(r.texte, QLatin1String(GetParam().attendu));
  EXPECT_EQ(r.dernierBlanc, GetParam().dernierBlanc);
}

// In "35:70" positions 0, 1 and 3 are blanked in turn, so 3 is reported. The final 0 stays, as
// minute units are not checked here.
INSTANTIATE_TEST_SUITE_P(Cases, FrappeHeure,
                         ::testing::Values(FrappeCase{"9 :  ", "  :  ", 0},   // first hour digit 9
                                           FrappeCase{"24:  ", "2 :  ", 1},   // 2 then 4
                                           FrappeCase{"23:  ", "23:  ", -1},  // kept
                                           FrappeCase{" 5:  ", "  :  ", 1},   // units without tens
                                           FrappeCase{"19:6 ", "19:  ", 3},   // minute tens above 5
                                           FrappeCase{"35:70", "  : 0", 3},   // several: the last blanked
                                           FrappeCase{"12:59", "12:59", -1}));

struct NormeCase {
  const char* affiche;
  const char* attendu;
};

class NormeHeure : public ::testing::TestWithParam<NormeCase> {};

TEST_P(NormeHeure, CompletesOnLeaving) {
  EXPECT_EQ(NormaliserHeure(QLatin1String(GetParam().affiche)), QLatin1String(GetParam().attendu));
}

// "9 :15" loses everything: 9 can't be an hour tens, and without hours the minutes are dropped.
// "08:5" is padded to five positions, then its blank becomes 0.
INSTANTIATE_TEST_SUITE_P(Cases, NormeHeure,
                         ::testing::Values(NormeCase{"1 :3 ", "10:30"}, NormeCase{" 7:  ", "07:00"},
                                           NormeCase{"  :45", "  :  "}, NormeCase{"  :  ", "  :  "},
                                           NormeCase{"12:9x", "12:00"}, NormeCase{"9 :15", "  :  "},
                                           NormeCase{"08:5", "08:50"}, NormeCase{"", "  :  "}));

TEST(LireHeure, ReadsOnlyTimesOfDay) {
  EXPECT_EQ(LireHeure(QStringLiteral("10:30")), DateTime::fromTime(10, 30));
  EXPECT_EQ(LireHeure(QStringLiteral("00:00")), DateTime::fromTime(0, 0));
  EXPECT_FALSE(LireHeure(QStringLiteral("  :  ")));
  EXPECT_FALSE(LireHeure(QStringLiteral("24:00")));
  EXPECT_FALSE(LireHeure(QStringLiteral("12:60")));
  // No colon, so the split gives one part instead of two.
  EXPECT_FALSE(LireHeure(QStringLiteral("midi")));
  EXPECT_EQ(TexteHeure(DateTime::fromTime(7, 5)), "07:05");
  EXPECT_EQ(TexteHeure(std::nullopt), "  :  ");
  // A time before day zero is negative and is written as blank.
  EXPECT_EQ(TexteHeure(DateTime::fromDays(-1)), "  :  ");
}
