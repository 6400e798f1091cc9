#pragma once
// The single-choice filter combo: one identifier beside each caption, the
// optional "no choice" and "Aucun" items, and the condition "F=id" (or
// "F is null") of the item selected.
#include "foundation/ui/combo_items.h"
#include "foundation/ui/sql_condition.h"
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>

class DataSet;
class QTreeWidget;

class TZylComboBox : public QComboBox, public ISQLCondition {
  Q_OBJECT
public:
  explicit TZylComboBox(QWidget* parent = nullptr);
  ~TZylComboBox() override;

  ComboItems& Items() { return *items_; }
  const ComboItems& Items() const { return *items_; }
  QString Fieldname() const { return items_->Fieldname; }
  void SetFieldname(const QString& name) { items_->Fieldname = name; }
  QString FieldLabel() const { return items_->FieldLabel; }
  void SetFieldLabel(const QString& label) { items_->FieldLabel = label; }
  bool StringIdentifiers() const { return items_->StringIdentifiers; }
  void SetStringIdentifiers(bool on) { items_->StringIdentifiers = on; }
  bool WithNoneSelection() const { return items_->WithNoneSelection(); }
  void SetWithNoneSelection(bool on) { items_->SetWithNoneSelection(on); }
  bool NoChoiceAllowed() const { return items_->NoChoiceAllowed(); }
  void SetNoChoiceAllowed(bool on) { items_->SetNoChoiceAllowed(on); }
  QString NoChoiceDesignation() const { return items_->NoChoiceDesignation(); }
  void SetNoChoiceDesignation(const QString& text) { items_->SetNoChoiceDesignation(text); }
  QStringList ItemsIDs() const { return items_->ItemsIDs(); }

  // Appends the item and selects the first one.
  void AjouterItem(const QString& id, const QString& caption);
  // The special items back, the first item selected.
  void Clear();
  void LoadDataset(DataSet& dataset);
  void LoadDatasetField(DataSet& dataset, const QString& fieldName, const QString& fieldLabel, bool withNone);
  void LoadDatasetTree(DataSet& dataset) { LoadDataset(dataset); }

  QString GetSelectedID() const;
  QString GetSelectedCaption() const;
  // -1 when nothing is selected or the identifier is not a number.
  int GetSelectedIntID() const;
  int IndexOfID(const QString& id) const { return items_->IndexOfID(id); }
  bool SelectID(const QString& id);
  // The text shown; a single blank reads as empty.
  QString Text() const;

  QString GetSQLCondition(bool withAnd) const override;
  void AppendSQLCondition(QString& where) const override;
  QString GetSelectionLabel(const QString& suffix) const override;

private:
  void selectFirst();
  // A child: it outlives the combo's own destruction, which still reads it.
  ComboItems* items_;
};

class TZylDatasetComboBox : public TZylComboBox {
  Q_OBJECT
public:
  using TZylComboBox::TZylComboBox;
};

// Keeps the tree view a form gives it; nothing depends on it.
class TZylComboBoxTreeView : public TZylDatasetComboBox {
  Q_OBJECT
public:
  using TZylDatasetComboBox::TZylDatasetComboBox;
  QTreeWidget* TreeView() const;
  void SetTreeView(QTreeWidget* tree);

private:
  QPointer<QTreeWidget> treeView_;
};
