#pragma once
// TExtendedGrid: the string grid of the cafeteria price list. It is the
// foundation's grid (title row, title font, cell style and bevel, cleared
// rows) with the removal of rows that the list needs.
#include "foundation/ui/grid_zyl.h"

class TExtendedGrid : public TGridZyl {
  Q_OBJECT
public:
  explicit TExtendedGrid(QWidget* parent = nullptr);

  // Empties the cells of rows first..last (last cut to the last row).
  void ClearRows(int first, int last);
  // Removes rows first..last: the rows below move up and the grid loses as
  // many rows.
  void DeleteRows(int first, int last);
};
