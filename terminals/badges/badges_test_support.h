#pragma once
// The badge tools' tests: a copy of the school, published as the program's
// connection, and the recording user interface.
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <QtCore/QStringList>

class BadgesTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
  }
  void TearDown() override {
    SetGlobalConnection(static_cast<SqlConnection*>(nullptr));
    sql.Close();
    SchoolDbTest::TearDown();
  }
public:
  // The first column of every row, in the rows' order, as text ("" for null).
  QStringList colonne(const QString& select) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(select);
    QStringList valeurs;
    for (ds.First(); !ds.Eof(); ds.Next()) valeurs << (ds.Fields(0).IsNull() ? QString() : ds.Fields(0).AsString());
    return valeurs;
  }
  int entier(const QString& select, const QVariantList& params = {}) { return scalar(select, params).toInt(); }

protected:
  // A trigger that refuses the statements on INDIVIDU its condition names.
  void refuserSur(const QString& table, const QString& evenement, const QString& condition) {
    exec(U("create exception E_REFUS_TEST 'refus du test'"));
    exec(U("create trigger T_REFUS_TEST for %1 active %2 position 0 as begin if (%3) then exception E_REFUS_TEST; end")
             .arg(table, evenement, condition));
  }

  SqlConnection sql;
  RecordingUserInteraction ui;
};
