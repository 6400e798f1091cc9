#pragma once
// A provider: reads rows for client datasets through its query and writes
// their changes back. Several datasets may share one provider.
//   provider.Options  AllowCommandText lets a client send its own select;
//                     without it a client's text is refused and the query's
//                     own SQL is read.
//   provider.UpdateMode  how updates and deletes find their row.
#include "platform/data/field_types.h"
#include "platform/data/update_delta.h"
#include <QtCore/QFlags>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class ParamList;
class SqlQuery;
class Statement;

class DataSetProvider : public QObject {
public:
  enum class Option {
    AllowCommandText = 0x1,
    CascadeUpdates = 0x2,         // kept for the server's cascades; nothing to do on the client
    AllowMultiRecordUpdates = 0x4,
    AutoRefresh = 0x8,            // written rows take the values the database gives back
    PropagateChanges = 0x10,      // same as AutoRefresh for the rows of a client
  };
  Q_DECLARE_FLAGS(Options, Option)

  explicit DataSetProvider(QObject* owner = nullptr);
  // A provider owning its query.
  DataSetProvider(std::unique_ptr<SqlQuery> query, QObject* owner = nullptr);
  ~DataSetProvider() override;

  const QString& Name() const { return name_; }
  void SetName(const QString& name) { name_ = name; }
  Options ProviderOptions;
  UpdateMode Mode = UpdateMode::WhereAll;
  // The table written to; empty: the first table of the select's FROM.
  QString UpdateTableName;
  // The fields that identify a row; empty: the table's primary key.
  QStringList KeyFields;

  SqlQuery* Query() const;
  void SetQuery(SqlQuery* query);

  // Reads the rows of `commandText` (or of the query's SQL when empty).
  void Fetch(const QString& commandText, const ParamList& params, const std::function<void(Statement&)>& reader);
  qint64 Execute(const QString& commandText, const ParamList& params);
  // Writes the changes in one unit; see UpdateResolver.
  ApplyResult ApplyUpdates(const Delta& delta, int maxErrors);

  // The primary key columns of a table (read once).
  QStringList PrimaryKeyOf(const QString& table);

private:
  QString textFor(const QString& commandText) const;

  QString name_;
  QPointer<SqlQuery> query_;
  std::unique_ptr<SqlQuery> ownedQuery_;
  QHash<QString, QStringList> primaryKeys_;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(DataSetProvider::Options)
