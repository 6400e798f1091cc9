/*
 * Keeps named sort orders in a list where adding a name again, whatever its case, updates the
 * existing entry in place.
 */
#include "platform/data/index_def.h"

IndexDef& IndexDefList::Add(const QString& name, const QString& fields, IndexOptions options) {
  if (IndexDef* existing = Find(name)) {
    existing->fields = fields;
    existing->options = options;
    // These named fields of the list just replaced.
    existing->descFields.clear();
    return *existing;
  }
  defs_.append(IndexDef{name, fields, QString(), options});
  return defs_.last();
}

IndexDef* IndexDefList::Find(const QString& name, Qt::CaseSensitivity cs) {
  for (IndexDef& d : defs_)
    if (d.name.compare(name, cs) == 0) return &d;
  return nullptr;
}

const IndexDef* IndexDefList::Find(const QString& name, Qt::CaseSensitivity cs) const {
  return const_cast<IndexDefList*>(this)->Find(name, cs);
}
