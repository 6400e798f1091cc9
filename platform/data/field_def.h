#pragma once
// The definitions of the stored columns of a dataset: taken from the result
// set at open, or declared by code before CreateDataSet for an in-memory one.
#include "platform/data/field_types.h"
#include <QtCore/QList>
#include <QtCore/QString>

struct FieldDef {
  QString name;
  FieldType type = FieldType::Unknown;
  int size = 0;          // characters of a text, decimals of an amount
  bool required = false;
  QString originTable;   // the table and column the value is read from (empty for expressions)
  QString originColumn;
};

class FieldDefList {
public:
  // Raises when the name is already defined.
  FieldDef& Add(const QString& name, FieldType type, int size = 0, bool required = false);
  void Clear() { defs_.clear(); }
  int Count() const { return int(defs_.size()); }
  bool IsEmpty() const { return defs_.isEmpty(); }
  const FieldDef& operator[](int i) const { return defs_[i]; }
  FieldDef& operator[](int i) { return defs_[i]; }
  // Case-insensitive; -1 when absent.
  int IndexOf(const QString& name) const;
  const FieldDef* Find(const QString& name) const;
  const QList<FieldDef>& Items() const { return defs_; }
  void Assign(const QList<FieldDef>& defs) { defs_ = defs; }

private:
  QList<FieldDef> defs_;
};
