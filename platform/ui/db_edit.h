#pragma once
// The data-aware line edit of record forms, bound to one field:
//   auto* nom = new TDBEdit(this);  nom->SetDataSet(&ds);  nom->SetDataField("DESIGNATION");
// It shows the field of the current record; typing puts the record in edit
// mode (when the dataset can be edited) and the text is written back to the
// field on leaving the edit and before the record posts. Escape shows the
// field again and drops the typing.
#include "platform/ui/field_data_link.h"
#include <QtWidgets/QLineEdit>
#include <functional>

class DataSet;

class TDBEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TDBEdit(QWidget* parent = nullptr);
  ~TDBEdit() override;

  void SetDataSet(DataSet* dataSet);
  DataSet* GetDataSet() const { return link_.dataSet(); }
  void SetDataField(const QString& name) { link_.SetFieldName(name); }
  const QString& DataField() const { return link_.FieldName(); }
  Field* GetField() const { return link_.GetField(); }
  // Text typed and not yet written to the field.
  bool IsModified() const { return link_.IsModified(); }
  // How the text is written to the field; unset: as text, which the field
  // converts (an amount edit gives its amount to the cent, for instance).
  std::function<QVariant(const QString& text)> TextToValue;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void showField();
  void textTyped();

  FieldDataLink link_;
  bool showing_ = false;
};
