// Restoring the embedded database from a file: a wrong file must never cost
// the live database.
#include "foundation/common/user_settings.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A file that cannot be opened reads as an empty array, just as an empty file does.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A workstation whose database copy path is a real database holding a
// marker row ("live"), and a second database ("saved") to restore from.
class CopyToDatabase : public ::testing::Test {
protected:
  void SetUp() override {
    qputenv("VARNOKE_HOME", QFile::encodeName(tmp.path() + U("/home")));
    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), tmp.path() + U("/home"));
    // Opening for writing is enough to create the file; it stays empty, and the base name is set
    // by hand below.
    QFile ini(tmp.path() + U("/") + TVarnokeCSv2Ini::IniFileName);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    QDir().mkpath(tmp.path() + U("/home/database"));
    settings = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    // The expected copy path keeps only the end of this Windows path:
    // "C:\VarnokeCSv2\database\data.gdb" must give "database/data.gdb" under the temporary home.
    settings->BaseName = U("C:\\VarnokeCSv2\\database\\data.gdb");
    live = settings->GetDatabaseCopyPath();
    ASSERT_EQ(live, tmp.path() + U("/home/database/data.gdb"));
    TestDb::copyTemplate(tmp.path() + U("/home/database"), U("data.gdb"));
    mark(live, U("live"));
    saved = TestDb::copyTemplate(tmp.path(), U("saved.gdb"));
    mark(saved, U("saved"));
  }
  static void mark(const QString& path, const QString& text) {
    auto db = Attachment::attach(TestDb::optionsFor(path));
    {
      // The table is committed in a transaction of its own, so that the insert below works on a
      // table that already exists for the engine.
      Transaction tr(*db);
      executeSql(tr, U("create table MARKER (TEXT varchar(20))"));
      tr.commit();
    }
    Transaction tr(*db);
    executeSql(tr, U("insert into MARKER values (?)"), {text});
    tr.commit();
    db->detach();
  }
  // Opens the database and reads its marker.
  static QString marker(const QString& path) {
    auto db = Attachment::attach(TestDb::optionsFor(path));
    // Declared outside the block so that the read-only transaction ends before the detach, while
    // the text outlives both.
    QString text;
    {
      Transaction tr(*db, Isolation::ReadOnly);
      text = selectValue(tr, U("select TEXT from MARKER")).toString();
    }
    db->detach();
    return text;
  }

  // Declared first, hence destroyed last: the settings object is gone before the directory is
  // removed.
  QTemporaryDir tmp;
  std::unique_ptr<TVarnokeCSv2Ini> settings;
  QString live, saved;
};

TEST_F(CopyToDatabase, FromAMissingFileTheDatabaseStaysWholeAndOpens) {
  // The bytes are taken before the call, so the comparison shows that the failed restore did not
  // rewrite the file.
  const QByteArray before = readAll(live);
  EXPECT_FALSE(settings->CopyFileToDatabase(tmp.path() + U("/sauvegarde-introuvable.gdb")));
  EXPECT_EQ(readAll(live), before);
  EXPECT_EQ(marker(live), U("live"));
  // The directory must hold the database alone: no temporary or set-aside copy may remain after
  // the failure.
  EXPECT_EQ(QDir(tmp.path() + U("/home/database")).entryList(QDir::Files), QStringList{U("data.gdb")});
}

TEST_F(CopyToDatabase, FromTheDatabaseItselfNothingIsLost) {
  // The "/./" spells the live file's path differently, so comparing the two path texts as they
  // stand would not reveal that source and target are one file.
  EXPECT_FALSE(settings->CopyFileToDatabase(tmp.path() + U("/home/database/./data.gdb")));
  EXPECT_EQ(marker(live), U("live"));
}

TEST_F(CopyToDatabase, FromASavedFileTheDatabaseIsReplaced) {
  EXPECT_TRUE(settings->CopyFileToDatabase(saved));
  EXPECT_EQ(marker(live), U("saved"));
  // The source must survive its own restore: it is copied, not moved.
  EXPECT_EQ(marker(saved), U("saved"));
}
}  // namespace
