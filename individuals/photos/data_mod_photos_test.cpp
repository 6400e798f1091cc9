/*
 * Checks the photo database module: how its path and connection options derive from the main
 * database's settings, how photos and settings are stored, how an older layout is upgraded, and
 * what happens when no connection can be made. The path cases work on settings alone and open no
 * database. The others work on a module, mostly the fixture's module(), and read the tables back
 * with direct SQL, so that the stored rows are checked as well as the module's own answers. Where
 * the module must stay silent, a RecordingUserInteraction is in place and its list of shown
 * messages must end empty.
 */
#include "individuals/photos/data_mod_photos.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/common/user_settings.h"
#include "foundation/common/constants.h"
#include "individuals/photos/image_zyl.h"
#include "individuals/photos/photos_test_support.h"
#include "platform/data/field.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// ------------------------------------------------------------ where it lives

struct CheminCase {
  // Becomes the suffix of the test's name through the lambda given to the instantiation; gtest
  // accepts only letters, digits and underscores there, and no duplicates.
  const char* name;
  const char* dbConnect;   // General/DBConnect ("" : BaseName)
  const char* baseName;
  const char* attendu;     // "~" is the install folder
};

class PhotosPath : public ::testing::TestWithParam<CheminCase> {};

TEST_P(PhotosPath, BesideTheMainDatabaseOnTheSameServer) {
  const CheminCase& c = GetParam();
  QTemporaryDir dir;
  // Set before the settings object is built, to a folder under this case's own temporary
  // directory; the next case sets it again.
  qputenv("VARNOKE_HOME", QFile::encodeName(dir.path() + QStringLiteral("/home")));
  QFile ini(dir.filePath(TVarnokeCSv2Ini::IniFileName));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // The file exists but holds no key, so the values that matter come from the assignments below.
  ini.close();
  TVarnokeCSv2Ini settings(nullptr, dir.path(), true);
  settings.SetDBConnect(QString::fromUtf8(c.dbConnect));
  settings.BaseName = QString::fromUtf8(c.baseName);
  settings.UserName = QStringLiteral("ECOLE");
  settings.SQLDialect = QStringLiteral("1");
  QString attendu = QString::fromUtf8(c.attendu);
  // The install folder is known only once the settings exist, so the mark is replaced at run time:
  // "~/database/photos.gdb" becomes InstallPath() followed by "/database/photos.gdb".
  attendu.replace(QStringLiteral("~"), settings.InstallPath());
  EXPECT_EQ(TDataModPhotos::CheminBasePhotos(settings), attendu);
  const ConnectionOptions o = TDataModPhotos::OptionsBasePhotos(settings);
  EXPECT_EQ(o.database, attendu);
  EXPECT_EQ(o.user, QStringLiteral("ECOLE"));
  EXPECT_EQ(o.password, settings.GetDBPassword());
  // The dialect is text in the settings and a number in the options: "1" must come out as 1.
  EXPECT_EQ(o.dialect, 1);
}

