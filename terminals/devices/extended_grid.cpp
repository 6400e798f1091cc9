/*
 * Clears or removes a range of grid rows, first cutting the range to the rows that exist.
 */
#include "terminals/devices/extended_grid.h"
#include <algorithm>

TExtendedGrid::TExtendedGrid(QWidget* parent) : TGridZyl(parent) {}

void TExtendedGrid::ClearRows(int first, int last) {
  if (first >= RowCount()) return;
  ViderLignes(first, std::min(last, RowCount() - 1));
}

void TExtendedGrid::DeleteRows(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, RowCount() - 1);
  if (first > last) return;
  const int n = last - first + 1;
  // Deleting 2..3 of 6 rows gives n = 2: rows 4 and 5 are copied to 2 and 3, then the leftover
  // rows 4..5 are emptied and cut off.
  for (int r = first; r + n < RowCount(); ++r) SetRows(r, Rows(r + n));
  ViderLignes(RowCount() - n, RowCount() - 1);
  SetRowCount(RowCount() - n);
}
