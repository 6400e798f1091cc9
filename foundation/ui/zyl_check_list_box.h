/*
 * Gives forms a list view whose rows carry an identifier, a caption and a check, held in a
 * CheckListItems model. The plain list can own that model; the dataset list uses the items inside
 * its DatasetCheckList, so the view and the rules work on the same rows. A user's click goes
 * through ClickCheck and then OnClickCheck, whereas checks set by code go straight to the model.
 * Nearly all the other methods only forward to the model or to the rules.
 */
#pragma once
// Check lists with an identifier beside each caption: TZylCheckListBox, and
// TZylDatasetCheckListBox, loaded from a reference dataset, whose checks
// give an SQL condition and a criteria line.
#include "foundation/ui/dataset_check_list.h"
#include <QtWidgets/QListView>
#include <functional>
#include <memory>

class DataSet;

class TZylCheckListBox : public QListView {
  Q_OBJECT
public:
  explicit TZylCheckListBox(QWidget* parent = nullptr);
  // Detaches the model first: own_ is destroyed before the QListView part, which would otherwise
  // still be attached to it.
  ~TZylCheckListBox() override;

  CheckListItems& Items() { return *items_; }
  const CheckListItems& Items() const { return *items_; }
  int Count() const { return items_->Count(); }

  QStringList GetIDs() const { return items_->GetIDs(); }
  QStringList GetCheckedIDs() const { return items_->GetCheckedIDs(); }
  QStringList GetUncheckedIDs() const { return items_->GetUncheckedIDs(); }
  QStringList GetCheckedItems() const { return items_->GetCheckedItems(); }
  QStringList GetUncheckedItems() const { return items_->GetUncheckedItems(); }
  void SetCheckedIDs(const QString& commaText) { items_->SetCheckedIDs(commaText); }
  bool IsAllChecked() const { return items_->IsAllChecked(); }
  bool IsNoneChecked() const { return items_->IsNoneChecked(); }
  bool IsAllOrNoneChecked() const { return items_->IsAllOrNoneChecked(); }
  // Virtual, like UnCheckAll, so that a subclass can update what depends on the checks;
  // OnClickCheck is not called from here.
  virtual void CheckAll() { items_->CheckAll(); }
  virtual void UnCheckAll() { items_->UnCheckAll(); }
  void AjouterItem(const QString& id, const QString& caption) { items_->Add(id, caption, false); }
  void AjouterItemCoche(const QString& id, const QString& caption) { items_->Add(id, caption, true); }
  void CheckID(int id) { items_->CheckID(id); }
  bool IsIDChecked(int id) const { return items_->IsIDChecked(id); }
  void Clear() { items_->Clear(); }

  // Shows the items in that many columns (1: a plain list).
  void SetColumns(int columns);

  // The user checked or unchecked an item (its row).
  std::function<void(int row)> OnClickCheck;

protected:
  // For subclasses whose rules own the items.
  TZylCheckListBox(CheckListItems& items, QWidget* parent);
  // A check clicked by the user; subclasses act before the form hears of it.
  virtual void ClickCheck(int row);

private:
  // Shared by both constructors, and needs items_ to be set: it attaches the model and connects
  // its CheckClicked signal to ClickCheck.
  void setup();
  // Null when a subclass supplies the items.
  std::unique_ptr<CheckListItems> own_;
  // Never null and not owned through this pointer: it points to own_ or to the subclass's items.
  // Declared after own_ because the public constructor initialises it from there.
  CheckListItems* items_;
};

class TZylDatasetCheckListBox : public TZylCheckListBox, public ISQLCondition {
  Q_OBJECT
public:
  explicit TZylDatasetCheckListBox(QWidget* parent = nullptr);
  // Detaches the model while rules_ still exists, since the items belong to the rules and the base
  // destructor runs only after they are gone.
  ~TZylDatasetCheckListBox() override;

  DatasetCheckList& Rules() { return *rules_; }
  const DatasetCheckList& Rules() const { return *rules_; }
  QString Fieldname() const { return rules_->Fieldname; }
  void SetFieldname(const QString& name) { rules_->Fieldname = name; }
  QString FieldLabel() const { return rules_->FieldLabel; }
  void SetFieldLabel(const QString& label) { rules_->FieldLabel = label; }
  QString CheckFieldName() const { return rules_->CheckFieldName; }
  void SetCheckFieldName(const QString& name) { rules_->CheckFieldName = name; }
  bool StringIdentifiers() const { return rules_->StringIdentifiers; }
  void SetStringIdentifiers(bool on) { rules_->StringIdentifiers = on; }
  void SetNoneSelectionDesignation(const QString& text) { rules_->NoneSelectionDesignation = text; }

  // Virtual so that a subclass can act once the rows are loaded, as the tree view variant does to
  // refresh its node.
  virtual void LoadDataset(DataSet& dataset, bool withNone = false) { rules_->LoadDataset(dataset, withNone); }
  virtual void LoadOpenDataset(DataSet& dataset, bool withNone = false) { rules_->LoadOpenDataset(dataset, withNone); }
  virtual void LoadDatasetCheckField(DataSet& dataset, const QString& checkFieldName, bool withNone = false) {
    rules_->LoadDatasetCheckField(dataset, checkFieldName, withNone);
  }
  void SaveChecksToDataset() { rules_->SaveChecksToDataset(); }

  // With Fieldname REGIME and rows 1 to 4 of which only 1 is unchecked, GetSQLCondition(false)
  // gives " (REGIME in (2,3,4)) ".
  QString GetSQLCondition(bool withAnd) const override { return rules_->GetSQLCondition(withAnd); }
  void AppendSQLCondition(QString& where) const override { rules_->AppendSQLCondition(where); }
  QString GetSelectionLabel(const QString& suffix) const override { return rules_->GetSelectionLabel(suffix); }
  QString GetSQLConditionForField(const QString& fieldName, bool withAnd) {
    return rules_->GetSQLConditionForField(fieldName, withAnd);
  }
  void AppendSQLConditionForField(QString& where, const QString& fieldName) {
    rules_->AppendSQLConditionForField(where, fieldName);
  }
  QString GetSQLConditionOnCaptions(bool withField) const { return rules_->GetSQLConditionOnCaptions(withField); }
  QString GetCheckedCaptionsText(const QString& suffix, bool quote) const {
    return rules_->GetCheckedCaptionsText(suffix, quote);
  }
  QString GetUncheckedCaptionsText(const QString& suffix, bool quote) const {
    return rules_->GetUncheckedCaptionsText(suffix, quote);
  }
  QString GetSelectionLabelLines(const QString& suffix) const { return rules_->GetSelectionLabelLines(suffix); }

private:
  // The base class is built from rules->Items() before the pointer is moved into rules_. The move
  // leaves the rules object where it is, so the base's pointer to the items stays valid.
  TZylDatasetCheckListBox(std::unique_ptr<DatasetCheckList> rules, QWidget* parent);
  // Owns the items the base class shows; it must not be replaced while the view is attached to
  // them.
  std::unique_ptr<DatasetCheckList> rules_;
};
