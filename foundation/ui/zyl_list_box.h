/*
 * Joins a Qt list view to a ListBoxItems model and, in the derived class, to the rules that turn
 * those items into an SQL condition. Calls on the list go straight to the model, which the view
 * displays. The derived class hands its rules' own items to the base, so what is shown and what
 * the condition is built from are the same objects.
 */
#pragma once
// List boxes with an identifier beside each caption: TZylListBox, and
// TZylDatasetListBox, whose every item takes part in its condition.
#include "foundation/ui/dataset_list_box.h"
#include <QtWidgets/QListView>
#include <memory>

class DataSet;

class TZylListBox : public QListView {
  Q_OBJECT
public:
  explicit TZylListBox(QWidget* parent = nullptr);
  ~TZylListBox() override;

  ListBoxItems& Items() { return *items_; }
  const ListBoxItems& Items() const { return *items_; }
  void AjouterItem(const QString& id, const QString& caption) { items_->Add(id, caption); }
  void SupprimerItem(int index) { items_->Remove(index); }
  // The selected items, or the current one without multi-selection.
  void SupprimerSelection();
  void Clear() { items_->Clear(); }
  QStringList GetIDs() const { return items_->GetIDs(); }
  int Count() const { return items_->Count(); }

protected:
  // For subclasses whose rules own the items.
  TZylListBox(ListBoxItems& items, QWidget* parent);

private:
  void setup();
  // Empty when the items belong to a subclass's rules.
  std::unique_ptr<ListBoxItems> own_;
  // The model in use: own_ or the items passed to the protected constructor, which must outlive
  // their use by the view.
  ListBoxItems* items_;
};

class TZylDatasetListBox : public TZylListBox, public ISQLCondition {
  Q_OBJECT
public:
  explicit TZylDatasetListBox(QWidget* parent = nullptr);
  // Detaches the view from the model first: rules_, which owns the items, is destroyed before the
  // base class destructor runs.
  ~TZylDatasetListBox() override;

  DatasetListBox& Rules() { return *rules_; }
  const DatasetListBox& Rules() const { return *rules_; }
  QString Fieldname() const { return rules_->Fieldname; }
  void SetFieldname(const QString& name) { rules_->Fieldname = name; }
  QString FieldLabel() const { return rules_->FieldLabel; }
  void SetFieldLabel(const QString& label) { rules_->FieldLabel = label; }
  bool StringIdentifiers() const { return rules_->StringIdentifiers; }
  void SetStringIdentifiers(bool on) { rules_->StringIdentifiers = on; }

  virtual void LoadDataset(DataSet& dataset) { rules_->LoadDataset(dataset); }
  void AssignFrom(const TZylDatasetListBox& other) { rules_->AssignFrom(*other.rules_); }

  QString GetSQLCondition(bool withAnd) const override { return rules_->GetSQLCondition(withAnd); }
  void AppendSQLCondition(QString& where) const override { rules_->AppendSQLCondition(where); }
  QString GetSelectionLabel(const QString& suffix) const override { return rules_->GetSelectionLabel(suffix); }
  QString GetSQLConditionForField(const QString& fieldName, bool withAnd) {
    return rules_->GetSQLConditionForField(fieldName, withAnd);
  }

private:
  // The public constructor delegates here, so that the rules exist before the base needs their
  // items.
  TZylDatasetListBox(std::unique_ptr<DatasetListBox> rules, QWidget* parent);
  std::unique_ptr<DatasetListBox> rules_;
};
