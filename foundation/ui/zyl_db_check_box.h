#pragma once
// The data-aware check box of record forms: bound to a field, it puts the
// record in edit mode when toggled (or on Backspace), shows the field again
// on Escape and writes its state back on exit and before the record posts.
#include "foundation/ui/db_check_values.h"
#include "platform/ui/field_data_link.h"
#include <QtWidgets/QCheckBox>

class DataSet;

class TZylDBCheckBox : public QCheckBox {
  Q_OBJECT
public:
  explicit TZylDBCheckBox(QWidget* parent = nullptr);
  ~TZylDBCheckBox() override;

  void SetDataSet(DataSet* dataSet) { link_.SetDataSet(dataSet); showField(); }
  DataSet* GetDataSet() const { return link_.dataSet(); }
  void SetDataField(const QString& name) { link_.SetFieldName(name); }
  const QString& DataField() const { return link_.FieldName(); }
  Field* GetField() const { return link_.GetField(); }

  bool ReadOnly = false;
  // ";"-separated texts that read as checked; the first one is written.
  QString ValueChecked() const { return values_.ValueChecked; }
  void SetValueChecked(const QString& values);
  QString ValueUnchecked() const { return values_.ValueUnchecked; }
  void SetValueUnchecked(const QString& values);
  // The grey state, which clears the field, can be chosen.
  void SetAllowGrayed(bool on) { setTristate(on); }

protected:
  void nextCheckState() override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void showField();
  void writeField();

  FieldDataLink link_;
  DBCheckValues values_;
};
