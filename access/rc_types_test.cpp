// The meal names, the time range and the week-day mask.
#include "access/rc_types.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

// The kinds just outside 1 to 4 are the edges that matter, hence 0, 5 and -1 beside the four
// names.
TEST(LibelleRepasTest, NamesTheFourMealsAndNothingElse) {
  const std::pair<int, const char*> cas[] = {{0, "Autre repas"}, {1, "Matin"}, {2, "Midi"}, {3, "Aprés midi"},
                                             {4, "Soir"},        {5, "Autre repas"}, {7, "Autre repas"},
                                             {-1, "Autre repas"}};
  for (const auto& [repas, nom] : cas) EXPECT_EQ(GetLibelleRepas(repas), QString::fromUtf8(nom)) << repas;
}

TEST(HeuresRangeTest, KeepsFiveCharactersThroughTheVirtualOperations) {
  tHeuresRange concret;
  // Calls go through the base reference, so the virtual versions are the ones exercised.
  tHeuresRangeCustom& range = concret;
  range.SetDebut(QStringLiteral("11:30:45"));
  range.SetFin(QStringLiteral("14:00"));
  EXPECT_EQ(range.GetDebut(), QStringLiteral("11:30"));
  EXPECT_EQ(range.GetFin(), QStringLiteral("14:00"));
  // A text shorter than five characters is kept as typed: "9:5" is neither padded nor refused.
  range.SetFin(QStringLiteral("9:5"));
  EXPECT_EQ(range.GetFin(), QStringLiteral("9:5"));
  range.Clear();
  EXPECT_TRUE(range.GetDebut().isEmpty());
  EXPECT_TRUE(range.GetFin().isEmpty());
}

// Covers both directions of the mask, with lengths one below and one above seven giving an empty
// mask.
TEST(JoursSemaineTest, TextOfSevenCharactersMondayFirst) {
  const struct {
    const char* texte;
    TJoursSemaine jours;
  } cas[] = {
      {"1010100", {true, false, true, false, true, false, false}},
      {"101010", {}},             // six characters: no day at all
      {"10101001", {}},           // eight
      {"", {}},
      {"1x1 1A1", {true, false, true, false, true, false, true}},  // only "1" sets a day
      {"0000001", {false, false, false, false, false, false, true}},
  };
  // The texte of the failing row is printed, since the loop gives no other clue to it.
  for (const auto& c : cas) EXPECT_EQ(StrToJoursSemaine(QString::fromUtf8(c.texte)), c.jours) << c.texte;
  EXPECT_EQ(JoursSemaineToStr({true, false, true, false, true, false, false}), QStringLiteral("1010100"));
  EXPECT_EQ(JoursSemaineToStr({}), QStringLiteral("0000000"));
  // A mask that is not symmetric, so a reversed day order in one direction would show.
  EXPECT_EQ(JoursSemaineToStr(StrToJoursSemaine(QStringLiteral("0110011"))), QStringLiteral("0110011"));
}
