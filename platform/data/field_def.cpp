/*
 * Stores column definitions and finds them by a linear scan of names that ignores case, which Add
 * runs first to refuse a duplicate.
 */
#include "platform/data/field_def.h"
#include "platform/base/errors.h"

FieldDef& FieldDefList::Add(const QString& name, FieldType type, int size, bool required) {
  if (IndexOf(name) >= 0) throw Error(QStringLiteral("Nom de champ en double : %1").arg(name));
  FieldDef def;
  def.name = name;
  def.type = type;
  def.size = size;
  def.required = required;
  defs_.append(def);
  // The reference points into defs_, so a later Add may invalidate it by growing the list.
  return defs_.last();
}

int FieldDefList::IndexOf(const QString& name) const {
  for (int i = 0; i < defs_.size(); ++i)
    if (defs_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

const FieldDef* FieldDefList::Find(const QString& name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : &defs_[i];
}
