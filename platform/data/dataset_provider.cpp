/*
 * Carries the reads and writes of client datasets over a single SqlQuery, which may be borrowed or
 * owned. Fetch and Execute let textFor choose the SQL and then hand it to the query. ApplyUpdates
 * leaves the writing to an UpdateResolver built on this provider.
 */
#include "platform/data/dataset_provider.h"
#include "platform/base/errors.h"
#include "platform/data/sql_query.h"
#include "platform/data/update_resolver.h"
#include "platform/db/statement.h"

DataSetProvider::DataSetProvider(QObject* owner) : QObject(owner) {}

// query_ is declared before ownedQuery_ and so is initialised first, while the argument still
// holds the pointer. Swapping the two members would leave query_ null.
DataSetProvider::DataSetProvider(std::unique_ptr<SqlQuery> query, QObject* owner)
    : QObject(owner), query_(query.get()), ownedQuery_(std::move(query)) {}

// Defined here because the unique_ptr needs the complete SqlQuery to delete it, and the header
// only declares that class.
DataSetProvider::~DataSetProvider() = default;

SqlQuery* DataSetProvider::Query() const { return query_.data(); }

void DataSetProvider::SetQuery(SqlQuery* query) {
  // Passing the owned query again keeps it; any other pointer, null included, destroys it.
  if (ownedQuery_ && ownedQuery_.get() != query) ownedQuery_.reset();
  query_ = query;
}

// Blank text counts as none and selects the query's own SQL.
QString DataSetProvider::textFor(const QString& commandText) const {
  if (!query_) throw Error(QStringLiteral("Le fournisseur %1 n'a pas de requête").arg(name_));
  if (commandText.trimmed().isEmpty()) {
    if (query_->SQL.trimmed().isEmpty()) throw Error(QStringLiteral("Le fournisseur %1 n'a pas de requête").arg(name_));
    return query_->SQL;
  }
  if (!ProviderOptions.testFlag(Option::AllowCommandText))
    throw Error(QStringLiteral("Le fournisseur %1 n'accepte pas de texte de commande du client : %2")
                    .arg(name_.isEmpty() ? QStringLiteral("de données") : name_, commandText));
  return commandText;
}

void DataSetProvider::Fetch(const QString& commandText, const ParamList& params,
                            const std::function<void(Statement&)>& reader) {
  const QString sql = textFor(commandText);
  query_->Fetch(sql, params, reader);
}

qint64 DataSetProvider::Execute(const QString& commandText, const ParamList& params) {
  const QString sql = textFor(commandText);
  return query_->Execute(sql, params);
}

ApplyResult DataSetProvider::ApplyUpdates(const Delta& delta, int maxErrors) {
  if (!query_) throw Error(QStringLiteral("Le fournisseur %1 n'a pas de requête").arg(name_));
  // The select is filled in on a copy, so the caller's delta stays unchanged.
  Delta d = delta;
  if (d.commandText.trimmed().isEmpty()) d.commandText = query_->SQL;
  return UpdateResolver(*this).Apply(d, maxErrors);
}

// A table without a primary key is remembered too, as an empty list, so it is not queried again. A
// key altered later goes unnoticed by this provider.
QStringList DataSetProvider::PrimaryKeyOf(const QString& table) {
  auto it = primaryKeys_.constFind(table);
  if (it != primaryKeys_.constEnd()) return it.value();
  QStringList columns;
  ParamList params;
  params.Add(QStringLiteral("TABLE_NAME")).SetAsString(table);
  // Firebird pads its system names with blanks, hence the trim. The order by keeps the columns of
  // a compound key in their index order.
  query_->Fetch(QStringLiteral(
                    "select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c "
                    "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                    "where c.RDB$RELATION_NAME = :TABLE_NAME and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                    "order by s.RDB$FIELD_POSITION"),
                params, [&](Statement& st) {
                  while (st.next()) columns << st.value(0).toString();
                });
  primaryKeys_.insert(table, columns);
  return columns;
}
