/*
 * Pins how a string list pairs each string with an optional integer, and which misuses raise an
 * error.
 */
#include "foundation/common/zyl_string_list.h"
#include "platform/base/errors.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
TEST(ZylStringList, AddWithIntegerNeedsOwnedObjects) {
  TZylStringList list(false);
  list.Add(U("a"));
  try {
    list.Add(U("b"), 2);
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("La méthode add(s1,v2) ne peut être appelée que si TZylStringList.FOwnObject=true"));
  }
  // The refused call leaves nothing behind: "b" is not kept without its integer.
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.strings(), QStringList{U("a")});
}

TEST(ZylStringList, KeepsIntegersBesideStrings) {
  TZylStringList list(true);
  EXPECT_EQ(list.Add(U("Cantine"), 10), 0);
  EXPECT_EQ(list.Add(U("Sans id")), 1);
  EXPECT_EQ(list.Add(U("Garderie"), 20), 2);
  EXPECT_EQ(list.GetEntier(2), 20);
  try {
    list.GetEntier(1);
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Pas d'entier dans le second membre de la liste"));
  }
  EXPECT_THROW(list.GetEntier(7), Error);
  // Deleting entry 0 moves the later ones down with their integers: "Garderie" goes from index 2
  // to 1 and still answers 20.
  list.Delete(0);
  EXPECT_EQ(list[1], U("Garderie"));
  EXPECT_EQ(list.GetEntier(1), 20);
  EXPECT_EQ(list.IndexOf(U("Sans id")), 0);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}
}  // namespace
