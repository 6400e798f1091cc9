/*
 * Stores the grid's text as a list of rows and shows it through a Qt table view. A small model
 * maps the view's data rows onto the stored rows by adding the fixed row count, and the horizontal
 * header shows stored row 0 while there is a fixed row. Changes of shape run inside a model reset
 * followed by applySizes, since the headers hold the section sizes and lose them in a reset.
 * Changes of text go through SetCells, which announces a single cell. PaintCell draws the body,
 * called by the delegate, as well as the titles, called by the header's painter.
 */
#include "foundation/ui/grid_zyl.h"
#include "foundation/ui/grid_title_header.h"
#include <QtCore/QAbstractTableModel>
#include <algorithm>
#include <functional>
#include <QtGui/QPainter>
#include <QtWidgets/QStyledItemDelegate>

namespace {
const QString HorsLimite = QStringLiteral("Index de grille hors limite");
}

// The data rows of the grid for the view; row 0 (the title) is the header.
class TGridZylModel : public QAbstractTableModel {
public:
  explicit TGridZylModel(TGridZyl& grid) : QAbstractTableModel(&grid), grid_(grid) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // The table is flat, so a valid parent has no children. The max covers a grid with no row but
    // a fixed row count of 1, where 0 - 1 would give a negative count.
    return parent.isValid() ? 0 : std::max(0, int(grid_.cells_.size()) - grid_.fixedRows_);
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : grid_.colCount_;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // View rows leave the title out: with one fixed row, view row 0 is stored row 1.
    return grid_.Cells(index.column(), index.row() + grid_.fixedRows_);
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole) return false;
    // SetCells emits dataChanged through cellChanged, so nothing is emitted here.
    grid_.SetCells(index.column(), index.row() + grid_.fixedRows_, value.toString());
    return true;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // With no fixed row, row 0 is shown as data and must not appear a second time as a title.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && grid_.fixedRows_ > 0) return grid_.Cells(section, 0);
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // Returning here keeps fixed columns out of selection and editing, even when the grid is
    // editable.
    if (index.column() < grid_.fixedCols_) return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) f |= Qt::ItemIsEditable;
    return f;
  }

  // The change has to run between the two reset calls, so that the view drops its indexes before
  // rows or columns disappear.
  void reset(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
  }
  // `row` counts the title row. With one fixed row, row 0 announces a header change and row 3
  // announces model row 2.
  void cellChanged(int col, int row) {
    if (row < grid_.fixedRows_) {
      emit headerDataChanged(Qt::Horizontal, col, col);
    } else {
      const QModelIndex i = index(row - grid_.fixedRows_, col);
      emit dataChanged(i, i);
    }
  }

  bool editable = false;

private:
  TGridZyl& grid_;
};

namespace {
class CellDelegate : public QStyledItemDelegate {
public:
  CellDelegate(TGridZyl& grid) : QStyledItemDelegate(&grid), grid_(grid) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // PaintCell changes the font, pen and clipping; save and restore give the view its painter
    // back as it was.
    painter->save();
    grid_.PaintCell(*painter, option.rect, index.column(), index.row() + grid_.FixedRows(),
                    option.state & QStyle::State_Selected);
    painter->restore();
  }

private:
  TGridZyl& grid_;
};
}  // namespace

