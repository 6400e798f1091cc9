/*
 * Draws a dataset's records in a table and keeps two positions together, the view's current index
 * and the dataset's current record. A row picked in the view reaches the dataset through
 * currentChanged; a move made in the dataset comes back through the model's currentRowChanged and
 * followDataSet. The flag following_ marks index changes made by the code itself, so that they are
 * not sent back as a user's choice. Painting passes from the delegate to OnDrawColumnCell, and
 * clicks pass through CellClick to OnCellClick, both replaceable.
 */
#include "foundation/ui/zyl_db_grid.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/grid_title_header.h"
#include "foundation/ui/ligne_courante.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/dataset_delegate.h"
#include "platform/ui/dataset_model.h"
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStyledItemDelegate>

const QColor TZyldbGrid::CouleurCaseACocher = QColor(255, 255, 240);

namespace {
// The text typed in a cell is limited to its field's size (DataSetDelegate).
class ColumnDelegate : public DataSetDelegate {
public:
  explicit ColumnDelegate(TZyldbGrid& grid) : DataSetDelegate(&grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The handler may leave its own pen, brush or clipping on the painter, which is shared with
    // the cells drawn next.
    painter->save();
    if (grid_.OnDrawColumnCell)
      grid_.OnDrawColumnCell(*painter, option, index);
    else
      grid_.DefaultDrawColumnCell(*painter, option, index);
    painter->restore();
  }
  // Check-box columns change by a click, never by typing.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // A null editor makes the view open none, so the value can only change through OnCellClick.
    if (grid_.IsCaseACocher(index.column())) return nullptr;
    return DataSetDelegate::createEditor(parent, option, index);
  }

private:
  TZyldbGrid& grid_;
};
}  // namespace

QList<QPixmap> TZyldbGrid::ImagesCaseACocher() {
  QList<QPixmap> images;
  // The order matters: ImageIndex uses the field's value as the position in this list, so unticked
  // must be 0 and ticked 1.
  for (bool coche : {false, true}) {
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionButton option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | (coche ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    // The painter has to let go of the pixmap before the list takes a copy of it.
    painter.end();
    images.append(image);
  }
  return images;
}

TZyldbGrid::TZyldbGrid(QWidget* parent) : QTableView(parent) {
  model_ = new DataSetModel(this);
  header_ = new TGridTitleHeader(this);
  setHorizontalHeader(header_);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->hide();
  setModel(model_);
  // Does the real drawing for DefaultDrawColumnCell. Calling the installed ColumnDelegate there
  // would come back through OnDrawColumnCell without end.
  standard_ = new QStyledItemDelegate(this);
  setItemDelegate(new ColumnDelegate(*this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  ImageList1 = ImagesCaseACocher();
  OnDrawColumnCell = [this](QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
    ZylDrawColumnCell(painter, option, index);
  };
  OnCellClick = [this](int column) { ZylCellClick(column); };
  // ZylCellClick rethrows a refused post, and it arrives here through CellClick; Qt does not
  // support exceptions leaving a slot.
  connect(this, &QAbstractItemView::clicked, this, GuardedSlot([this](const QModelIndex& index) { CellClick(index); }));
  connect(model_, &DataSetModel::currentRowChanged, this, [this](int row) {
    // The grid moves first, so listeners of the signal already find its current index on the new
    // row. Row -1 leaves the index alone but is still announced.
    followDataSet(row);
    emit LigneCouranteChangee(row);
  });
  // A reset drops the view's current index. Connected after setModel, this runs once the view has
  // handled the reset, and puts back widths and current row.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { applyColumns(); });
}

TZyldbGrid::~TZyldbGrid() = default;

void TZyldbGrid::SetDataSet(DataSet* dataSet) {
  model_->SetDataSet(dataSet);
  applyColumns();
}

DataSet* TZyldbGrid::GetDataSet() const { return model_->GetDataSet(); }

void TZyldbGrid::SetColonnes(const QList<TColonneGrille>& colonnes) {
  // Stored before SetColumns, so that a model reset raised there would already find the new widths
  // in applyColumns.
  colonnes_ = colonnes;
  QList<DataSetModel::Column> columns;
  for (const TColonneGrille& c : colonnes) columns.append({c.FieldName, c.Title, 0, c.ReadOnly, false});
  model_->SetColumns(columns);
  applyColumns();
}

void TZyldbGrid::applyColumns() {
  const int caractere = fontMetrics().averageCharWidth();
  for (int c = 0; c < model_->columnCount(); ++c) {
    // Without a set width, the model's width in characters is converted: 10 characters of 7 pixels
    // give 10 * 7 + 8 = 78, or the title's width if that is larger.
    const int width = c < colonnes_.size() ? colonnes_[c].Width : 0;
    // Never narrower than its title.
    header_->resizeSection(c, qMax(width > 0 ? width : model_->ColumnWidth(c) * caractere + 8,
                                   LargeurTitreColonne(*header_, c)));
  }
  followDataSet(model_->CurrentRow());
}

bool TZyldbGrid::IsCaseACocher(int column) const {
  // Comparing rgb() leaves out transparency. Columns beyond colonnes_, which means all of them
  // when none were set, are never check boxes.
  return column >= 0 && column < colonnes_.size() && colonnes_[column].Color.isValid() &&
         colonnes_[column].Color.rgb() == CouleurCaseACocher.rgb();
}

void TZyldbGrid::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  // Triggers only govern editors; the click toggle does not use them, so ZylCellClick tests
  // readOnly_ itself.
  setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                           : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
}

int TZyldbGrid::ImageIndex(const QModelIndex& index) const {
  const Field* field = model_->FieldAt(index.column());
  DataSet* ds = GetDataSet();
  if (!field || !ds || !ds->Active() || index.row() < 0 || index.row() >= model_->rowCount()) return -1;
  const QVariant value = model_->ValueAt(index.row(), *field);
  if (!value.isValid() || value.isNull()) return -1;
  int image = -1;
  if (field->DataType() == FieldType::Boolean) {
    image = value.toBool() ? 1 : 0;
  } else {
    bool ok = false;
    image = value.toInt(&ok);
    if (!ok) return -1;
  }
  // With two images, 1 gives image 1, while 2 or -1 gives no image.
  return image >= 0 && image < ImageList1.size() ? image : -1;
}

void TZyldbGrid::DefaultDrawColumnCell(QPainter& painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  const int column = index.column();
  // A selected cell skips its column colour so that the highlight shows.
  if (column < colonnes_.size() && colonnes_[column].Color.isValid() && !(option.state & QStyle::State_Selected))
    painter.fillRect(option.rect, colonnes_[column].Color);
  standard_->paint(&painter, option, index);
}

void TZyldbGrid::ZylDrawColumnCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!IsCaseACocher(index.column())) {
    DefaultDrawColumnCell(painter, option, index);
    return;
  }
  const bool selected = option.state & QStyle::State_Selected;
  painter.fillRect(option.rect, selected ? option.palette.color(QPalette::Highlight) : colonnes_[index.column()].Color);
  const int image = ImageIndex(index);
  if (image < 0) return;
  const QPixmap& pixmap = ImageList1[image];
  const QSize size = pixmap.deviceIndependentSize().toSize();
  // Centred across only: a 16-pixel image in a 50-pixel cell starts 17 pixels from its left edge.
  painter.drawPixmap(option.rect.left() + (option.rect.width() - size.width()) / 2, option.rect.top() + 1, pixmap);
}

