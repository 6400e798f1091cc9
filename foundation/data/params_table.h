#pragma once
// TParamsTable: the small site settings of PARAMS (section, designation,
// value), read and written through one shared instance on the program's
// current connection.
//
//   if (TParamsTable::GetBool("BJ", "BJTicket")) ...
//   TParamsTable::SetValue("GUI", "CanMofifiedHeritedAccess", "1");
#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>

class TZylClientDataSet;

class TParamsTable : public QObject {
public:
  explicit TParamsTable(QObject* owner = nullptr);
  ~TParamsTable() override;

  // The shared instance, created at first use (owned by the application)
  // and kept on the program's current connection.
  static TParamsTable& Instance();

  // The value as text; empty on any error or when there is no row.
  static QString GetValue(const QString& section, const QString& designation);
  // Updates every row of that section and designation, or inserts one when
  // there is none, in one transaction: two workstations setting a new
  // designation at once leave one row. The database's error reaches the caller.
  static void SetValue(const QString& section, const QString& designation, const QString& value);
  // True when the value is "1".
  static bool GetBool(const QString& section, const QString& designation);
  static void SetBool(const QString& section, const QString& designation, bool flag);

  TZylClientDataSet& Dataset() { return *ds_; }

private:
  std::unique_ptr<TZylClientDataSet> ds_;
};