TGridZyl::TGridZyl(QWidget* parent) : QTableView(parent) {
  titleFont_ = font();
  FixedColor = CouleurGrilleQt();
  model_ = new TGridZylModel(*this);
  header_ = new TGridTitleHeader(this);
  // The header has no rows of its own, so its cells are drawn as stored row 0, never as selected.
  header_->PaintTitle = [this](QPainter& painter, const QRect& rect, int section) {
    PaintCell(painter, rect, section, 0, false);
  };
  setHorizontalHeader(header_);
  header_->SetHauteur(DefaultRowHeight);
  // A minimum of 1 lets resizeSection apply narrow sizes that the style's own minimum would
  // otherwise enlarge.
  header_->setMinimumSectionSize(1);
  header_->setDefaultSectionSize(DefaultColWidth);
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
  setItemDelegate(new CellDelegate(*this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setModel(model_);
  // A new title may need more room than the column has, so each change of header text measures the
  // columns concerned again.
  connect(model_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation, int first, int last) {
    for (int c = first; c <= last && c < colCount_; ++c) ajusterColonne(c);
  });
  // Comes last because it resets model_ and sizes header_, which must both exist. The grid starts
  // with the title row and four data rows.
  SetRowCount(5);
}

TGridZyl::~TGridZyl() = default;

// ---------------------------------------------------------------- shape

int TGridZyl::RowCount() const { return int(cells_.size()); }

void TGridZyl::SetRowCount(int count) {
  count = std::max(0, count);
  // cells_ and rowHeights_ grow and shrink together, so that an index valid in one is valid in the
  // other.
  model_->reset([&] {
    while (cells_.size() > count) {
      cells_.removeLast();
      rowHeights_.removeLast();
    }
    while (cells_.size() < count) {
      cells_.append(QStringList(colCount_, QString()));
      rowHeights_.append(0);
    }
  });
  applySizes();
}

int TGridZyl::ColCount() const { return colCount_; }

void TGridZyl::SetColCount(int count) {
  count = std::max(0, count);
  model_->reset([&] {
    colCount_ = count;
    // Every row keeps exactly colCount_ cells, which lets Cells index without looking at the row's
    // length. Reducing the count drops the text and widths of the columns cut off.
    for (QStringList& row : cells_) row.resize(count);
    colWidths_.resize(count);
  });
  applySizes();
}

void TGridZyl::SetFixedRows(int count) {
  // There is one title row or none: a count of 3 becomes 1.
  model_->reset([&] { fixedRows_ = std::clamp(count, 0, 1); });
  header_->setVisible(fixedRows_ > 0);
  applySizes();
}

void TGridZyl::SetFixedCols(int count) {
  model_->reset([&] { fixedCols_ = std::max(0, count); });
  applySizes();
}

int TGridZyl::ColWidth(int col) const {
  if (col < 0 || col >= colCount_) return 0;
  // value() gives 0 for a column not yet in the list, and 0 reads as the default width, as it does
  // for new columns.
  return colWidths_.value(col) > 0 ? colWidths_[col] : DefaultColWidth;
}

void TGridZyl::SetColWidth(int col, int width) {
  if (col < 0 || col >= colCount_) throw EInvalidIndex(HorsLimite);
  if (colWidths_.size() < colCount_) colWidths_.resize(colCount_);
  colWidths_[col] = std::max(0, width);
  // Only the section is widened for a long title; the width asked for stays stored. With 20 asked
  // and a title needing 50, the section is 50 and ColWidth still returns 20.
  ajusterColonne(col);
}

int TGridZyl::RowHeight(int row) const {
  if (row < 0 || row >= RowCount()) return 0;
  return rowHeights_[row] > 0 ? rowHeights_[row] : DefaultRowHeight;
}

void TGridZyl::ajusterColonne(int col) {
  // A column shown is never narrower than its title; one of width 0 stays hidden.
  const int largeur = ColWidth(col);
  // For a width of 64 and a title needing 90, the section gets 90; with a title needing 40 it
  // stays at 64.
  header_->resizeSection(col, largeur > 0 ? std::max(largeur, LargeurTitreColonne(*header_, col)) : 0);
}

void TGridZyl::SetRowHeight(int row, int height) {
  if (row < 0 || row >= RowCount()) throw EInvalidIndex(HorsLimite);
  rowHeights_[row] = std::max(0, height);
  // The title row's height belongs to the horizontal header. A data row is a vertical section
  // numbered without the title: row 3 is section 2 when there is one fixed row.
  if (row < fixedRows_)
    header_->SetHauteur(RowHeight(row));
  else
    verticalHeader()->resizeSection(row - fixedRows_, RowHeight(row));
}

void TGridZyl::applySizes() {
  // A reset of the model puts every section back to its default size.
  colWidths_.resize(colCount_);
  // The stored widths and heights are the reference; the sections are set from them again after
  // each reset.
  for (int c = 0; c < colCount_; ++c) ajusterColonne(c);
  for (int r = fixedRows_; r < RowCount(); ++r) verticalHeader()->resizeSection(r - fixedRows_, RowHeight(r));
  if (fixedRows_ > 0 && RowCount() > 0) header_->SetHauteur(RowHeight(0));
}

void TGridZyl::SetEditable(bool editable) {
  model_->editable = editable;
  // The triggers decide what opens an editor, the model's flag which cells accept one; both must
  // agree for typing to work.
  setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed
                           : QAbstractItemView::NoEditTriggers);
}

