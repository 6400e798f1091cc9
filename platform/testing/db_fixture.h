#pragma once
// Each database test gets its own copy of the template database (made once by
// the build from the schema scripts) in a temporary folder.
#include "platform/db/attachment.h"
#include "platform/db/transaction.h"
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace TestDb {
// Path of the template database made by the build.
QString templatePath();
// Path of the school fixture database made by the build (fixtures/ecole.sql
// over a new database).
QString schoolPath();
// Copies a database to `folder` under `fileName`; returns the new path.
QString copyDatabase(const QString& source, const QString& folder, const QString& fileName = QStringLiteral("data.fdb"));
// Copies the template to `folder` under `fileName`; returns the new path.
QString copyTemplate(const QString& folder, const QString& fileName = QStringLiteral("data.fdb"));
ConnectionOptions optionsFor(const QString& path);
}

class DbTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // The database each test starts from: the template, unless a fixture says otherwise.
  virtual QString sourceDatabase() const { return TestDb::templatePath(); }

  // A second attachment on the same database (another "workstation").
  std::unique_ptr<Attachment> attachAgain() const;
  // Runs one statement in its own committed transaction (the test's own
  // preparation: the session's write guard is not asked, nor by scalar).
  void exec(const QString& sql, const QVariantList& params = {});
  // A schema change made mid-test (a trigger created or dropped, a column
  // altered), run as exec does, then the prepared statements of `programme`
  // (the program's attachment) emptied: a statement it prepared before the
  // change still sees the table as it was (a dropped trigger fires, a new
  // one does not).
  void execSchema(const QString& ddl, Attachment& programme);
  QVariant scalar(const QString& sql, const QVariantList& params = {});

  QTemporaryDir tmp;
  QString dbPath;
  std::unique_ptr<Attachment> db;
};
