#pragma once
// The providers of the server data module: fixed selects that data modules
// attach to their client datasets by name (names are not case-sensitive).
// They are described once in the provider registry and made on first use.
#include <QtCore/QStringList>

class ProviderRegistry;
struct ProviderSpec;

namespace ServerProviders {
// Every provider of the server data module, in its order.
QList<ProviderSpec> Specs();
// Registers them in the registry (made there on first use).
void Register(ProviderRegistry& registry);
}  // namespace ServerProviders
