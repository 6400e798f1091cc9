// Applying changes: where-all and where-key-only, rows changed by another
// workstation meanwhile, the reconcile modes, and the maximum error count.
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/zyl_test_support.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include "platform/data/dataset_provider.h"
#include "platform/db/statement.h"
#include "platform/testing/recording_user_interaction.h"
#include <gtest/gtest.h>

namespace {
class ApplyTest : public ZylDbTest {
protected:
  void SetUp() override {
    ZylDbTest::SetUp();
    exec("insert into T (ID, NOM, PRENOM) values (5, 'Zola', 'Émile')");
    ds.SetConnection(static_cast<QObject*>(&sql));
    ds.OpenSQL("select * from T order by ID");
  }
  void rename(int id, const QString& nom) {
    ASSERT_TRUE(ds.Locate("ID", id));
    ds.SetFieldValue("NOM", nom);
  }
  // Another workstation changes the row and commits.
  void changedElsewhere(int id, const QString& nom) {
    auto other = attachAgain();
    Transaction tr(*other);
    executeSql(tr, "update T set NOM = ? where ID = ?", {nom, id});
    tr.commit();
    other->detach();
  }
  QString nomInDatabase(int id) { return scalar("select NOM from T where ID = ?", {id}).toString(); }

  RecordingUserInteraction ui;
  TZylClientDataSet ds;
};
}  // namespace

TEST_F(ApplyTest, AnEditedRowIsWrittenInWhereAllAndInWhereKeyOnlyMode) {
  rename(2, "Mallet");
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(6);
  ds.FieldByName("NOM").SetAsString("Hugo");
  ds.Post();
  ASSERT_TRUE(ds.Locate("ID", 3));
  ds.Delete();
  EXPECT_EQ(ds.ApplyUpdates(0), 0);
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(nomInDatabase(2), "Mallet");
  EXPECT_EQ(nomInDatabase(6), "Hugo");
  EXPECT_EQ(scalar("select count(*) from T where ID = 3").toInt(), 0);

  // Where-all refuses a row changed meanwhile; where-key-only writes over it.
  rename(4, "Eluard");
  changedElsewhere(4, "Autre");
  EXPECT_EQ(ds.ApplyUpdates(-1), 1);
  EXPECT_EQ(nomInDatabase(4), "Autre");
  EXPECT_EQ(ds.LastReconcileError(), "L'enregistrement a été modifié par un autre utilisateur");
  ds.SetIdKeyOnly(true);
  EXPECT_EQ(ds.ApplyUpdates(-1), 0);
  EXPECT_EQ(nomInDatabase(4), "Eluard");
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_TRUE(ds.FieldByName("ID").Flags.testFlag(ProviderFlag::InKey));
}

namespace {
struct ModeCase {
  int mode;                 // SetReconcileErrorMode
  bool showFlag;            // or SetShowReconcileErrors(true/false) with mode 0
  int useFlags;             // 0: none, 1: SetShowReconcileErrors(showFlag)
  const char* shown;        // what the user saw ("" nothing)
  int changesAfter;
  const char* nomAfter;     // the row in the dataset
};

const ModeCase kModes[] = {
    {0, false, 0, "", 1, "Mallet"},                 // nothing said, the row stays in the log
    {0, true, 1, "system", 1, "Mallet"},            // the message box, then as proposed (skip)
    {0, false, 1, "reconcile", 0, "Martin"},        // the prompt decides (here: cancel)
    {1, false, 0, "system", 1, "Mallet"},
    {2, false, 0, "reconcile", 0, "Martin"},
    {3, false, 0, "", 1, "Mallet"},                 // skip
    {4, false, 0, "", 0, "Martin"},                 // cancel: back to what was read
    {5, false, 0, "", 1, "Mallet"},                 // correct: kept for another try
};
}  // namespace

