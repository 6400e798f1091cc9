#pragma once
// Providers by name. A subsystem registers the providers it needs (a name,
// the default select, options and update mode); each is made on first use,
// on the registry's connection, so that registering costs nothing.
//   ProviderRegistry::Global().Register({"PassageProvider", "select * from PASSAGE", ...});
//   ds.SetProviderName("PassageProvider");
#include "platform/data/dataset_provider.h"
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <memory>

class DbConnection;
class IBTransaction;

struct ProviderSpec {
  QString name;
  QString defaultSelect;
  DataSetProvider::Options options;
  UpdateMode updateMode = UpdateMode::WhereAll;
  QString updateTableName;
  QStringList keyFields;
};

class ProviderRegistry {
public:
  ProviderRegistry();
  ~ProviderRegistry();
  ProviderRegistry(const ProviderRegistry&) = delete;
  ProviderRegistry& operator=(const ProviderRegistry&) = delete;

  // The registry of the program (the server data module's providers).
  static ProviderRegistry& Global();

  // The connection the providers are made on (SqlConnection or IBDatabase);
  // changing it drops the providers made so far.
  void SetConnection(DbConnection* connection);
  DbConnection* Connection() const;

  // Registers or replaces a provider description.
  void Register(const ProviderSpec& spec);
  // A provider made elsewhere (not owned).
  void Add(DataSetProvider* provider);
  bool Contains(const QString& name) const;
  // The provider of that name, made on first use; nullptr when unknown.
  DataSetProvider* Find(const QString& name);
  // Raises "Fournisseur 'X' introuvable".
  DataSetProvider& Get(const QString& name);
  void Clear();

private:
  std::unique_ptr<DataSetProvider> make(const ProviderSpec& spec);

  QPointer<DbConnection> connection_;
  std::unique_ptr<IBTransaction> transaction_;  // the providers' transaction on an IBDatabase
  QHash<QString, ProviderSpec> specs_;
  QHash<QString, std::shared_ptr<DataSetProvider>> made_;
  QHash<QString, QPointer<DataSetProvider>> added_;
};
