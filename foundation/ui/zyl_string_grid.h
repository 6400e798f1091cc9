#pragma once
// Plain string grids that forms name by their own class: TZylPassageGrid
// is the grid of the passages calendar.
#include <QtWidgets/QTableWidget>

class TZylStringGrid : public QTableWidget {
  Q_OBJECT
public:
  explicit TZylStringGrid(QWidget* parent = nullptr);
  ~TZylStringGrid() override;
};

class TZylPassageGrid : public TZylStringGrid {
  Q_OBJECT
public:
  explicit TZylPassageGrid(QWidget* parent = nullptr);
  ~TZylPassageGrid() override;
};
