// Creates a database from the built-in schema scripts (the tests' template),
// with forced writes off; with a second argument, applies that fixture script
// over it (the tests' school).
#include "platform/base/errors.h"
#include "platform/db/firebird.h"
#include "platform/db/schema_runner.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_template_db PATH [FIXTURE.sql]\n");
    return 2;
  }
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  int rc = 0;
  try {
    ConnectionOptions o;
    o.database = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    // Test databases are copies of this one: without a disk sync at every
    // write they run several times faster, and so does the making of this
    // one (each statement of the scripts and the fixture is a write).
    o.forcedWrites = false;
    Schema::UpgradeOptions upgrade;
    upgrade.photosBeside = false;  // two databases are made in the same folder at once
    upgrade.reportsBeside = false;
    upgrade.lettersBeside = false;
    auto att = Schema::createDatabase(o, upgrade);
    if (argc == 3) {
      QFile fixture(QString::fromLocal8Bit(argv[2]));
      if (!fixture.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("cannot read ") + fixture.fileName());
      Schema::applyScript(*att, QString::fromUtf8(fixture.readAll()), QFileInfo(fixture.fileName()).fileName());
    }
    att->detach();
  } catch (const Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    rc = 1;
  }
  FirebirdEnv::shutdown();
  return rc;
}
