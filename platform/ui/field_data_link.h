#pragma once
// What a data-aware editor holds: the link to one field of a dataset.
//   link.SetDataSet(&ds); link.SetFieldName("NOM");
//   link.OnDataChange = [&] { edit->setText(link.GetField() ? link.GetField()->DisplayText() : QString()); };
//   link.OnUpdateData = [&] { link.GetField()->SetAsString(edit->text()); };
//   on the control's edits: if (link.Edit()) link.Modified();
// The editor shows the field again whenever the record moves or its value
// changes, and writes its pending text back before the record is posted.
#include "platform/data/data_link.h"
#include <QtCore/QString>
#include <functional>

class Field;

class FieldDataLink : public DataLink {
public:
  void SetFieldName(const QString& name);
  const QString& FieldName() const { return fieldName_; }
  // The field in the open dataset; nullptr when closed or absent.
  Field* GetField() const;
  // Puts the dataset in edit mode when it can be; true when it is editing.
  bool Edit();
  // The control holds a value not yet written to the field.
  void Modified() { modified_ = true; }
  bool IsModified() const { return modified_; }
  // Drops the control's pending value and shows the field again (OnDataChange).
  void Reset() { dataChange(); }
  // Writes the control's pending value now (OnUpdateData).
  void UpdateRecord();
  // The field can take a value: dataset open and writable, field not read-only.
  bool CanModify() const;

  std::function<void()> OnDataChange;
  std::function<void()> OnUpdateData;
  std::function<void()> OnEditingChange;

private:
  void ActiveChanged() override { dataChange(); }
  void DataSetChanged() override { dataChange(); }
  void DataSetScrolled() override { dataChange(); }
  void RecordChanged(Field* field) override;
  void EditingChanged() override;
  void UpdateData() override { UpdateRecord(); }
  void dataChange();

  QString fieldName_;
  bool modified_ = false;
  bool updating_ = false;
};
