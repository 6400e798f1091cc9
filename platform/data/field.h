#pragma once
// One field of a dataset: reads and writes the value of the current record.
//   ds.FieldByName("NOM").AsString()   ds.FieldByName("MONTANT").AsMoney()
//   ds.FieldByName("NOM").SetAsString("Durand")   (dataset in Edit or Insert)
// Fields of an open dataset live until its next open with other columns; a
// field declared by code lives as long as its dataset.
#include "platform/data/field_types.h"
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>

class DataSet;
class Money;
class DateTime;

class Field {
public:
  Field(DataSet& owner, const QString& name, FieldType type, int size, FieldKind kind, bool declared);
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  DataSet& Dataset() const { return *ds_; }
  const QString& FieldName() const { return name_; }
  FieldType DataType() const { return type_; }
  FieldKind Kind() const { return kind_; }
  // Characters of a text, decimals of an amount.
  int Size() const { return size_; }
  // Position in the dataset's fields.
  int Index() const { return index_; }
  // Declared by code (kept across opens) rather than made from a column.
  bool IsDeclared() const { return declared_; }
  // The kind the field was declared with (Data for a field made from a column).
  FieldKind DeclaredKind() const { return declaredKind_; }
  // Holds a column of the result set (a declared data field whose column is
  // missing is calculated instead).
  bool IsStored() const { return kind_ == FieldKind::Data; }
  bool IsCalculated() const { return kind_ != FieldKind::Data; }

  bool IsNull() const;
  QVariant Value() const;
  // The value the record had when read (the current one for an unchanged record).
  QVariant OldValue() const;

  QString AsString() const;
  int AsInteger() const;
  qint64 AsLargeInt() const;
  double AsFloat() const;
  Money AsMoney() const;
  DateTime AsDateTime() const;
  bool AsBoolean() const;
  QByteArray AsBytes() const;
  // The text shown in a grid or an editor: DisplayFormat when set, amounts
  // and floats with the locale's decimal separator.
  QString DisplayText() const;
  // The same text for a value of this field read elsewhere (another row).
  // OnGetText is not asked: it reads the row, which a lone value lacks.
  QString DisplayTextOf(const QVariant& value) const;
  // The value and the shown text on a visible row (0-based) of the dataset;
  // -1 is the current record (pending values of an edit included).
  QVariant ValueAt(int row) const;
  QString DisplayTextAt(int row) const;

  // Writes need the dataset in Edit or Insert (or the field being computed in
  // OnCalcFields); the value is converted to the field's type or raises.
  void SetValue(const QVariant& value);
  void Clear() { SetValue(QVariant()); }
  void SetAsString(const QString& value);
  void SetAsInteger(int value);
  void SetAsLargeInt(qint64 value);
  void SetAsFloat(double value);
  void SetAsMoney(Money value);
  void SetAsDateTime(DateTime value);
  void SetAsBoolean(bool value);
  void SetAsBytes(const QByteArray& value);

  // Where the value comes from: "TABLE.COLUMN" of the result set.
  QString Origin() const;
  const QString& OriginTable() const { return originTable_; }
  const QString& OriginColumn() const { return originColumn_; }

  // Presentation and checks, set by code (kept for declared fields).
  QString DisplayFormat;
  QString DisplayLabel;   // column title; the field name when empty
  int DisplayWidth = 0;   // characters; 0 lets the grid choose
  bool Visible = true;
  bool ReadOnly = false;
  bool Required = false;  // checked by Post
  ProviderFlags Flags = ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere;
  // Called after a value was written to the field.
  std::function<void(Field&)> OnChange;
  // The shown text of the field on a row (see ValueAt), in place of the
  // formatted value: a code shown by its name, a text built from several
  // columns. Read by DisplayText, DisplayTextAt and the grids.
  std::function<QString(const Field& field, int row)> OnGetText;
  // The edit mask the data-aware edits give their control, in the forms'
  // own notation (">99999.99999.aaaaaaaaaaa.99;0;_"); empty: none.
  QString EditMask;

  // Lookup fields: the value of LookupResultField in LookupDataSet on the row
  // whose LookupKeyFields equal this dataset's KeyFields ("A;B" lists).
  QString KeyFields;
  DataSet* LookupDataSet = nullptr;
  QString LookupKeyFields;
  QString LookupResultField;

  // Aggregate fields: "sum(MONTANT)", "count(*)", "min(F)", "max(F)", "avg(F)".
  QString Expression;

  QString Title() const { return DisplayLabel.isEmpty() ? name_ : DisplayLabel; }
  // Position of the value in a row of the dataset; -1 for lookup and aggregate fields.
  int Slot() const { return slot_; }

private:
  friend class DataSet;
  DataSet* ds_;
  QString name_;
  FieldType type_;
  FieldType declaredType_;
  int size_;
  FieldKind kind_;
  FieldKind declaredKind_;
  bool declared_;
  int index_ = -1;
  int slot_ = -1;  // position in the row's values (data and calculated fields)
  QString originTable_;
  QString originColumn_;
};