TEST_F(ApplyTest, ARowChangedElsewhereReachesTheHandlerInEachMode) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(QStringLiteral("mode %1 flags %2/%3").arg(c.mode).arg(c.useFlags).arg(c.showFlag).toStdString());
    exec("update T set NOM = 'Martin' where ID = 2");
    ds.OpenSQL("select * from T order by ID");
    ds.SetReconcileErrorMode(c.mode);
    ds.ShowMessageErrorOnReconcileError = false;
    ds.DefaultReconcileError = false;
    if (c.useFlags) ds.SetShowReconcileErrors(c.showFlag);
    ui.shown.clear();
    ui.reconcileRequests.clear();
    ui.reconcileAnswers = {ReconcileAction::Cancel};
    rename(2, "Mallet");
    changedElsewhere(2, "Autre");
    EXPECT_EQ(ds.ApplyUpdates(-1), 1);
    EXPECT_EQ(ds.LastReconcileError(), "L'enregistrement a été modifié par un autre utilisateur");
    const QString shown = ui.shown.isEmpty() ? QString() : ui.shown.first().kind;
    EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    if (shown == "system") {
      EXPECT_EQ(ui.shown.first().text, ds.LastReconcileError());
    }
    if (shown == "reconcile") {
      ASSERT_EQ(ui.reconcileRequests.size(), 1);
      const ReconcileRequest& r = ui.reconcileRequests.first();
      EXPECT_EQ(r.tableName, "T");
      EXPECT_EQ(r.updateKind, UpdateKind::Modify);
      const int nom = int(r.fieldNames.indexOf("NOM"));
      EXPECT_EQ(r.oldValues.value(nom).toString(), "Martin");
      EXPECT_EQ(r.newValues.value(nom).toString(), "Mallet");
      EXPECT_EQ(r.currentValues.value(nom).toString(), "Autre");
    }
    EXPECT_EQ(ds.ChangeCount(), c.changesAfter);
    ASSERT_TRUE(ds.Locate("ID", 2));
    EXPECT_EQ(ds.FieldByName("NOM").AsString(), QString::fromUtf8(c.nomAfter));
    EXPECT_EQ(nomInDatabase(2), "Autre");
  }
}

TEST_F(ApplyTest, RefreshAndMergeTakeTheDatabaseRow) {
  ds.DefaultReconcileError = true;  // mode 2: the prompt
  rename(2, "Mallet");
  changedElsewhere(2, "Autre");
  ui.reconcileAnswers = {ReconcileAction::Refresh};
  EXPECT_EQ(ds.ApplyUpdates(-1), 1);
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "Autre");

  rename(2, "Mallet");
  changedElsewhere(2, "Encore");
  ui.reconcileAnswers = {ReconcileAction::Merge};
  EXPECT_EQ(ds.ApplyUpdates(-1), 1);
  EXPECT_EQ(ds.ChangeCount(), 1);  // the edit stays, now over the database's row
  EXPECT_EQ(ds.ApplyUpdates(-1), 0);
  EXPECT_EQ(nomInDatabase(2), "Mallet");
}

