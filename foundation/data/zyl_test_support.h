#pragma once
// A test database with a small table and the two kinds of connection on it.
#include "platform/data/ib_database.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/db_fixture.h"

class ZylDbTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    exec("create table T (ID integer not null primary key, NOM varchar(40), PRENOM varchar(40), "
         "MONTANT numeric(15,2), NOTE blob sub_type text, JOUR date)");
    exec("insert into T values (1, 'Durand', 'Paul', 10.50, 'première note', '2024-01-15')");
    exec("insert into T values (2, 'Martin', 'Hélène', 2.25, null, '2024-01-16')");
    exec("insert into T values (3, 'durand', 'Anne', null, 'x', null)");
    exec("insert into T values (4, 'Éluard', 'Paul', 100.01, null, '2024-02-01')");
    sql.UseAttachment(db.get());
    ib.UseAttachment(db.get());
  }
  void TearDown() override {
    sql.Close();
    ib.Close();
    DbTest::TearDown();
  }
  // Transactions of this attachment other than the one asking.
  int otherTransactions() {
    return scalar("select count(*) - 1 from MON$TRANSACTIONS where MON$ATTACHMENT_ID = current_connection").toInt();
  }

  SqlConnection sql;
  IBDatabase ib;
};
