#pragma once
// Test fixture of the parameter tables: a database of its own bound as the
// program's connection, and the rows of PARAMETERS read and written by SQL
// beside the code under test.
#include "foundation/common/workstation.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/parameters.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/db_fixture.h"
#include <gtest/gtest.h>

class ParametersDbTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
  }
  void TearDown() override {
    delete GetParameters();  // the program's instance would stay bound to this test's database
    SetGlobalConnection(static_cast<SqlConnection*>(nullptr));
    sql.Close();
    DbTest::TearDown();
  }

  void row(const QString& section, const QString& name, const QString& computer, const QVariant& designation,
           const QString& type, const QVariant& content) {
    exec(QStringLiteral("insert into PARAMETERS values (?, ?, ?, ?, ?, ?)"),
         {section, name, computer, designation, type, content});
  }
  int count(const QString& section, const QString& name, const QString& computer) {
    return scalar(QStringLiteral("select count(*) from PARAMETERS where SECTION = ? and NAME = ? and COMPUTER = ?"),
                  {section, name, computer})
        .toInt();
  }
  QVariant content(const QString& section, const QString& name, const QString& computer) {
    return scalar(QStringLiteral("select CONTENT from PARAMETERS where SECTION = ? and NAME = ? and COMPUTER = ?"),
                  {section, name, computer});
  }
  // DESIGNATION, TYPE, CONTENT of the one row of that section, name and computer.
  QStringList stored(const QString& section, const QString& name, const QString& computer) {
    EXPECT_EQ(count(section, name, computer), 1);
    const QVariantList key{section, name, computer};
    const QString w = QStringLiteral(" from PARAMETERS where SECTION = ? and NAME = ? and COMPUTER = ?");
    return {scalar(QStringLiteral("select DESIGNATION") + w, key).toString(),
            scalar(QStringLiteral("select \"TYPE\"") + w, key).toString(), content(section, name, computer).toString()};
  }

  SqlConnection sql;
  const QString here = GetNomOrdinateur();
  const QString model = QStringLiteral("<MODEL>");
  const QString global = QStringLiteral("<GLOBAL>");
};
