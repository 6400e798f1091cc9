#include "foundation/data/params_table.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/sql_quote.h"
#include "platform/data/ib_database.h"
#include "platform/data/sql_connection.h"
#include "foundation/common/workstation.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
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
  // PARAMS has no unique key (older databases hold duplicates), so one
  // statement alone does not keep two workstations from both inserting a new
  // designation: each first takes the item in LOCK, whose key makes the
  // second wait for the first's commit and then update the row it inserted.
  // The lock row goes with the transaction. Duplicates already stored all
  // take the value, so that whichever one a reader gets is right.
  const QString item = QString::fromLatin1(
      QCryptographicHash::hash((section + u'\n' + designation).toUtf8(), QCryptographicHash::Md5).toHex());
  ds.InWriteTransaction([&] {
    ds.ExecSQL(QStringLiteral("insert into LOCK (LOCK_NAME, LOCK_TABLE, LOCK_VALUE, COMPUTER_NAME, DATE_LOCK) "
                              "values ('PARAMS', 'PARAMS', ") +
               QuotedStr(item) + u',' + QuotedStr(GetNomOrdinateur()) + QStringLiteral(", current_timestamp)"));
    ds.ExecSQL(QStringLiteral("update or insert into PARAMS (\"SECTION\", DESIGNATION, VALEUR) values (") +
               QuotedStr(section) + u',' + QuotedStr(designation) + u',' + QuotedStr(value) +
               QStringLiteral(") matching (\"SECTION\", DESIGNATION)"));
    ds.ExecSQL(QStringLiteral("delete from LOCK where LOCK_TABLE = 'PARAMS' and LOCK_VALUE = ") + QuotedStr(item));
  });
}

bool TParamsTable::GetBool(const QString& section, const QString& designation) {
  return GetValue(section, designation) == QLatin1String("1");
}

void TParamsTable::SetBool(const QString& section, const QString& designation, bool flag) {
  SetValue(section, designation, flag ? QStringLiteral("1") : QStringLiteral("0"));
}
