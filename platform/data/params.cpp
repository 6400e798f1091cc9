/*
 * Keeps the typed values of a command's named parameters and matches their list to the command
 * text. A value set without a typed setter is coerced to the declared type, while the typed
 * setters replace type and value together. Parsing a text rebuilds the list but carries over the
 * Param objects whose names remain, so their values survive a change of text.
 */
#include "platform/data/params.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/field_value.h"
#include "platform/db/statement.h"

void Param::SetDataType(FieldType type) {
  type_ = type;
  // A value set before its type is converted here; a null stays as it is.
  if (!IsNull()) value_ = FieldValue::coerce(type_, value_);
}

void Param::SetValue(const QVariant& value) {
  value_ = type_ == FieldType::Unknown ? value : FieldValue::coerce(type_, value);
}

void Param::SetAsString(const QString& v) { type_ = FieldType::String; value_ = v; }
void Param::SetAsInteger(int v) { type_ = FieldType::Integer; value_ = v; }
void Param::SetAsLargeInt(qint64 v) { type_ = FieldType::LargeInt; value_ = qlonglong(v); }
void Param::SetAsFloat(double v) { type_ = FieldType::Float; value_ = v; }
void Param::SetAsMoney(Money v) { type_ = FieldType::Money; value_ = QVariant::fromValue(v); }
void Param::SetAsDateTime(DateTime v) { type_ = FieldType::DateTime; value_ = QVariant::fromValue(v); }
void Param::SetAsDate(DateTime v) { type_ = FieldType::Date; value_ = QVariant::fromValue(v.datePart()); }
void Param::SetAsBoolean(bool v) { type_ = FieldType::Boolean; value_ = v; }

Param* ParamList::FindParam(const QString& name) const {
  for (const auto& p : items_)
    if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
  return nullptr;
}

Param& ParamList::ParamByName(const QString& name) const {
  Param* p = FindParam(name);
  if (!p) throw Error(QStringLiteral("Paramètre '%1' non trouvé").arg(name));
  return *p;
}

Param& ParamList::Add(const QString& name, FieldType type) {
  // An existing parameter keeps its own type: the one passed in is ignored.
  if (Param* p = FindParam(name)) return *p;
  auto p = std::make_shared<Param>(name);
  p->SetDataType(type);
  items_.append(p);
  return *p;
}

void ParamList::ParseSql(const QString& sql) {
  // Only the parsing is skipped for an unchanged text. The list is still rebuilt below, so
  // parameters dropped by Clear come back.
  if (sql != dernierTexte_) {
    derniersNoms_ = parseNamedParameters(sql).names;
    dernierTexte_ = sql;
  }
  const QStringList& names = derniersNoms_;
  QList<std::shared_ptr<Param>> next;
  for (const QString& name : names) {
    if (name.isEmpty()) continue;
    bool seen = false;
    // Names differing only in case are one parameter: ID, NOM, id gives ID, NOM.
    for (const auto& p : next) seen = seen || p->Name().compare(name, Qt::CaseInsensitive) == 0;
    if (seen) continue;
    std::shared_ptr<Param> kept;
    for (const auto& p : items_)
      if (p->Name().compare(name, Qt::CaseInsensitive) == 0) kept = p;
    next.append(kept ? kept : std::make_shared<Param>(name));
  }
  items_ = next;
}
