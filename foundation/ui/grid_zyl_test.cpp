// TGridZyl: its row helpers, their errors, the title row and the drawing of cells.
#include "foundation/ui/grid_zyl.h"
#include "platform/testing/qt_printers.h"
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <gtest/gtest.h>

namespace {
// Reads every row, title included, so that one comparison shows which rows moved, were emptied or
// were added.
QStringList column0(const TGridZyl& grid) {
  QStringList texts;
  for (int r = 0; r < grid.RowCount(); ++r) texts << grid.Cells(0, r);
  return texts;
}

// Rows A..E (0 to 4) in two columns: "A", "a".
void fillAtoE(TGridZyl& grid) {
  // Sets the shape and every cell, so a test can call it again to undo its earlier steps, rows
  // added included.
  grid.SetColCount(2);
  grid.SetRowCount(5);
  for (int r = 0; r < 5; ++r) {
    grid.SetCells(0, r, QString(QChar('A' + r)));
    grid.SetCells(1, r, QString(QChar('a' + r)));
  }
}

// One column tried against a grid of colCount columns; `raises` tells whether EInvalidIndex is
// expected.
struct AlignmentCase {
  int colCount;
  int col;
  bool raises;
};
// GoogleTest finds this by its name and signature, and prints a failing case with it instead of
// raw bytes.
void PrintTo(const AlignmentCase& c, std::ostream* os) { *os << "column " << c.col << " of " << c.colCount; }

class ColAlignment : public ::testing::TestWithParam<AlignmentCase> {};

TEST_P(ColAlignment, AcceptsColumnsUpTo30InsideTheGrid) {
  TGridZyl grid;
  grid.SetColCount(GetParam().colCount);
  if (GetParam().raises) {
    // Caught by hand rather than with EXPECT_THROW because the message is checked too.
    try {
      grid.SetColAlignment(GetParam().col, 2);
      FAIL() << "no error";
    } catch (const EInvalidIndex& e) {
      EXPECT_EQ(e.message(), "Index de grille hors limite");
    }
  } else {
    grid.SetColAlignment(GetParam().col, 2);
    EXPECT_EQ(grid.ColAlignment(GetParam().col), 2);
  }
}

// Each limit is tried on both sides. Column 31 of 40 fails on the alignment table alone, column 5
// of 5 on the column count alone; 30 of 40 and 4 of 5 are the last ones accepted.
INSTANTIATE_TEST_SUITE_P(Limits, ColAlignment,
                         ::testing::Values(AlignmentCase{40, 31, true}, AlignmentCase{5, 5, true},
                                           AlignmentCase{5, -1, true}, AlignmentCase{40, 30, false},
                                           AlignmentCase{5, 4, false}));

TEST(GridZyl, BevelWidthStaysWithinZeroToTen) {
  TGridZyl grid;
  // The nearest values outside the range on either side.
  for (int width : {-1, 11}) {
    try {
      grid.SetBevelWidth(width);
      FAIL() << width;
    } catch (const EInvalidValue& e) {
      EXPECT_EQ(e.message(), "BevelWidth : Invalid property value");
    }
  }
  grid.SetBevelWidth(10);
  EXPECT_EQ(grid.BevelWidth(), 10);
  // A new grid has five rows, 0 to 4, so row 5 is the first one outside while column 2 is valid.
  EXPECT_THROW(grid.SetCells(2, 5, QStringLiteral("x")), EInvalidIndex);
}

TEST(GridZyl, ViderLignesEmptiesToTheLastRow) {
  TGridZyl grid;
  fillAtoE(grid);
  // The 0 stands for the last row, so rows 2 to 4 are emptied.
  grid.ViderLignes(2, 0);
  EXPECT_EQ(column0(grid), (QStringList{"A", "B", "", "", ""}));
  // Row 1 keeps its second column, and the second column of row 4 is emptied: whole rows go, not
  // just column 0.
  EXPECT_EQ(grid.Cells(1, 1), "b");
  EXPECT_EQ(grid.Cells(1, 4), "");

  fillAtoE(grid);
  grid.ViderLignes(3, 1);  // first after last: nothing
  grid.ViderLignes(1, 2);
  grid.ViderLignes(4, 99);
  // "D" still being there shows that (3, 1) did nothing; row 4 went because 99 was brought back to
  // the last row.
  EXPECT_EQ(column0(grid), (QStringList{"A", "", "", "D", ""}));
}

TEST(GridZyl, InsererLignesMovesTheRowsBelowDown) {
  TGridZyl grid;
  fillAtoE(grid);
  // Equal bounds insert 3 - 3 + 1 = 1 row.
  grid.InsererLignes(3, 3);
  EXPECT_EQ(column0(grid), (QStringList{"A", "B", "C", "", "D", "E"}));
  // The second column has to move along with the first.
  EXPECT_EQ(grid.Rows(4), (QStringList{"D", "d"}));
  EXPECT_EQ(grid.Rows(3), (QStringList{"", ""}));

  grid.InsererLignes(4, 3);  // last before first: nothing
  EXPECT_EQ(grid.RowCount(), 6);
  grid.InsererLignes(6, 7);  // at the old row count: appended
  EXPECT_EQ(column0(grid), (QStringList{"A", "B", "C", "", "D", "E", "", ""}));
  // Inserting just under the title must leave row 0 where it is, which the check of Title()
  // confirms.
  grid.InsererLignes(1, 2);
  EXPECT_EQ(column0(grid).mid(0, 4), (QStringList{"A", "", "", "B"}));
  EXPECT_EQ(grid.Title(), (QStringList{"A", "a"}));
}

TEST(GridZyl, GetLigneVideEmptiesTheRowItFindsOrAppendsOne) {
  TGridZyl grid;
  fillAtoE(grid);
  // Only column 0 is emptied; the "d" beside it must be gone after the call.
  grid.SetCells(0, 3, QString());
  EXPECT_EQ(grid.GetLigneVide(0, false), 3);
  EXPECT_EQ(grid.Rows(3), (QStringList{"", ""}));  // the whole row is emptied

  fillAtoE(grid);
  EXPECT_EQ(grid.GetLigneVide(0, false), -1);
  EXPECT_EQ(grid.RowCount(), 5);
  // Rows 0 to 4 are all filled, so the new row gets index 5.
  EXPECT_EQ(grid.GetLigneVide(0, true), 5);
  EXPECT_EQ(grid.RowCount(), 6);
  EXPECT_EQ(grid.Rows(5), (QStringList{"", ""}));
  // The title row is never taken, even when empty.
  grid.SetCells(0, 0, QString());
  // Row 5, appended above, is still empty and is the one found, not row 0.
  EXPECT_EQ(grid.GetLigneVide(0, false), 5);
}

TEST(GridZyl, TitleRowIsRowZeroAndTakesTheHeightOfTheTitleFont) {
  // Declared before the grid, so the grid is destroyed first. It becomes a child of the form
  // below, and a form destroyed first would delete an object that lives on the stack.
  QWidget form;
  TGridZyl grid;
  grid.SetColCount(3);
  grid.SetTitle({"Service", "Crédit", "Solde"});
  EXPECT_EQ(grid.Title(), (QStringList{"Service", "Crédit", "Solde"}));
  EXPECT_EQ(grid.horizontalHeader()->model()->headerData(1, Qt::Horizontal).toString(), "Crédit");
  // The model counts data rows only, without the title row.
  EXPECT_EQ(grid.model()->rowCount(), grid.RowCount() - 1);

  QFont big = grid.font();
  big.setPointSize(22);
  grid.SetTitleFont(big);  // no parent yet: the row keeps its height
  EXPECT_EQ(grid.RowHeight(0), TGridZyl::DefaultRowHeight);
  grid.setParent(&form);
  // The same font again: having a parent is what now lets the row take its height.
  grid.SetTitleFont(big);
  EXPECT_EQ(grid.RowHeight(0), QFontMetrics(big).height() + 4);
  EXPECT_EQ(grid.horizontalHeader()->height(), grid.RowHeight(0));

  // The fixed row count stays at 1 here, so this covers a grid that expects a title row but has no
  // row.
  grid.SetRowCount(0);
  EXPECT_TRUE(grid.Title().isEmpty());
}

// A cell drawn alone, 64 x 24, on white.
QImage drawCell(TGridZyl& grid, int col, int row) {
  // The rectangle painted is the whole image, so pixel positions run from 0 to 63 and from 0 to
  // 23.
  QImage image(64, 24, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  grid.PaintCell(painter, image.rect(), col, row, false);
  painter.end();
  return image;
}

TEST(GridZyl, BevelsDrawTheirWidthInLinesOfTheRightColours) {
  TGridZyl grid;
  grid.SetColCount(2);
  const QString shadow = grid.palette().color(QPalette::Dark).name();
  const QString light = grid.palette().color(QPalette::Base).name();
  const QString cell = light;
  // With a palette where both colours are equal, the checks below could not tell the sides apart.
  ASSERT_NE(shadow, light);
  grid.SetBevelWidth(2);
  grid.SetCellstyle(csLowered);
  QImage image = drawCell(grid, 1, 1);
  // Looks at both lines of the 2 pixel bevel, counted inwards from each edge; 12 and 30 are points
  // away from the corners.
  for (int i : {0, 1}) {
    EXPECT_EQ(image.pixelColor(i, 12).name(), shadow) << "left " << i;
    EXPECT_EQ(image.pixelColor(30, i).name(), shadow) << "top " << i;
    EXPECT_EQ(image.pixelColor(63 - i, 12).name(), light) << "right " << i;
    EXPECT_EQ(image.pixelColor(30, 23 - i).name(), light) << "bottom " << i;
  }
  EXPECT_EQ(image.pixelColor(2, 12).name(), cell);
  EXPECT_EQ(image.pixelColor(30, 2).name(), cell);

  grid.SetCellstyle(csRaised);
  image = drawCell(grid, 1, 1);
  // One pixel in from each edge is the second bevel line, now with the colours swapped.
  EXPECT_EQ(image.pixelColor(1, 12).name(), light);
  EXPECT_EQ(image.pixelColor(62, 12).name(), shadow);
  EXPECT_EQ(image.pixelColor(30, 22).name(), shadow);

  // The bevel width is still 2, so it is the style alone that stops the lines.
  grid.SetCellstyle(csNone);
  image = drawCell(grid, 1, 1);
  EXPECT_EQ(image.pixelColor(0, 12).name(), cell);
}

// Leftmost and rightmost columns holding text (pixels far from the background).
std::pair<int, int> inkSpan(const QImage& image, const QColor& background) {
  // An image without text returns its width and -1, a first column greater than the last.
  int first = image.width(), last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y) {
      const QColor c = image.pixelColor(x, y);
      // Adds the red and green differences only. Black on white gives 510, while the pale edges of
      // smoothed letters stay under 150 and are not counted.
      if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) > 150) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  return {first, last};
}

