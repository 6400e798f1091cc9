#include "platform/db/firebird.h"
#include "platform/base/dossier_prive.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <firebird/Interface.h>
#include <atomic>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// Set once the client library has been asked for anything: the engine reads
// its environment at that moment and never again.
std::atomic<bool> g_started{false};
}  // namespace

namespace FirebirdEnv {

void setLockFolder(const QString& folder) {
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  if (g_started) return;
  qputenv("FIREBIRD_LOCK", QFile::encodeName(QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath())));
}

QString defaultLockFolder() {
  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (base.isEmpty() || !DefautDossierPrive(base).isEmpty()) base = QDir::tempPath();
#ifdef Q_OS_UNIX
  // /tmp is shared between users: one folder each, or the second user's
  // engine could not open the first one's lock files; and only a folder of
  // the user's own, or another user could read or redirect the lock data.
  return DossierPrive(base + QStringLiteral("/varnoke-firebird-%1").arg(::getuid()));
#else
  return base + QStringLiteral("/varnoke-firebird");
#endif
}

Firebird::IMaster* master() {
  static Firebird::IMaster* const m = [] {
    g_started = true;
    return Firebird::fb_get_master_interface();
  }();
  return m;
}

void shutdown() {
  if (!g_started) return;
  fb_shutdown(0, fb_shutrsn_app_stopped);
}

}  // namespace FirebirdEnv
