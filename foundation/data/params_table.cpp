#include "foundation/data/params_table.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/sql_quote.h"
#include "platform/data/ib_database.h"
#include "platform/data/sql_connection.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <exception>

namespace {
QPointer<TParamsTable> g_shared;

QString where(const QString& section, const QString& designation) {
  return QStringLiteral(" where section=") + QuotedStr(section) + QStringLiteral(" and designation=") +
         QuotedStr(designation);
}
}  // namespace

TParamsTable::TParamsTable(QObject* owner) : QObject(owner), ds_(std::make_unique<TZylClientDataSet>()) {
  BindToGlobalServer(*ds_);
}

TParamsTable::~TParamsTable() = default;

TParamsTable& TParamsTable::Instance() {
  if (!g_shared) g_shared = new TParamsTable(QCoreApplication::instance());
  // The program may connect again (another database chosen): the shared
  // instance follows the current connection instead of keeping a dead one.
  TZylClientDataSet& ds = *g_shared->ds_;
  DbConnection* current = GetGlobalConnectionObject();
  DbConnection* bound = ds.BoundSQLConnection() ? static_cast<DbConnection*>(ds.BoundSQLConnection())
                                                : static_cast<DbConnection*>(ds.BoundIBDatabase());
  if (current && current != bound) BindToGlobalServer(ds);
  return *g_shared;
}

QString TParamsTable::GetValue(const QString& section, const QString& designation) {
  try {
    return Instance().ds_->GetSQLString(QStringLiteral("select valeur from PARAMS") + where(section, designation));
  } catch (const std::exception&) {
    return {};
  }
}

void TParamsTable::SetValue(const QString& section, const QString& designation, const QString& value) {
  TZylClientDataSet& ds = *Instance().ds_;
  // Decided by the row's existence, not by its value: a row holding the
  // empty text is updated, not doubled; duplicates already stored all take
  // the value, so that whichever one a reader gets is right.
  const int rows = ds.GetSQLInteger(QStringLiteral("select count(*) from PARAMS") + where(section, designation));
  if (rows == 0)
    ds.ExecSQL(QStringLiteral("Insert into PARAMS values (") + QuotedStr(section) + u',' + QuotedStr(designation) +
               u',' + QuotedStr(value) + u')');
  else
    ds.ExecSQL(QStringLiteral("update PARAMS set valeur = ") + QuotedStr(value) + where(section, designation));
}

bool TParamsTable::GetBool(const QString& section, const QString& designation) {
  return GetValue(section, designation) == QLatin1String("1");
}

void TParamsTable::SetBool(const QString& section, const QString& designation, bool flag) {
  SetValue(section, designation, flag ? QStringLiteral("1") : QStringLiteral("0"));
}
