#pragma once
// The service manager of a Firebird server, or of the embedded engine: the
// server's user accounts, physical copies of a live database (nbackup)
// that stay consistent while the database is in use, and logical backups
// (gbak) that rebuild a database from its data.
#include <QtCore/QString>
#include <functional>

namespace Firebird {
class IService;
class IXpbBuilder;
class ThrowStatusWrapper;
}

class ServiceManager {
public:
  // `server` is "host" or "host/port"; empty for the embedded engine of this
  // process. Raises DbError when the service manager refuses the login.
  ServiceManager(const QString& server, const QString& user, const QString& password);
  ~ServiceManager();
  ServiceManager(const ServiceManager&) = delete;
  ServiceManager& operator=(const ServiceManager&) = delete;

  // Accounts of the server's security database.
  bool userExists(const QString& name);
  void addUser(const QString& name, const QString& password);
  void modifyUser(const QString& name, const QString& password);
  void deleteUser(const QString& name);

  // A full (level 0) physical copy of the database into `file`, as paths of
  // the server; the database stays in use meanwhile.
  void nbackup(const QString& database, const QString& file);
  // Builds the database `database` (which must not exist) from a level 0 copy.
  void nrestore(const QString& database, const QString& file);

  // A logical backup of `database` into `file` (paths of the server):
  // limbo transactions ignored, no garbage collection, the server's own
  // (non-transportable) format. Each line of the server's verbose output is
  // given to `line` when set (the output is then asked for), in order.
  using LineSink = std::function<void(const QString&)>;
  void backup(const QString& database, const QString& file, const LineSink& line = LineSink());
  // Restores `file` into `database`, replacing it, with `pageBuffers` page
  // buffers (0: the server's default) and every page filled (use all space).
  // The page size is the backup's.
  void restore(const QString& file, const QString& database, int pageBuffers = 0,
               const LineSink& line = LineSink());
  // Checks the structure of `database`. Without `mend` the check only
  // reports (online validation: the database stays in use, nothing is
  // changed); with it the engine's full validation repairs what it can and
  // needs the database alone (no other attachment). The report lines go
  // to `line`.
  void validate(const QString& database, bool mend, const LineSink& line = LineSink());

private:
  using Fill = std::function<void(Firebird::IXpbBuilder*, Firebird::ThrowStatusWrapper*)>;
  // Starts an action and reads its output until it ends.
  QByteArray run(unsigned char action, const Fill& fill, unsigned char infoItem,
                 const std::function<void(const QByteArray&)>& chunk = {});

  Firebird::IService* svc_ = nullptr;
};