int TGridZyl::Row() const { return currentIndex().isValid() ? currentIndex().row() + fixedRows_ : -1; }
int TGridZyl::Col() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

// Row() adds fixedRows_ and this takes it off, so the two use the same numbering. The title row or
// a cell outside the grid gives an invalid index.
void TGridZyl::SetCurrentCell(int col, int row) { setCurrentIndex(model_->index(row - fixedRows_, col)); }

// ---------------------------------------------------------------- cells

void TGridZyl::checkCell(int col, int row) const {
  if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) throw EInvalidIndex(HorsLimite);
}

QString TGridZyl::Cells(int col, int row) const {
  // Reading outside the grid is allowed, unlike writing, so callers can ask for a cell without
  // checking bounds first.
  if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return QString();
  return cells_[row][col];
}

void TGridZyl::SetCells(int col, int row, const QString& text) {
  checkCell(col, row);
  // Unchanged text stops here, which spares a repaint and, for a title, a new measure of the
  // column.
  if (cells_[row][col] == text) return;
  cells_[row][col] = text;
  // Must follow the assignment: whoever receives the signal reads the text back through Cells.
  model_->cellChanged(col, row);
}

QStringList TGridZyl::Rows(int row) const { return row >= 0 && row < RowCount() ? cells_[row] : QStringList(); }

void TGridZyl::SetRows(int row, const QStringList& cells) {
  // A bad row raises before any cell is written; so does a grid without columns, as column 0 is
  // then outside.
  checkCell(0, row);
  // Missing texts empty their cells and extra ones are ignored: {"a"} on three columns gives "a",
  // "", "".
  for (int c = 0; c < colCount_; ++c) SetCells(c, row, cells.value(c));
}

QStringList TGridZyl::Title() const { return RowCount() > 0 ? cells_[0] : QStringList(); }

void TGridZyl::SetTitle(const QStringList& titles) {
  if (RowCount() > 0) SetRows(0, titles);
}

// ---------------------------------------------------------------- look

void TGridZyl::SetTitleFont(const QFont& font) {
  titleFont_ = font;
  header_->TitleFont = font;
  // The titles' width depends on this font, so every column is measured again.
  for (int c = 0; c < colCount_; ++c) ajusterColonne(c);
  if (parentWidget() && RowCount() > 0) {
    // Stored as well as applied, so that the next applySizes keeps this height instead of
    // returning to the default.
    rowHeights_[0] = QFontMetrics(titleFont_).height() + 4;
    if (fixedRows_ > 0)
      header_->SetHauteur(rowHeights_[0]);
    else
      verticalHeader()->resizeSection(0, rowHeights_[0]);
  }
  // Body and header paint on separate viewports, and both use this font for fixed cells.
  viewport()->update();
  header_->viewport()->update();
}

void TGridZyl::SetCellstyle(Tcellstyle style) {
  cellstyle_ = style;
  viewport()->update();
}

void TGridZyl::SetBevelWidth(int width) {
  if (width < 0 || width > 10) throw EInvalidValue(QStringLiteral("BevelWidth : Invalid property value"));
  bevelWidth_ = width;
  viewport()->update();
}

void TGridZyl::SetColAlignment(int col, int alignment) {
  // alignments_ has a slot for columns 0 to 30 only. In a grid of 40 columns, 30 is accepted and
  // 31 raises although the column exists.
  if (col < 0 || col > MaxColAlignment || col >= colCount_) throw EInvalidIndex(HorsLimite);
  alignments_[std::size_t(col)] = alignment;
  viewport()->update();
}

int TGridZyl::ColAlignment(int col) const {
  // Columns past the table of alignments are drawn aligned left.
  return col >= 0 && col <= MaxColAlignment ? alignments_[std::size_t(col)] : 0;
}

// ---------------------------------------------------------------- rows

void TGridZyl::ViderLignes(int first, int last) {
  // With five rows, (2, 0) empties rows 2 to 4, (4, 99) empties row 4, and (3, 1) leaves the loop
  // without a turn. A first row of 0 includes the title.
  if (last == 0 || last >= RowCount()) last = RowCount() - 1;
  first = std::max(first, 0);
  for (int r = first; r <= last; ++r)
    for (int c = 0; c < colCount_; ++c) SetCells(c, r, QString());
}

