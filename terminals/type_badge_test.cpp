/*
 * Checks the four known values and both sides of the range: 4 is the first number past the list,
 * -1 the last before it.
 */
#include "terminals/type_badge.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

TEST(TypeBadge, EachStoredNumberHasItsNameAndOthersShowTheNumber) {
  EXPECT_EQ(NomTypeBadge(BadgeClient), "BadgeClient");
  EXPECT_EQ(NomTypeBadge(1), "BadgeJetable");
  EXPECT_EQ(NomTypeBadge(2), "BadgeTechnique");
  EXPECT_EQ(NomTypeBadge(BadgeInconnu), "BadgeInconnu");
  EXPECT_EQ(NomTypeBadge(4), "4");
  EXPECT_EQ(NomTypeBadge(7), "7");
  EXPECT_EQ(NomTypeBadge(-1), "-1");
}
