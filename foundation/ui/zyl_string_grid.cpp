/*
 * Builds and destroys the two grid classes, adding nothing to QTableWidget's own behaviour.
 */
#include "foundation/ui/zyl_string_grid.h"

TZylStringGrid::TZylStringGrid(QWidget* parent) : QTableWidget(parent) {}
TZylStringGrid::~TZylStringGrid() = default;

TZylPassageGrid::TZylPassageGrid(QWidget* parent) : TZylStringGrid(parent) {}
TZylPassageGrid::~TZylPassageGrid() = default;