void TGridZyl::InsererLignes(int first, int last) {
  if (last < first) return;
  // Counted before `first` is clamped, so the number of rows stays as asked: on five rows, (8, 9)
  // adds two rows at index 5.
  const int k = last - first + 1;
  // Past the end the rows are added at the end.
  first = std::clamp(first, 0, RowCount());
  model_->reset([&] {
    for (int i = 0; i < k; ++i) {
      // Inserting at 0 makes the new empty row the title row and pushes the old title down among
      // the data.
      cells_.insert(first, QStringList(colCount_, QString()));
      rowHeights_.insert(first, 0);
    }
  });
  applySizes();
}

int TGridZyl::GetLigneVide(int col, bool append) {
  for (int r = 1; r < RowCount(); ++r) {
    if (Cells(col, r).isEmpty()) {
      // Only the cell in `col` was found empty; the rest of the row may hold text, which goes so
      // that the caller gets a blank row.
      ViderLignes(r, r);
      return r;
    }
  }
  if (!append) return -1;
  SetRowCount(RowCount() + 1);
  // The appended row is the last one: five rows become six and the result is 5.
  return RowCount() - 1;
}

// ---------------------------------------------------------------- drawing

void TGridZyl::PaintCell(QPainter& painter, const QRect& rect, int col, int row, bool selected) const {
  const bool fixed = row < fixedRows_ || col < fixedCols_;
  // Being fixed comes before being selected; this later decides the font as well.
  const QColor fond = fixed ? FixedColor : selected ? FixedColor : palette().color(QPalette::Base);
  const QColor texte = fixed || selected ? TitleFontColor : palette().color(QPalette::Text);
  painter.fillRect(rect, fond);

  if (cellstyle_ != csNone) {
    const QColor clair = palette().color(QPalette::Base);
    const QColor ombre = palette().color(QPalette::Dark);
    // Raised cells are light at the top and left and dark at the bottom and right; lowered cells
    // swap the two.
    const QColor hautGauche = cellstyle_ == csRaised ? clair : ombre;
    const QColor basDroite = cellstyle_ == csRaised ? ombre : clair;
    for (int i = 0; i < bevelWidth_; ++i) {
      // Each turn draws one frame, a pixel further in: on a cell of 64 by 24 the second runs from
      // 1 to 62 across and from 1 to 22 down.
      const QRect r = rect.adjusted(i, i, -i, -i);
      painter.setPen(hautGauche);
      painter.drawLine(r.topLeft(), r.bottomLeft());
      painter.drawLine(r.topLeft(), r.topRight());
      painter.setPen(basDroite);
      painter.drawLine(r.topRight(), r.bottomRight());
      painter.drawLine(r.bottomLeft(), r.bottomRight());
    }
  }

  // The text area starts after the bevel and one more pixel at the left and top. A 64 by 24 cell
  // with a bevel of 2 leaves 3 to 61 across and 3 to 21 down. The bevel width counts even when the
  // style draws no bevel.
  const QRect zone = rect.adjusted(bevelWidth_ + 1, bevelWidth_ + 1, -bevelWidth_, -bevelWidth_);
  // A cell too small for its bevel has no text area left.
  if (!zone.isValid()) return;
  painter.fillRect(zone, fond);
  const QString text = Cells(col, row);
  if (text.isEmpty()) return;
  // Cuts text longer than the cell, which would otherwise run over its neighbour.
  painter.setClipRect(zone);
  painter.setFont(fixed ? titleFont_ : font());
  painter.setPen(texte);
  const QFontMetrics fm(painter.font());
  const int largeur = fm.horizontalAdvance(text);
  int x = zone.left() + 2;
  switch (ColAlignment(col)) {
    case 1: x = zone.left() + (zone.width() - largeur) / 2; break;
    // With a right edge of 61 and a text 20 wide, the text starts at 39. A text too wide starts
    // left of the area and loses its beginning to the clip.
    case 2: x = zone.right() - 2 - largeur; break;
    default: break;
  }
  const int y = zone.top() + (zone.height() - fm.height()) / 2;
  // drawText takes the baseline, hence the ascent added to the top of the centred line.
  painter.drawText(x, y + fm.ascent(), text);
  painter.setClipping(false);
}