TEST_F(ApplyTest, AHandlerAssignedLaterReplacesTheBuiltInOne) {
  ds.SetReconcileErrorMode(1);
  int calls = 0;
  ds.OnReconcileError = [&](ClientDataSet&, const UpdateError& e) {
    ++calls;
    EXPECT_EQ(e.kind, UpdateKind::Delete);
    return ReconcileAction::Cancel;
  };
  ASSERT_TRUE(ds.Locate("ID", 5));
  ds.Delete();
  exec("delete from T where ID = 5");
  EXPECT_EQ(ds.ApplyUpdates(-1), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_TRUE(ds.Locate("ID", 5));  // cancelled: the row is back
  ds.ClearReconcileErrorHandler();
  ds.Delete();
  EXPECT_EQ(ds.ApplyUpdates(-1), 1);  // no handler: skipped, stays in the log
  EXPECT_EQ(ds.ChangeCount(), 1);
}

TEST_F(ApplyTest, MaxErrorsZeroWritesNothingMinusOneWritesTheRest) {
  for (int id = 1; id <= 5; ++id) rename(id, QStringLiteral("Nouveau%1").arg(id));
  changedElsewhere(2, "Autre2");
  changedElsewhere(4, "Autre4");
  ds.SetReconcileErrorMode(3);

  EXPECT_GE(ds.ApplyUpdates(0), 1);
  EXPECT_EQ(ds.ChangeCount(), 5);  // the whole log kept
  EXPECT_EQ(nomInDatabase(1), "Durand");
  EXPECT_EQ(nomInDatabase(5), "Zola");

  EXPECT_EQ(ds.ApplyUpdates(1), 2);  // two refusals, one allowed: still nothing written
  EXPECT_EQ(ds.ChangeCount(), 5);
  EXPECT_EQ(nomInDatabase(3), "durand");

  EXPECT_EQ(ds.ApplyUpdates(-1), 2);
  EXPECT_EQ(ds.ChangeCount(), 2);  // the refused rows stay
  EXPECT_EQ(nomInDatabase(1), "Nouveau1");
  EXPECT_EQ(nomInDatabase(3), "Nouveau3");
  EXPECT_EQ(nomInDatabase(5), "Nouveau5");
  EXPECT_EQ(nomInDatabase(2), "Autre2");
  EXPECT_EQ(nomInDatabase(4), "Autre4");
}

// Values finer than the dataset used to read them: a TIMESTAMP and a TIME
// carrying tenths of milliseconds (the database's own precision, written by
// another program) and a NUMERIC(18,6). Read, edited on another column and
// written back, then deleted, the row is found again in every update mode:
// nobody changed those columns, so they never make a conflict.
namespace {
struct PrecisionCase {
  const char* name;
  UpdateMode mode;
  bool ib;
};

class FinePrecision : public ZylDbTest, public ::testing::WithParamInterface<PrecisionCase> {
protected:
  void SetUp() override {
    ZylDbTest::SetUp();
    exec("create table FIN (ID integer not null primary key, NOM varchar(20), "
         "MOMENT timestamp, HEURE time, TAUX numeric(18,6), PETIT numeric(9,5))");
    // Plain SQL, as another program writes it.
    exec("insert into FIN values (1, 'Avant', '2024-03-05 10:11:12.3457', '08:09:10.1234', 1.234567, -0.00001)");
    if (GetParam().ib) ds.SetConnection(static_cast<QObject*>(&ib));
    else ds.SetConnection(static_cast<QObject*>(&sql));
    ds.OpenSQL("select * from FIN");
    ds.GetInternalProvider()->Mode = GetParam().mode;
  }
  TZylClientDataSet ds;
};
}  // namespace

TEST_P(FinePrecision, ARowIsUpdatedAndDeletedAsItWasRead) {
  // Read at the database's own precision.
  const DateTime moment = ds.FieldByName("MOMENT").AsDateTime();
  EXPECT_EQ(moment, DateTime::fromDateTime(2024, 3, 5, 10, 11, 12, 345).addTicks(7));
  EXPECT_EQ(ds.FieldByName("HEURE").AsDateTime(), DateTime::fromTime(8, 9, 10, 123).addTicks(4));
  EXPECT_EQ(ds.FieldByName("TAUX").AsString(), "1.234567");
  EXPECT_EQ(ds.FieldByName("PETIT").AsString(), "-0.00001");
  EXPECT_EQ(ds.FieldByName("TAUX").AsMoney(), Money::fromString(u"1.2346"));

  ds.SetFieldValue("NOM", QStringLiteral("Après"));
  ASSERT_EQ(ds.ApplyUpdates(-1), 0) << ds.LastReconcileError().toStdString();
  EXPECT_EQ(scalar("select NOM from FIN where ID = 1").toString(), "Après");
  // The untouched columns were not rewritten at a coarser precision.
  EXPECT_EQ(scalar("select count(*) from FIN where MOMENT = '2024-03-05 10:11:12.3457' and HEURE = '08:09:10.1234' "
                   "and TAUX = 1.234567 and PETIT = -0.00001").toInt(), 1);

  // A second change of the same rows in memory, now against the values written.
  ds.SetFieldValue("NOM", QStringLiteral("Encore"));
  ASSERT_EQ(ds.ApplyUpdates(-1), 0) << ds.LastReconcileError().toStdString();

  ds.Delete();
  ASSERT_EQ(ds.ApplyUpdates(-1), 0) << ds.LastReconcileError().toStdString();
  EXPECT_EQ(scalar("select count(*) from FIN").toInt(), 0);
}

// A tenth of a millisecond or a millionth changed elsewhere is a change for
// the modes that compare values; key-only writes over it, as it always does.
TEST_P(FinePrecision, AChangeByAnotherWorkstationIsStillSeen) {
  exec("update FIN set MOMENT = '2024-03-05 10:11:12.3458', TAUX = 1.234568 where ID = 1");
  const UpdateMode mode = GetParam().mode;
  if (mode == UpdateMode::WhereChanged) ds.SetFieldValue("MOMENT", QVariant::fromValue(DateTime::fromDate(2024, 1, 1)));
  else ds.SetFieldValue("NOM", QStringLiteral("X"));
  if (mode == UpdateMode::WhereKeyOnly) {
    EXPECT_EQ(ds.ApplyUpdates(-1), 0);
    EXPECT_EQ(scalar("select NOM from FIN").toString(), "X");
    return;
  }
  EXPECT_EQ(ds.ApplyUpdates(-1), 1);
  EXPECT_EQ(ds.LastReconcileError(), "L'enregistrement a été modifié par un autre utilisateur");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FinePrecision,
    ::testing::Values(PrecisionCase{"WhereAll", UpdateMode::WhereAll, false},
                      PrecisionCase{"WhereChanged", UpdateMode::WhereChanged, false},
                      PrecisionCase{"KeyOnly", UpdateMode::WhereKeyOnly, false},
                      PrecisionCase{"WhereAllIB", UpdateMode::WhereAll, true},
                      PrecisionCase{"WhereChangedIB", UpdateMode::WhereChanged, true},
                      PrecisionCase{"KeyOnlyIB", UpdateMode::WhereKeyOnly, true}),
    [](const auto& info) { return std::string(info.param.name); });
