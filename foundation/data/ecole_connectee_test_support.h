#pragma once
// A test on a copy of the school that is the program's connection.
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"

class EcoleConnecteeTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
  }
  void TearDown() override {
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  SqlConnection sql;
};
