#pragma once
// The named parameters of a command text (":ID"), typed and set before the
// dataset opens or executes:
//   ds.SetCommandText("select * from INDIVIDU where ID = :ID");
//   ds.Params().ParamByName("ID").SetAsInteger(12);
#include "platform/data/field_types.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <memory>

class Money;
class DateTime;

class Param {
public:
  explicit Param(const QString& name) : name_(name) {}
  const QString& Name() const { return name_; }
  // The type the value is converted to (Unknown: as given).
  FieldType DataType() const { return type_; }
  void SetDataType(FieldType type);
  const QVariant& Value() const { return value_; }
  bool IsNull() const { return !value_.isValid() || value_.isNull(); }
  void SetValue(const QVariant& value);
  void Clear() { value_ = QVariant(); }
  void SetAsString(const QString& v);
  void SetAsInteger(int v);
  void SetAsLargeInt(qint64 v);
  void SetAsFloat(double v);
  void SetAsMoney(Money v);
  void SetAsDateTime(DateTime v);
  void SetAsDate(DateTime v);
  void SetAsBoolean(bool v);

private:
  QString name_;
  FieldType type_ = FieldType::Unknown;
  QVariant value_;
};

class ParamList {
public:
  int Count() const { return int(items_.size()); }
  Param& operator[](int i) const { return *items_[i]; }
  // Case-insensitive; raises "Paramètre 'X' non trouvé".
  Param& ParamByName(const QString& name) const;
  Param* FindParam(const QString& name) const;
  Param& Add(const QString& name, FieldType type = FieldType::Unknown);
  void Clear() { items_.clear(); }
  // The parameters of a command text, once each, in order; those already
  // known keep their type and value.
  void ParseSql(const QString& sql);

private:
  QList<std::shared_ptr<Param>> items_;
  // The names of the last text parsed: a dataset given the same text again
  // (a reader's balances, at every passage) is not parsed again.
  QString dernierTexte_;
  QStringList derniersNoms_;
};
