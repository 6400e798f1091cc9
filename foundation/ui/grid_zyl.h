#pragma once
// TGridZyl: the string grid of record forms and frames (wallet situations,
// fee lists, movement histories, tariff tables), with a title row, text
// alignment per column, bevelled cells and row helpers.
//
// Rows and columns are numbered as in every string grid of the family: row
// 0 is the title row (a fixed row, drawn in the grid colour with the title
// font) and the data rows follow it; Cells(col, row).
//   TGridZyl grille(this);
//   grille.SetColCount(3);  grille.SetRowCount(1);
//   grille.SetTitle({"Service", "Crédit", "Solde"});
//   grille.SetColAlignment(2, 2);
//   int row = grille.GetLigneVide(0, true);  grille.SetCells(0, row, "Restauration");
#include "platform/base/errors.h"
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QTableView>
#include <array>

class TGridTitleHeader;
class TGridZylModel;

enum Tcellstyle { csNone, csRaised, csLowered };

class EInvalidIndex : public Error {
public:
  using Error::Error;
};
class EInvalidValue : public Error {
public:
  using Error::Error;
};

class TGridZyl : public QTableView {
  Q_OBJECT
public:
  static constexpr int MaxColAlignment = 30;
  static constexpr int DefaultColWidth = 64;
  static constexpr int DefaultRowHeight = 24;

  explicit TGridZyl(QWidget* parent = nullptr);
  ~TGridZyl() override;

  // ------------------------------------------------------------ shape
  // Rows counting the title row.
  int RowCount() const;
  void SetRowCount(int count);
  int ColCount() const;
  void SetColCount(int count);
  // 1: row 0 is the title row (default); 0: every row is a data row.
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int count);
  // Leading columns drawn like titles, never selected nor edited (default 0).
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int count);
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);
  int RowHeight(int row) const;
  void SetRowHeight(int row, int height);
  // Cells can be typed into (default: no).
  void SetEditable(bool editable);
  // The current cell; -1 when none.
  int Row() const;
  int Col() const;
  void SetCurrentCell(int col, int row);

  // ------------------------------------------------------------ cells
  // "" outside the grid; writing outside raises EInvalidIndex.
  QString Cells(int col, int row) const;
  void SetCells(int col, int row, const QString& text);
  QStringList Rows(int row) const;
  void SetRows(int row, const QStringList& cells);
  // Row 0; empty when the grid has no row.
  QStringList Title() const;
  void SetTitle(const QStringList& titles);

  // ------------------------------------------------------------ look
  // Kept with the grid; no behaviour of its own.
  QStringList EditMask;
  const QFont& TitleFont() const { return titleFont_; }
  // Copies the font; with a parent and at least one row, the title row takes
  // the height of "W" in that font + 4.
  void SetTitleFont(const QFont& font);
  QColor TitleFontColor = Qt::white;
  // Background of the fixed cells and brush of the selected cells: the grid
  // colour of the palette when the grid is made.
  QColor FixedColor;
  Tcellstyle Cellstyle() const { return cellstyle_; }
  void SetCellstyle(Tcellstyle style);
  int BevelWidth() const { return bevelWidth_; }
  // 0 to 10; anything else raises EInvalidValue.
  void SetBevelWidth(int width);
  // 0 left, 1 centred, 2 right; columns 0 to 30 below the column count,
  // else EInvalidIndex.
  void SetColAlignment(int col, int alignment);
  int ColAlignment(int col) const;

  // ------------------------------------------------------------ rows
  // Empties rows first..last; a last row of 0 or past the end means the last row.
  void ViderLignes(int first, int last);
  // Inserts last - first + 1 empty rows at `first`; the rows below move down.
  void InsererLignes(int first, int last);
  // The first row from 1 whose cell in `col` is empty, emptied; when none,
  // a new last row with `append`, else -1.
  int GetLigneVide(int col, bool append);

  // Draws one cell: background, bevels, then the text in its area.
  void PaintCell(QPainter& painter, const QRect& rect, int col, int row, bool selected) const;

private:
  friend class TGridZylModel;
  void applySizes();
  void ajusterColonne(int col);
  void checkCell(int col, int row) const;

  TGridZylModel* model_;
  TGridTitleHeader* header_;
  QList<QStringList> cells_;  // [row][col]
  QList<int> rowHeights_;     // 0: default
  QList<int> colWidths_;
  int colCount_ = 5;
  int fixedRows_ = 1;
  int fixedCols_ = 0;
  QFont titleFont_;
  Tcellstyle cellstyle_ = csNone;
  int bevelWidth_ = 0;
  std::array<int, MaxColAlignment + 1> alignments_{};
};
