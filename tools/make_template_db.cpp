// Creates a database from the built-in schema scripts (the tests' template),
// with forced writes off.
#include "platform/base/errors.h"
#include "platform/db/firebird.h"
#include "platform/db/schema_runner.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_template_db PATH\n");
    return 2;
  }
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  int rc = 0;
  try {
    ConnectionOptions o;
    o.database = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    Schema::createDatabase(o)->detach();
    // Test databases are copies of this one: without a disk sync at every
    // commit the database tests run several times faster.
    o.forcedWrites = false;
    Attachment::attach(o)->detach();
  } catch (const Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    rc = 1;
  }
  FirebirdEnv::shutdown();
  return rc;
}