void TZyldbGrid::ZylCellClick(int column) {
  DataSet* ds = GetDataSet();
  Field* field = model_->FieldAt(column);
  // IsCaseACocher comes first because it also proves that column is a valid position in colonnes_.
  if (!IsCaseACocher(column) || colonnes_[column].ReadOnly || readOnly_ || !ds || !ds->Active() || ds->ReadOnly ||
      ds->IsEmpty() || !field || field->ReadOnly || !field->IsStored())
    return;
  // An edit already open may hold other typed values, so a failure cancels only an edit begun
  // here.
  const bool own = !ds->IsEditing();
  if (own) ds->Edit();
  try {
    field->SetAsInteger(field->AsInteger() == 1 ? 0 : 1);
    ds->Post();
  } catch (const Error&) {
    // The refused value does not stay in the grid as if it were stored.
    if (own && ds->IsEditing()) ds->Cancel();
    throw;
  }
}

void TZyldbGrid::CellClick(const QModelIndex& index) {
  DataSet* ds = GetDataSet();
  if (!index.isValid() || !ds || !ds->Active()) return;
  // The move to this row was just refused (and said): not asked again.
  if (currentIndex().isValid() && currentIndex().row() != index.row()) return;
  // Needed before OnCellClick, which receives just a column and acts on the current record. If the
  // move throws, nothing is toggled.
  AllerALaLigne(*ds, *model_, index.row());
  if (OnCellClick) OnCellClick(index.column());
}

void TZyldbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  DataSet* ds = GetDataSet();
  if (following_ || !current.isValid() || !ds || !ds->Active()) return;
  if (model_->CurrentRow() != current.row()) {
    try {
      AllerALaLigne(*ds, *model_, current.row());
    } catch (...) {
      ExceptionBoundary::afficher(std::current_exception());
      // The record being typed stays current (its post was refused): the grid
      // shows its row again, so that what is typed next is not taken for the
      // row clicked.
      const int ligne = model_->CurrentRow();
      if (ligne >= 0 && ligne < model_->rowCount() && ligne != current.row()) {
        // setCurrentIndex re-enters this method; the flag stops that inner call from moving the
        // dataset again or emitting LigneChoisie.
        following_ = true;
        setCurrentIndex(model_->index(ligne, current.column()));
        following_ = false;
      }
      return;
    }
  }
  // Emitted only once the dataset is really on the row; moving from column 0 to 3 of the same row
  // is silent.
  if (model_->CurrentRow() == current.row() && (!previous.isValid() || previous.row() != current.row()))
    emit LigneChoisie(current.row());
}

void TZyldbGrid::followDataSet(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  // Ends the round trip when the dataset's move began in the grid, whose index is already on this
  // row.
  if (currentIndex().isValid() && currentIndex().row() == row) return;
  following_ = true;
  // Keeps the user's column while the row changes, or takes the first when there is no current
  // cell.
  const int column = currentIndex().isValid() ? currentIndex().column() : 0;
  setCurrentIndex(model_->index(row, column));
  following_ = false;
}
