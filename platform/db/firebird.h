#pragma once
// The Firebird client library as a whole: its environment, set before the
// first call (the embedded engine's lock folder), and its shutdown.
#include <QtCore/QString>

namespace Firebird { class IMaster; }

namespace FirebirdEnv {
// Sets the embedded engine's lock folder (created when missing). Must come
// before the first connection; later calls are ignored by the engine.
void setLockFolder(const QString& folder);
// The default lock folder of this user (under the runtime or temp folder),
// private to the user (DossierPrive).
QString defaultLockFolder();
Firebird::IMaster* master();
// Detaches everything and stops the engine; call before the process exits.
void shutdown();
}
