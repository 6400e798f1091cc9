/*
 * Finds data providers by name, ignoring case, and builds them on demand from registered
 * descriptions. A lookup tries the providers added from outside, then those already made, then the
 * descriptions, and keeps what it builds for the next call. The built providers share the
 * registry's connection and, on an IBDatabase, one transaction, so a change of connection discards
 * them.
 */
#include "platform/data/provider_registry.h"
#include "platform/base/errors.h"
#include "platform/data/ib_database.h"
#include "platform/data/ib_transaction.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"

ProviderRegistry::ProviderRegistry() = default;
ProviderRegistry::~ProviderRegistry() = default;

ProviderRegistry& ProviderRegistry::Global() {
  static ProviderRegistry registry;
  return registry;
}

void ProviderRegistry::SetConnection(DbConnection* connection) {
  if (connection == connection_) return;
  // The providers go before the transaction because their queries hold a bare pointer to it.
  made_.clear();
  transaction_.reset();
  connection_ = connection;
  if (auto* ib = dynamic_cast<IBDatabase*>(connection)) transaction_ = std::make_unique<IBTransaction>(ib);
}

DbConnection* ProviderRegistry::Connection() const { return connection_.data(); }

void ProviderRegistry::Register(const ProviderSpec& spec) {
  const QString key = spec.name.toUpper();
  specs_.insert(key, spec);
  // The provider made from the former description is destroyed, so pointers to it obtained from
  // Find become invalid; the next Find builds a new one.
  made_.remove(key);
}

void ProviderRegistry::Add(DataSetProvider* provider) { added_.insert(provider->Name().toUpper(), provider); }

bool ProviderRegistry::Contains(const QString& name) const {
  const QString key = name.toUpper();
  // An added provider that has since been destroyed leaves a null QPointer, which does not count.
  return specs_.contains(key) || (added_.contains(key) && added_.value(key));
}

std::unique_ptr<DataSetProvider> ProviderRegistry::make(const ProviderSpec& spec) {
  auto query = std::make_unique<SqlQuery>();
  if (auto* sql = dynamic_cast<SqlConnection*>(connection_.data())) {
    query->SetConnection(sql);
  } else if (auto* ib = dynamic_cast<IBDatabase*>(connection_.data())) {
    query->SetDatabase(ib);
    query->SetTransaction(transaction_.get());
    query->CommitStartedTransaction = true;
  } else {
    // Find does not catch this, and nothing is stored, so a later call tries again once a
    // connection is set.
    throw Error(QStringLiteral("Fournisseur '%1' : aucune connexion").arg(spec.name));
  }
  query->SQL = spec.defaultSelect;
  auto provider = std::make_unique<DataSetProvider>(std::move(query));
  provider->SetName(spec.name);
  provider->ProviderOptions = spec.options;
  provider->Mode = spec.updateMode;
  provider->UpdateTableName = spec.updateTableName;
  provider->KeyFields = spec.keyFields;
  return provider;
}

DataSetProvider* ProviderRegistry::Find(const QString& name) {
  const QString key = name.toUpper();
  if (auto it = added_.constFind(key); it != added_.constEnd() && it.value()) return it.value();
  if (auto it = made_.constFind(key); it != made_.constEnd()) return it.value().get();
  auto spec = specs_.constFind(key);
  if (spec == specs_.constEnd()) return nullptr;
  std::shared_ptr<DataSetProvider> provider = make(spec.value());
  made_.insert(key, provider);
  return provider.get();
}

DataSetProvider& ProviderRegistry::Get(const QString& name) {
  DataSetProvider* p = Find(name);
  if (!p) throw Error(QStringLiteral("Fournisseur '%1' introuvable").arg(name));
  return *p;
}

// Added providers are forgotten, not deleted; the connection and its transaction stay.
void ProviderRegistry::Clear() {
  specs_.clear();
  made_.clear();
  added_.clear();
}
