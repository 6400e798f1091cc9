/*
 * Pairs each caption of a combo box with an identifier held in a ComboItems model, and turns the
 * current row into an identifier, an SQL condition or a label. Adding, clearing and loading all
 * finish by selecting the first row, so a choice made earlier does not survive them.
 */
#include "foundation/ui/zyl_combo_box.h"
#include <QtWidgets/QTreeWidget>

TZylComboBox::TZylComboBox(QWidget* parent) : QComboBox(parent), items_(new ComboItems(this)) { setModel(items_); }

TZylComboBox::~TZylComboBox() = default;

// An empty list gets -1, Qt's index for no selection.
void TZylComboBox::selectFirst() { setCurrentIndex(items_->Count() > 0 ? 0 : -1); }

void TZylComboBox::AjouterItem(const QString& id, const QString& caption) {
  items_->AjouterItem(id, caption);
  selectFirst();
}

void TZylComboBox::Clear() {
  items_->Clear();
  selectFirst();
}

void TZylComboBox::LoadDataset(DataSet& dataset) {
  items_->LoadDataset(dataset);
  selectFirst();
}

void TZylComboBox::LoadDatasetField(DataSet& dataset, const QString& fieldName, const QString& fieldLabel,
                                    bool withNone) {
  // The model gets its settings before the load, so that the rows are loaded under them.
  items_->Fieldname = fieldName;
  items_->FieldLabel = fieldLabel;
  items_->SetWithNoneSelection(withNone);
  LoadDataset(dataset);
}

QString TZylComboBox::GetSelectedID() const {
  const int i = currentIndex();
  return i >= 0 && i < items_->Count() ? items_->ID(i) : QString();
}

QString TZylComboBox::GetSelectedCaption() const {
  const int i = currentIndex();
  return i >= 0 && i < items_->Count() ? items_->Caption(i) : QString();
}

// Gives -1 when no row is current, without trying to convert an empty identifier.
int TZylComboBox::GetSelectedIntID() const { return currentIndex() < 0 ? -1 : ComboItems::IntID(GetSelectedID()); }

// An unknown identifier returns false and leaves the current row as it was.
bool TZylComboBox::SelectID(const QString& id) {
  const int i = items_->IndexOfID(id);
  if (i >= 0) setCurrentIndex(i);
  return i >= 0;
}

QString TZylComboBox::Text() const {
  const QString text = currentText();
  // A caption of a single space counts as no text, so callers need to test only for empty.
  return text == QLatin1String(" ") ? QString() : text;
}

QString TZylComboBox::GetSQLCondition(bool withAnd) const {
  // The control's own switch, as forms set it; a disabled container does not count.
  if (testAttribute(Qt::WA_ForceDisabled)) return {};
  return items_->SQLCondition(currentIndex(), withAnd);
}

void TZylComboBox::AppendSQLCondition(QString& where) const { AppendControlSQLCondition(where, *this); }

QString TZylComboBox::GetSelectionLabel(const QString& suffix) const {
  if (testAttribute(Qt::WA_ForceDisabled)) return {};
  return items_->SelectionLabel(Text(), suffix);
}

QTreeWidget* TZylComboBoxTreeView::TreeView() const { return treeView_; }

// Only stores the tree; its nodes are left as they are.
void TZylComboBoxTreeView::SetTreeView(QTreeWidget* tree) { treeView_ = tree; }
