// The price list's grid: its bevel bounds, the title row's height and the
// clearing and removal of rows.
#include "terminals/devices/extended_grid.h"
#include "platform/testing/test_support.h"
#include <QtGui/QFontMetrics>
#include <gtest/gtest.h>

// Each case pairs a width with whether the grid must accept it.
class BevelWidthTest : public ::testing::TestWithParam<std::pair<int, bool>> {};

TEST_P(BevelWidthTest, AcceptsZeroToTen) {
  TExtendedGrid grille;
  const auto [largeur, acceptee] = GetParam();
  if (acceptee) {
    grille.SetBevelWidth(largeur);
    EXPECT_EQ(grille.BevelWidth(), largeur);
    return;
  }
  try {
    grille.SetBevelWidth(largeur);
    FAIL() << "no error";
  } catch (const EInvalidValue& e) {
    EXPECT_EQ(e.message(), U("BevelWidth : Invalid property value"));
  }
  // The refused value must leave the width at its initial 0.
  EXPECT_EQ(grille.BevelWidth(), 0);
}

// The two bounds and their nearest neighbours outside: 0 and 10 pass, 11 and -1 raise the error.
INSTANTIATE_TEST_SUITE_P(Bornes, BevelWidthTest,
                         ::testing::Values(std::pair{0, true}, std::pair{10, true}, std::pair{11, false},
                                           std::pair{-1, false}));

class ExtendedGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    grille.SetColCount(2);
    grille.SetRowCount(6);
    // Starts at 1 because row 0 is the title row. Rows 1 to 5 hold L1/v1 to L5/v5, so a cell's
    // text tells which row it came from.
    for (int r = 1; r < 6; ++r) grille.SetRows(r, {QStringLiteral("L%1").arg(r), QStringLiteral("v%1").arg(r)});
  }
  QWidget parent;
  // Declared after parent, so it is destroyed first and removes itself from it. In the other order
  // parent would delete a member that was not allocated on its own.
  TExtendedGrid grille{&parent};
};

TEST_F(ExtendedGridTest, DeletingRowsMovesTheOthersUp) {
  // L2 and L3 go, so L4 lands in row 2 and L5 in row 3.
  grille.DeleteRows(2, 3);
  ASSERT_EQ(grille.RowCount(), 4);
  EXPECT_EQ(grille.Cells(0, 1), U("L1"));
  EXPECT_EQ(grille.Cells(0, 2), U("L4"));
  EXPECT_EQ(grille.Cells(1, 3), U("v5"));
  grille.DeleteRows(3, 9);  // cut to the last row
  ASSERT_EQ(grille.RowCount(), 3);
  EXPECT_EQ(grille.Cells(0, 2), U("L4"));
  grille.DeleteRows(5, 6);  // past the end: nothing
  EXPECT_EQ(grille.RowCount(), 3);
}

TEST_F(ExtendedGridTest, ClearingRowsKeepsThemAndCutsToTheLastRow) {
  // With 6 rows, 4..20 is cut to 4..5.
  grille.ClearRows(4, 20);
  EXPECT_EQ(grille.RowCount(), 6);
  EXPECT_EQ(grille.Cells(0, 3), U("L3"));
  EXPECT_EQ(grille.Cells(0, 4), U(""));
  EXPECT_EQ(grille.Cells(1, 5), U(""));
}

TEST_F(ExtendedGridTest, TheTitleFontSetsTheTitleRowsHeight) {
  grille.SetTitle({U("Famille"), U("Prix")});
  QFont police = grille.font();
  police.setPointSize(16);
  police.setBold(true);
  grille.SetTitleFont(police);
  // The height of the title row is the font's height plus 4 pixels.
  EXPECT_EQ(grille.RowHeight(0), QFontMetrics(police).height() + 4);
  EXPECT_EQ(grille.Title(), (QStringList{U("Famille"), U("Prix")}));
  grille.EditMask = {U("!99")};
  EXPECT_EQ(grille.EditMask.size(), 1);
}
