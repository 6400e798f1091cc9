#pragma once
// Test helper: a dataset whose rows come from the test, read again at each
// open, so that loads that close and reopen see the same rows.
#include "platform/data/dataset.h"
#include <QtCore/QList>
#include <QtCore/QVariant>

class RowsDataSet : public DataSet {
public:
  RowsDataSet(QList<FieldDef> columns, QList<QVariantList> rows) : columns_(std::move(columns)), rows_(std::move(rows)) {}
  ~RowsDataSet() override { Close(); }

  int opens = 0;

  static FieldDef def(const char* name, FieldType type, int size = 0) {
    FieldDef d;
    d.name = QLatin1String(name);
    d.type = type;
    d.size = size;
    return d;
  }

  // designation/ID rows: ("6A", 7), ...; the identifiers as integers.
  static QList<FieldDef> ReferenceColumns(FieldType checkType = FieldType::Unknown) {
    QList<FieldDef> cols{def("ID", FieldType::Integer), def("DESIGNATION", FieldType::String, 40)};
    if (checkType != FieldType::Unknown) cols << def("COCHE", checkType, checkType == FieldType::String ? 1 : 0);
    return cols;
  }

protected:
  void InternalOpen() override {
    ++opens;
    SetupFields(columns_);
    for (const QVariantList& r : rows_) {
      const int id = Rows().Append();
      QVariant* v = Rows().Values(id);
      for (int c = 0; c < int(ColumnSlots().size()); ++c)
        if (ColumnSlots()[std::size_t(c)] >= 0) v[ColumnSlots()[std::size_t(c)]] = r.value(c);
    }
  }

private:
  QList<FieldDef> columns_;
  QList<QVariantList> rows_;
};