// Only the last element of the path changes: "srv/3051:D:\base\data.gdb" keeps its host, port and
// backslashes and ends in photos.gdb. The exception is the embedded Windows path, which is
// expected under the install folder instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhotosPath,
    ::testing::Values(CheminCase{"Embedded", "", "/var/ecole/base/data.gdb", "/var/ecole/base/photos.gdb"},
                      CheminCase{"EmbeddedWindowsPath", "", "C:\\VarnokeCSv2\\database\\data.gdb", "~/database/photos.gdb"},
                      CheminCase{"ServerLinuxPath", "srv:/x/data.gdb", "", "srv:/x/photos.gdb"},
                      CheminCase{"ServerPortWindowsPath", "srv/3051:D:\\base\\data.gdb", "",
                                 "srv/3051:D:\\base\\photos.gdb"}),
    [](const ::testing::TestParamInfo<CheminCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ the module

class DataModPhotosTest : public PhotosDbTest {};

TEST_F(DataModPhotosTest, StoringInsertsThenUpdatesABitmapWithItsTime) {
  RecordingUserInteraction ui;
  TDataModPhotos& m = module();
  ASSERT_TRUE(m.Connecte);
  EXPECT_FALSE(m.ContientPhotos);
  const int id = Ecole::Individu::MartinLea;

  // The larger side is brought down to 200 and the other follows: 1000 by 500 is divided by 5 and
  // stored as 200 by 100.
  m.EnregistrerPhoto(ImageDeTest(1000, 500), id);
  EXPECT_EQ(photosScalar(QStringLiteral("select count(*) from PHOTO where INDIVIDU = ?"), {id}).toInt(), 1);
  const QByteArray blob = photosScalar(QStringLiteral("select PHOTO from PHOTO where INDIVIDU = ?"), {id}).toByteArray();
  // "BM" is the signature at the start of a BMP file, so the blob is known to be a bitmap before
  // it is decoded.
  EXPECT_EQ(blob.left(2), QByteArray("BM"));
  EXPECT_EQ(QImage::fromData(blob).size(), QSize(200, 100));
  // An earlier time, so that the update shows.
  photosExec(QStringLiteral("update PHOTO set DATE_HEURE = '2020-01-01 08:00:00' where INDIVIDU = ?"), {id});

  // A portrait this time, so the height is the side that counts: 300 by 600 becomes 100 by 200.
  // The same individual must give an update, hence the count over the whole table, which stays at
  // 1.
  m.EnregistrerPhoto(ImageDeTest(300, 600, Qt::green), id);
  EXPECT_EQ(photosScalar(QStringLiteral("select count(*) from PHOTO")).toInt(), 1);
  EXPECT_EQ(ImageDepuisBlob(photosScalar(QStringLiteral("select PHOTO from PHOTO where INDIVIDU = ?"), {id})).size(),
            QSize(100, 200));
  // The row was dated 2020 just above, so a later year can only come from the second store.
  EXPECT_GT(photosScalar(QStringLiteral("select extract(year from DATE_HEURE) from PHOTO where INDIVIDU = ?"), {id})
                .toInt(),
            2020);

  EXPECT_TRUE(m.ChargerIndividu(id));
  EXPECT_EQ(m.GetPhoto().size(), QSize(100, 200));
  // Loading an individual without a photo answers false and leaves a null picture. That is not an
  // error, unlike asking for a picture before any load.
  EXPECT_FALSE(m.ChargerIndividu(Ecole::Individu::MartinHugo));
  EXPECT_TRUE(m.GetPhoto().isNull());
  EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(DataModPhotosTest, GetPhotoBeforeAnyIndividualRaises) {
  TDataModPhotos& m = module();
  try {
    m.GetPhoto();
    // Reached only if GetPhoto returns normally; FAIL records the failure and leaves the test, so
    // the catch below sees only the module's own Error.
    FAIL() << "no individual loaded";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Individu non chargé"));
  }
}

TEST_F(DataModPhotosTest, TheLimitIs200WhenUnreadableAndChangesWhenAsked) {
  photosExec(QStringLiteral("delete from PARAMS"));
  // The row exists but its width is null, a different case from the empty table tested further
  // down. It is in place before TailleMax reads it.
  photosExec(QStringLiteral("insert into PARAMS (MAX_WIDTH_PIXEL, STRECHPHOTO) values (null, 0)"));
  TDataModPhotos& m = module();
  EXPECT_EQ(m.TailleMax(), 200);

  m.ChangerTailleMax(320);
  EXPECT_EQ(m.TailleMax(), 320);
  EXPECT_EQ(photosScalar(QStringLiteral("select MAX_WIDTH_PIXEL from PARAMS")).toInt(), 320);

  // 0 asks, showing the current value, and stores the answer.
  QString demande;
  // The hook is static and the lambda refers to a local variable, so it must be removed before the
  // test ends; otherwise a later call would write to a string that is gone.
  TDataModPhotos::SaisirTailleMax = [&](const QString& caption, const QString& texte, int actuelle) {
    demande = caption + QLatin1Char('|') + texte + QLatin1Char('|') + QString::number(actuelle);
    return 240;
  };
  m.ChangerTailleMax(0);
  TDataModPhotos::SaisirTailleMax = nullptr;
  // The current limit appears twice: inside the sentence shown to the user, and as the number
  // after the last bar, which is the value passed for the input.
  EXPECT_EQ(demande, QStringLiteral("Taille maxi des photos|Taille maxi en pixel du plus grand côté\n Si la taille est "
                                    "supérieure, la photo est réduite\nTaille maxi actuelle :320 pixels|320"));
  EXPECT_EQ(photosScalar(QStringLiteral("select MAX_WIDTH_PIXEL from PARAMS")).toInt(), 240);
  // Shows that the new limit is the one applied to the next photo: with 240, a picture of 480 by
  // 240 is halved to 240 by 120.
  m.EnregistrerPhoto(ImageDeTest(480, 240), Ecole::Individu::DupontChloe);
  EXPECT_EQ(ImageDepuisBlob(photosScalar(QStringLiteral("select PHOTO from PHOTO"))).size(), QSize(240, 120));
}

TEST_F(DataModPhotosTest, EmptyParamsGivesTheDefaultLimit) {
  photosExec(QStringLiteral("delete from PARAMS"));
  // Connecting puts the settings row back (the upgrade); before that, an
  // empty PARAMS read directly gives 200 as well.
  TDataModPhotos m(nullptr, false, TestDb::optionsFor(photosPath));
  EXPECT_EQ(m.TailleMax(), 200);
  // The false given to the constructor leaves the connection to this call; the upgrade test passes
  // true and finds Connecte set straight away.
  m.Connecter();
  EXPECT_EQ(m.TailleMax(), 200);
}

TEST_F(DataModPhotosTest, TheStretchSettingOnlyWrites) {
  RecordingUserInteraction ui;
  TDataModPhotos& m = module();
  EXPECT_FALSE(m.AjusterAuCadre());
  m.SetAjusterAuCadre(true);
  EXPECT_TRUE(m.AjusterAuCadre());
  // Read from the table rather than from the module, which proves that the setter stores the flag
  // at once, as 1 or 0.
  EXPECT_EQ(photosScalar(QStringLiteral("select STRECHPHOTO from PARAMS")).toInt(), 1);
  m.SetAjusterAuCadre(false);
  EXPECT_EQ(photosScalar(QStringLiteral("select STRECHPHOTO from PARAMS")).toInt(), 0);
  EXPECT_TRUE(ui.shown.isEmpty());
}

// A photo database made before DATE_HEURE and STRECHPHOTO, with photos: the
// connection brings it up to date and dates the photos it has.
TEST_F(DataModPhotosTest, AnOlderLayoutIsUpgradedAtConnection) {
  const QString ancien = tmp.path() + QStringLiteral("/ancien/photos.gdb");
  // The folder has to exist before the database file can be created in it.
  QDir().mkpath(tmp.path() + QStringLiteral("/ancien"));
  {
    auto att = Attachment::create(TestDb::optionsFor(ancien));
    Schema::applyScript(*att,
                        QStringLiteral("create table PHOTO (INDIVIDU integer not null primary key, PHOTO blob sub_type binary);\n"
                                       "create table PARAMS (MAX_WIDTH_PIXEL integer);\n"
                                       "insert into PARAMS (MAX_WIDTH_PIXEL) values (150);\n"),
                        QStringLiteral("ancien"));
    Transaction tr(*att);
    executeSql(tr, QStringLiteral("insert into PHOTO (INDIVIDU, PHOTO) values (?, ?)"),
               {Ecole::Individu::MartinLea, TImageZyl::VersBitmap(ImageDeTest(120, 150))});
    // The photo is committed and the attachment detached before the module connects, so the
    // upgrade meets a finished database that nothing else holds.
    tr.commit();
    att->detach();
  }
  RecordingUserInteraction ui;
  TDataModPhotos m(nullptr, true, TestDb::optionsFor(ancien));
  ASSERT_TRUE(m.Connecte);
  EXPECT_TRUE(m.ContientPhotos);
  EXPECT_TRUE(m.AvecDateHeure());
  EXPECT_TRUE(ui.shown.isEmpty());
  // The upgrade keeps the limit found in the old table, 150, instead of putting the default 200 in
  // its place.
  EXPECT_EQ(m.TailleMax(), 150);
  // The module is closed first and the result read through a new attachment, so only what the
  // upgrade really committed can be seen.
  m.Database()->Close();
  auto att = Attachment::attach(TestDb::optionsFor(ancien));
  Transaction tr(*att);
  EXPECT_EQ(selectValue(tr, QStringLiteral("select count(*) from PHOTO where DATE_HEURE is not null")).toInt(), 1);
  EXPECT_EQ(selectValue(tr, QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = 'PARAMS' "
                                           "and rdb$field_name = 'STRECHPHOTO'"))
                .toInt(),
            1);
  tr.commit();
}

TEST_F(DataModPhotosTest, AnUnreachablePhotoDatabaseLeavesItDisconnectedSilently) {
  RecordingUserInteraction ui;
  // The folder "absent" is never created, so the connection attempted by the constructor must
  // fail.
  TDataModPhotos m(nullptr, true, TestDb::optionsFor(tmp.path() + QStringLiteral("/absent/photos.gdb")));
  EXPECT_FALSE(m.Connecte);
  EXPECT_FALSE(m.ContientPhotos);
  EXPECT_TRUE(ui.shown.isEmpty());
  try {
    // The failure, silent until now, comes out at the first attempt to store, as an Error carrying
    // a text for the user.
    m.EnregistrerPhoto(ImageDeTest(10, 10), Ecole::Individu::MartinLea);
    FAIL() << "not connected";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Impossible de se connecter à la base de données des photos"));
  }
}

// Without workstation settings the program's module cannot be made: the
// answer is false, and stays so without a second try.
TEST_F(DataModPhotosTest, TheGlobalAnswersFalseWhenItCannotBeCreated) {
  ASSERT_EQ(GlobalIni(), nullptr);
  EXPECT_FALSE(DataModPhotosConnecte());
  EXPECT_EQ(DataModPhotos(), nullptr);
  // Called for its effect: once the fixture's module exists, the global answer turns true in spite
  // of the earlier failure.
  module();
  EXPECT_TRUE(DataModPhotosConnecte());
}

}  // namespace
