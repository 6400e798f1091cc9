/*
 * Ties a client dataset to a private query through a provider, and closes the dataset before
 * moving that query to another connection.
 */
#include "foundation/data/zyl_query_dataset.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/sql_query.h"

ZylQueryDataSet::ZylQueryDataSet(QObject* owner)
    : ClientDataSet(owner), query_(std::make_unique<SqlQuery>()), provider_(std::make_unique<DataSetProvider>()) {
  provider_->ProviderOptions = DataSetProvider::Option::AllowCommandText;
  provider_->SetQuery(query_.get());
  SetProvider(provider_.get());
}

// Defined here because unique_ptr needs both types complete; provider_, declared last, is
// destroyed before the query it points to.
ZylQueryDataSet::~ZylQueryDataSet() = default;

void ZylQueryDataSet::bindTo(SqlConnection* connection) {
  Close();
  query_->SetConnection(connection);
}

void ZylQueryDataSet::bindTo(IBDatabase* database, IBTransaction* transaction) {
  Close();
  query_->SetDatabase(database);
  query_->SetTransaction(transaction);
}