TEST(GridZyl, TextFollowsTheColumnAlignmentAndTitlesTheTitleFont) {
  TGridZyl grid;
  grid.SetColCount(3);
  for (int c = 0; c < 3; ++c) {
    grid.SetCells(c, 1, QStringLiteral("II"));
    // Column number and alignment are the same here: 0 left, 1 centred, 2 right.
    grid.SetColAlignment(c, c);
  }
  const QColor base = grid.palette().color(QPalette::Base);
  const auto [leftFirst, leftLast] = inkSpan(drawCell(grid, 0, 1), base);
  const auto [centreFirst, centreLast] = inkSpan(drawCell(grid, 1, 1), base);
  const auto [rightFirst, rightLast] = inkSpan(drawCell(grid, 2, 1), base);
  // Without a bevel the text area runs from 1 to 63. Left text starts at 3, centred text has its
  // middle near 32 and right text ends near 61; the margins allow for the blank around the
  // letters.
  EXPECT_LE(leftFirst, 5);
  EXPECT_NEAR((centreFirst + centreLast) / 2.0, 32, 3);
  EXPECT_GE(rightLast, 57);
  EXPECT_LT(leftLast, centreFirst);
  EXPECT_LT(centreLast, rightFirst);

  // Title cells: the grid colour behind white text.
  grid.SetCells(0, 0, QStringLiteral("Service"));
  const QImage title = drawCell(grid, 0, 0);
  // A point near the top right, clear of the text, shows the background alone.
  EXPECT_EQ(title.pixelColor(60, 2).name(), grid.FixedColor.name());
  const auto [titleFirst, titleLast] = inkSpan(title, grid.FixedColor);
  // Holds only if some text was found against the grid colour, since without any the first column
  // would exceed the last.
  EXPECT_LT(titleFirst, titleLast);
}
}  // namespace
