#pragma once
// Named sort orders of a dataset, chosen with IndexName.
#include "platform/data/field_types.h"
#include <QtCore/QList>
#include <QtCore/QString>

struct IndexDef {
  QString name;
  QString fields;      // "NOM;PRENOM"
  QString descFields;  // fields of `fields` sorted descending ("" with the Descending option: all)
  IndexOptions options;
};

class IndexDefList {
public:
  // Adds or replaces the definition of that name.
  IndexDef& Add(const QString& name, const QString& fields, IndexOptions options = {});
  void Clear() { defs_.clear(); }
  int Count() const { return int(defs_.size()); }
  const IndexDef& operator[](int i) const { return defs_[i]; }
  IndexDef& operator[](int i) { return defs_[i]; }
  // Names compared exactly, or case-insensitively when asked.
  IndexDef* Find(const QString& name, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
  const IndexDef* Find(const QString& name, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;

private:
  QList<IndexDef> defs_;
};
