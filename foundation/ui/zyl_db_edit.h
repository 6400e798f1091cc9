#pragma once
// The data-aware line edit of record forms: shows its field, takes the
// field's edit mask, puts the record in edit mode on typing and writes the
// text back on exit and before the record posts.
#include "foundation/ui/zyl_mask_edit.h"
#include "platform/ui/field_data_link.h"

class DataSet;

class TZylDBEdit : public TZylMaskEdit {
public:
  explicit TZylDBEdit(QWidget* parent = nullptr);
  ~TZylDBEdit() override;

  void SetDataSet(DataSet* dataSet) { link_.SetDataSet(dataSet); showField(); }
  DataSet* GetDataSet() const { return link_.dataSet(); }
  void SetDataField(const QString& name) { link_.SetFieldName(name); showField(); }
  const QString& DataField() const { return link_.FieldName(); }
  Field* GetField() const { return link_.GetField(); }
  // Shown only, never typed into, whatever the record allows.
  void SetReadOnlyField(bool on) {
    readOnly_ = on;
    showField();
  }

protected:
  void focusOutEvent(QFocusEvent* event) override;

private:
  void showField();
  void writeField();

  FieldDataLink link_;
  bool showing_ = false;
  bool readOnly_ = false;
};
