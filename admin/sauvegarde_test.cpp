// The backup and restore runs on a real database: the archives, the
// full rebuild cycle, the grants, the normal, simple and complete backups
// and their restores.
#include "admin/archives_sauvegarde.h"
#include "admin/data_module_grant.h"
#include "admin/sauvegarde.h"
#include "admin/save_restore.h"
#include "foundation/data/server_module_fixture.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/test_firebird_server.h"
#include <QtCore/QTemporaryDir>
#include "platform/db/services.h"
#include "platform/db/schema_runner.h"
#include "foundation/common/zip_extraction.h"
#include "foundation/common/zip_limites.h"
#include "platform/db/statement.h"
#include "platform/testing/processus_enfant.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStorageInfo>
#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <zip.h>

using namespace server_module_test;

namespace {
void ecrire(const QString& fichier, const QByteArray& octets) {
  QDir().mkpath(QFileInfo(fichier).absolutePath());
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(octets);
}

// Written as of `quand` (its time of modification).
void ecrireDatee(const QString& fichier, const QByteArray& octets, const QDateTime& quand) {
  ecrire(fichier, octets);
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(quand, QFileDevice::FileModificationTime));
}

QByteArray lire(const QString& fichier) {
  QFile f(fichier);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows of the establishments, one text per row.
QStringList dump(const QString& base) {
  auto att = Attachment::attach(TestDb::optionsFor(base));
  QStringList lignes;
  {
    Transaction tr(*att, Isolation::ReadOnly);
    Statement st(tr, U("select ID, DESIGNATION from ETABLISSEMENT order by ID"));
    st.open();
    while (st.next()) lignes << st.value(0).toString() + U("|") + st.value(1).toString();
  }
  att->detach();
  return lignes;
}

// The database alone: the program's attachment let go.
class admin_Sauvegarde : public ServerModule {
protected:
  void SetUp() override {
    ServerModule::SetUp();
    QDir().mkpath(ini->InstallPath());
    exec(U("insert into ETABLISSEMENT (ID, DESIGNATION) values (610001, 'Lycée des sauvegardes')"));
    avant = dump(dbPath);
  }
  void seul() {
    if (db) db->detach();
    db.reset();
  }
  // The database changed after its backup, through a connection of its own
  // (the test's is closed when the restore must find it alone).
  void changerApresSauvegarde() {
    auto att = attachAgain();
    Transaction tr(*att);
    executeSql(tr, U("update ETABLISSEMENT set DESIGNATION = 'Après' where ID = 610001"));
    tr.commit();
    att->detach();
  }
  void reglages(const QByteArray& backup) {
    writeSettings(tmp.path(), "BaseName=" + QFile::encodeName(dbPath) + "\r\nUserName=SYSDBA\r\nPassword=" +
                                  Configured.toUtf8() + "\r\n[Backup]\r\n" + backup);
    SetGlobalIni(nullptr);
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    ini->NoSave = true;
    SetGlobalIni(ini.get());
  }
  // The simple backup of the database to the hard disk: its archive.
  QString sauvegardeSimple() {
    reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
    TSauvegardeBase simple(*ini, {});
    simple.Entree = U("Disque dur");
    simple.ConnexionsPropres = [] { return 1; };
    simple.SauvegarderSimple();
    return simple.Cible;
  }
  DialoguesFichiers ouvrir(const QString& fichier) {
    DialoguesFichiers d;
    d.Ouvrir = [fichier, this](const QString&, const QString& filtre) {
      filtres << filtre;
      return fichier;
    };
    return d;
  }
  // The three databases a complete backup writes beside the school's, each
  // of its kind, in the database's folder.
  void creerAnnexes() {
    const auto creer = [&](const char* nom, auto fabrique) {
      fabrique(TestDb::optionsFor(tmp.path() + U("/") + U(nom)), Schema::Accounts{})->detach();
    };
    creer("courriers.gdb", Schema::createLettersDatabase);
    creer("Etats.gdb", Schema::createReportsDatabase);
    creer("photos.gdb", Schema::createPhotosDatabase);
  }
  // The backup of a letters database, as the complete backup writes it.
  void sauverAnnexeCourriers(const QString& gbk) {
    const QString base = tmp.path() + U("/annexe-courriers.gdb");
    Schema::createLettersDatabase(TestDb::optionsFor(base), Schema::Accounts{})->detach();
    TsaveRestore s;
    s.ChargerIni(*ini);
    s.DatabaseName = base;
    s.BackupFile = gbk;
    s.Sauvegarder();
  }
  QStringList avant;
  QStringList filtres;
};

// One entry of an archive, by name.
QByteArray entree(const QString& archive, const char* nom) {
  int erreur = 0;
  zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &erreur);
  if (!z) return {};
  QByteArray octets;
  if (zip_file_t* f = zip_fopen(z, nom, ZIP_FL_NOCASE)) {
    char tampon[4096];
    for (zip_int64_t n; (n = zip_fread(f, tampon, sizeof tampon)) > 0;) octets.append(tampon, n);
    zip_fclose(f);
  }
  zip_discard(z);
  return octets;
}

mode_t modeDe(const QString& chemin) {
  struct stat st {};
  return ::stat(QFile::encodeName(chemin).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

constexpr QFileDevice::Permissions ProprietaireSeul = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The permission bits that matter (Qt adds the "user" ones).
QFileDevice::Permissions mode(const QString& fichier) {
  return QFile::permissions(fichier) & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}
}  // namespace

// ---------------------------------------------------------------- archives

TEST_F(admin_Sauvegarde, ArchivesAreDeflatedZipsNamedByTheirFilesAndRefuseOtherFormats) {
  const QString a = tmp.path() + U("/a/courriers.gbk"), b = tmp.path() + U("/b/data.gbk");
  ecrire(a, QByteArray(100000, 'x'));
  ecrire(b, "contenu");
  const QString archive = tmp.path() + U("/VRKV2_DATA.zip");
  ZipFichiers(archive, {b, a});
  EXPECT_EQ(EntreesZip(archive), (QStringList{U("data.gbk"), U("courriers.gbk")}));
  int erreur = 0;
  zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &erreur);
  ASSERT_TRUE(z);
  zip_stat_t st;
  ASSERT_EQ(zip_stat_index(z, 1, 0, &st), 0);
  EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
  EXPECT_LT(st.comp_size, 1000u);
  zip_discard(z);

  const QString gbz = tmp.path() + U("/x.gbz");
  ASSERT_EQ(Zip(a, gbz), 0);
  ASSERT_EQ(UnZip(gbz, tmp.path() + U("/sortie.gbk")), 0);
  EXPECT_EQ(lire(tmp.path() + U("/sortie.gbk")), lire(a));
  EXPECT_NE(Zip(tmp.path() + U("/absent"), gbz), 0);
  EXPECT_EQ(UnZip(gbz, tmp.path() + U("/sortie.gbk")), 0) << "a failed zip keeps the previous archive";

  ecrire(tmp.path() + U("/ancien.gbz"), "PKX pas une archive");
  try {
    UnZip(tmp.path() + U("/ancien.gbz"), tmp.path() + U("/y"));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Format d'archive non reconnu : ") + tmp.path() + U("/ancien.gbz"));
  }
  EXPECT_FALSE(QFileInfo::exists(tmp.path() + U("/y")));
}

// ------------------------------------------------------- validation, cycle

TEST_F(admin_Sauvegarde, ValidationReportsAndEndsItsLines) {
  QStringList log;
  TsaveRestore s;
  s.ChargerIni(*ini);
  s.Log = &log;
  EXPECT_EQ(s.Valider(false), 0);
  ASSERT_FALSE(log.isEmpty());
  EXPECT_EQ(log.last(), U("Validation terminée"));
  EXPECT_FALSE(log.contains(U("Réparation de la base")));
  EXPECT_EQ(dump(dbPath), avant);
}

TEST_F(admin_Sauvegarde, RebuildKeepsADatedCopyAndTheData) {
  seul();
  // The school's database shared with its group: the rebuilt one is too.
  const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
  ASSERT_TRUE(QFile::setPermissions(dbPath, mode));
  QStringList log;
  TsaveRestore::ReconstruireBase(&log);
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_EQ(QFile::permissions(dbPath) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), mode);
  EXPECT_TRUE(log.first().startsWith(U("Sauvegarde/restauration de la base lancée à : ")));
  EXPECT_EQ(log[1], U("Attention : l'opération peut prendre plusieurs minutes"));
  const QString copie = ini->GetBackupFolder() + U("/data.gdb");
  EXPECT_TRUE(log.contains(U("Copie de la base faites :") + QDir::cleanPath(copie)) ||
              log.contains(U("Copie de la base faites :") + copie))
      << log.join(U("\n")).toStdString();
  EXPECT_TRUE(log.contains(U("Validation terminée")));
  EXPECT_TRUE(log.contains(U("Sauvegarde terminée")));
  EXPECT_TRUE(log.last() == U("Reconnexion OK et MAJ InfoBase"));
  const QStringList dates = QDir(ini->GetBackupFolder()).entryList({U("*_data.gdb")});
  ASSERT_EQ(dates.size(), 1);
  EXPECT_EQ(dump(ini->GetBackupFolder() + U("/") + dates[0]), avant);
  EXPECT_TRUE(QFileInfo::exists(ini->GetBaseFolder() + U("/data.gbk")));
}

TEST_F(admin_Sauvegarde, RebuildStopsWhenTheCopyFailsAndTheUserSaysNo) {
  seul();
  // The backup folder is a file: nothing can be written there.
  ecrire(tmp.path() + U("/bloque"), "x");
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/bloque")) + "\r\n");
  const QByteArray octets = lire(dbPath);
  ui.answers.push_back(MsgButton::Non);
  QStringList log;
  try {
    TsaveRestore::ReconstruireBase(&log);
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Impossible de faire une copie de la base d'origine vers :") + tmp.path() +
                               U("/bloque/data.gdb. Restauration abandonnée."));
  }
  EXPECT_EQ(ui.lastText(), U("Impossible de faire une copie de la base d'origine vers :") + tmp.path() + U("/bloque/data.gdb"));
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_FALSE(log.contains(U("Reconnexion OK et MAJ InfoBase")));
}

TEST_F(admin_Sauvegarde, RebuildIsRefusedWhileAnotherAttachmentRemains) {
  // The fixture's own attachment stays: the restore in place would fail.
  QStringList log;
  EXPECT_THROW(TsaveRestore::ReconstruireBase(&log), Error);
  EXPECT_EQ(TsaveRestore::NombreAutresConnexions(*ini), 1);
  EXPECT_EQ(dump(dbPath), avant);
}

// ------------------------------------------------------------------ grants

TEST_F(admin_Sauvegarde, GrantsMakeEachAccountsObjectsUsableByTheOther) {
  const auto peut = [this](const char* user, const QString& sql) {
    ConnectionOptions o = TestDb::optionsFor(dbPath);
    o.user = U(user);
    auto att = Attachment::attach(o);
    bool ok = true;
    try {
      Transaction tr(*att, Isolation::ReadOnly);
      selectValue(tr, sql);
    } catch (const Error&) {
      ok = false;
    }
    att->detach();
    return ok;
  };
  QString vue;
  {
    Transaction tr(*db, Isolation::ReadOnly);
    vue = selectValue(tr, U("select first 1 trim(rdb$relation_name) from rdb$relations where rdb$view_blr is not null "
                            "and coalesce(rdb$system_flag, 0) = 0 order by 1")).toString();
  }
  ASSERT_FALSE(vue.isEmpty());
  const QString table = U("select count(*) from ETABLISSEMENT");
  // The rights of `user` on the object, given by `grantor` with the grant option.
  const auto droits = [this](const char* user, const char* grantor, const QString& objet) {
    return scalar(U("select count(*) from rdb$user_privileges where rdb$user = ? and rdb$grantor = ? and "
                    "rdb$relation_name = ? and rdb$grant_option = 1"),
                  {U(user), U(grantor), objet})
        .toInt();
  };
  EXPECT_EQ(droits("ALICE", "SYSDBA", U("ETABLISSEMENT")), 0);
  const QStringList lignes =
      TDataModuleGRANT::AccorderDroits(dbPath, {U("ALICE"), QString()}, {U("SYSDBA"), QString()});
  EXPECT_EQ(lignes.mid(0, 5), (QStringList{U("Liste des erreurs"), U("Connexion user \"ALICE\""), U("Liste tables chargée"),
                                           U("Liste procédure chargée"), U("Liste vues chargée")}));
  EXPECT_EQ(lignes[5], U("Connexion user \"SYSDBA\""));
  EXPECT_EQ(lignes[6], U("Grant to user \"ALICE\" par user \"SYSDBA\""));
  EXPECT_EQ(lignes[7], U("Connexion user \"ALICE\""));
  EXPECT_EQ(lignes[8], U("Grant to user \"SYSDBA\" par user \"ALICE\""));
  EXPECT_EQ(lignes.last(), U("Terminé"));
  // The lists are loaded once, while empty.
  EXPECT_EQ(lignes.count(U("Liste tables chargée")), 1);
  EXPECT_TRUE(peut("ALICE", table));
  EXPECT_TRUE(peut("ALICE", U("select count(*) from ") + vue));
  // Select, insert, update, delete and references, each way.
  EXPECT_EQ(droits("ALICE", "SYSDBA", U("ETABLISSEMENT")), 5);
  EXPECT_EQ(droits("SYSDBA", "ALICE", U("ETABLISSEMENT")), 5);
  EXPECT_EQ(droits("ALICE", "SYSDBA", vue), 5);
  // ALICE, holding the grant option on tables and views, gives them back;
  // nothing refused before the procedures.
  EXPECT_FALSE(lignes.join(U("\n")).contains(U("Echec  : ETABLISSEMENT")));
  EXPECT_FALSE(lignes.join(U("\n")).contains(U("Echec  : ") + vue + U(" ")));
}

// ALICE holds no grant option on the procedures: her grants of them to
// SYSDBA fail, and SYSDBA (their owner) holds rights on them already.
TEST_F(admin_Sauvegarde, AFailedGrantThatExistsSaysSo) {
  QString procedure;
  {
    Transaction tr(*db, Isolation::ReadOnly);
    procedure = selectValue(tr, U("select first 1 trim(rdb$procedure_name) from rdb$procedures where "
                                  "coalesce(rdb$system_flag, 0) = 0 order by 1")).toString();
  }
  ASSERT_FALSE(procedure.isEmpty());
  const QStringList lignes =
      TDataModuleGRANT::AccorderDroits(dbPath, {U("ALICE"), QString()}, {U("SYSDBA"), QString()});
  EXPECT_TRUE(lignes.contains(U("Echec  : ") + procedure + U(" to SYSDBA - mais existe déjà")))
      << lignes.join(U("\n")).toStdString();
  // The statements, in order; a name that is not a plain identifier is delimited.
  EXPECT_EQ(TDataModuleGRANT::Instructions({U("T_GRANT")}, {U("P")}, {U("V")}, U("SYSDBA")),
            (QStringList{U("GRANT ALL ON T_GRANT TO SYSDBA WITH GRANT OPTION"), U("GRANT EXECUTE ON PROCEDURE P TO SYSDBA"),
                         U("GRANT ALL ON V TO SYSDBA WITH GRANT OPTION")}));
  EXPECT_EQ(TDataModuleGRANT::Instructions({U("t\"; drop")}, {}, {}, U("X"))[0],
            U("GRANT ALL ON \"t\"\"; drop\" TO X WITH GRANT OPTION"));
}

// ---------------------------------------------------------- backup, restore

// Two backups within the same second: each keeps its own file.
TEST_F(admin_Sauvegarde, TwoBackupsOfTheSameSecondKeepBoth) {
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  const ClockScope horloge(DateTime::fromDateTime(2026, 12, 17, 12, 35, 7));
  TSauvegardeBase premiere(*ini, {});
  premiere.Entree = U("Disque dur");
  premiere.SauvegarderNormal();
  const QByteArray octets = lire(premiere.Cible);
  TSauvegardeBase seconde(*ini, {});
  seconde.Entree = U("Disque dur");
  seconde.SauvegarderNormal();
  EXPECT_EQ(QFileInfo(premiere.Cible).fileName(), U("2026.12.17_12H35m07s_data.gbz"));
  EXPECT_EQ(QFileInfo(seconde.Cible).fileName(), U("2026.12.17_12H35m07s_2_data.gbz"));
  EXPECT_EQ(lire(premiere.Cible), octets);
  EXPECT_EQ(EntreesZip(seconde.Cible), QStringList{U("data.gbk")});
}

TEST_F(admin_Sauvegarde, NormalBackupRestoresThroughTheGbzEntry) {
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  TSauvegardeBase s(*ini, {});
  s.Entree = U("Disque dur");
  s.SauvegarderNormal();
  ASSERT_TRUE(s.Cible.endsWith(U("_data.gbz"))) << s.Cible.toStdString();
  EXPECT_EQ(QFileInfo(s.Cible).absolutePath(), tmp.path() + U("/sauve"));
  EXPECT_EQ(ui.lastText(), U("La base de données a été sauvegardée sur ") + s.Cible);
  EXPECT_EQ(EntreesZip(s.Cible), QStringList{U("data.gbk")});

  exec(U("update ETABLISSEMENT set DESIGNATION = 'Modifié après' where ID = 610001"));
  seul();
  TRestaurationBase r(*ini, ouvrir(s.Cible));
  QStringList log;
  r.Log = [&](const QString& t) { log << t; };
  r.Entree = TRestaurationBase::EntreeGbz;
  r.RestaurerBase();
  EXPECT_EQ(filtres, QStringList{U("Backup interbase zippé (*.gbz)|*.gbz")});
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_FALSE(QFileInfo::exists(dbPath + U(".Restored.gdb")));
  EXPECT_TRUE(log.contains(U("Fichier base de données restauré ")));
  EXPECT_TRUE(log.contains(U("Restauration terminée. ")));
  EXPECT_EQ(QDir(ini->GetBackupFolder()).entryList({U("*_Data.Avant.Restaur.gdb")}).size(), 1);
}

TEST_F(admin_Sauvegarde, ARestoreWhileAttachedKeepsTheDatabaseAndNamesTheRestoredFile) {
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  TSauvegardeBase s(*ini, {});
  s.Entree = U("Disque dur");
  s.SauvegarderNormal();
  exec(U("update ETABLISSEMENT set DESIGNATION = 'Gardé' where ID = 610001"));
  const QStringList garde = dump(dbPath);
  TRestaurationBase r(*ini, ouvrir(s.Cible));
  r.Entree = TRestaurationBase::EntreeGbz;
  r.HorsConnexion = true;  // nothing counted first: the replacement checks
  try {
    r.RestaurerBase();
    FAIL();
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().contains(U(".Restored.gdb"))) << e.message().toStdString();
  }
  EXPECT_EQ(dump(dbPath), garde);
}

// The reading account of the SQL console, attached here or on another
// workstation, holds the database as much as the program's own account: the
// workstation's account alone would not see it, the count looks as the
// engine's administrator.
TEST_F(admin_Sauvegarde, ARestoreWhileAnotherAccountIsAttachedReplacesNothing) {
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  writeSettings(tmp.path(), "BaseName=" + QFile::encodeName(dbPath) + "\r\nUserName=" +
                                TVarnokeCSv2Ini::DefaultUserName.toUtf8() + "\r\n[Backup]\r\nDisque dur=" +
                                QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  SetGlobalIni(nullptr);
  ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
  ini->NoSave = true;
  SetGlobalIni(ini.get());
  TSauvegardeBase s(*ini, {});
  s.Entree = U("Disque dur");
  s.SauvegarderNormal();
  seul();
  changerApresSauvegarde();
  const QStringList garde = dump(dbPath);
  ConnectionOptions lecture = TestDb::optionsFor(dbPath);
  lecture.user = Schema::readerAccount();
  auto console = Attachment::attach(lecture);
  TRestaurationBase r(*ini, ouvrir(s.Cible));
  r.Entree = TRestaurationBase::EntreeGbz;
  r.HorsConnexion = true;  // nothing counted first: the replacement checks
  try {
    r.RestaurerBase();
    FAIL() << "replaced under the console's attachment";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().contains(U("est utilisée : elle n'a pas été remplacée"))) << e.message().toStdString();
  }
  console->detach();
  EXPECT_EQ(dump(dbPath), garde);
}

// The ".gbk" the normal backup leaves beside the database, where the
// dialog opens, is restored as it is (not copied onto itself).
TEST_F(admin_Sauvegarde, TheBackupFileBesideTheDatabaseRestores) {
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  TSauvegardeBase s(*ini, {});
  s.Entree = U("Disque dur");
  s.SauvegarderNormal();
  const QString gbk = ini->GetDatabaseFolder() + U("/data.gbk");
  ASSERT_TRUE(QFileInfo::exists(gbk));
  changerApresSauvegarde();
  seul();
  TRestaurationBase r(*ini, ouvrir(gbk));
  r.Entree = TRestaurationBase::EntreeGbk;
  r.RestaurerBase();
  EXPECT_EQ(r.FichierRestaure, ini->BaseName);
  EXPECT_EQ(dump(dbPath), avant);
}

TEST_F(admin_Sauvegarde, AFailingRestoreLeavesTheDatabaseAndNoRestoredFile) {
  seul();
  ecrire(tmp.path() + U("/casse.gbk"), QByteArray(4096, 'z'));
  TRestaurationBase r(*ini, ouvrir(tmp.path() + U("/casse.gbk")));
  r.Entree = TRestaurationBase::EntreeGbk;
  try {
    r.RestaurerBase();
    ADD_FAILURE() << "restored";
  } catch (const Error& e) {
    // The server's text, and that the database was kept.
    EXPECT_TRUE(e.message().startsWith(U("La sauvegarde n'a pas pu être restaurée (")) &&
                e.message().endsWith(U(") : la base ") + QFileInfo(dbPath).fileName() + U(" est conservée.")))
        << e.message().toStdString();
  }
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_FALSE(QFileInfo::exists(dbPath + U(".Restored.gdb")));
}

TEST_F(admin_Sauvegarde, ChooserModeRestoresIntoItsDestinationAndAMissingDatabaseInPlace) {
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  TSauvegardeBase s(*ini, {});
  s.Entree = U("Disque dur");
  s.SauvegarderNormal();
  // Another destination: the main database is not touched, no question.
  const QString autre = tmp.path() + U("/ancienne.fdb");
  TRestaurationBase r(*ini, ouvrir(s.Cible));
  r.Entree = TRestaurationBase::EntreeGbz;
  r.HorsConnexion = true;
  r.FichierDestination = autre;
  r.RestaurerBase();
  EXPECT_EQ(r.FichierRestaure, autre);
  EXPECT_EQ(dump(autre), avant);
  EXPECT_FALSE(QFileInfo::exists(autre + U(".Restored.gdb")));
  // A missing main database is restored directly.
  seul();
  QFile::remove(dbPath);
  TRestaurationBase manquante(*ini, ouvrir(s.Cible));
  manquante.Entree = TRestaurationBase::EntreeGbz;
  manquante.RestaurerBase();
  EXPECT_EQ(manquante.FichierRestaure, dbPath);
  EXPECT_EQ(dump(dbPath), avant);
}

TEST_F(admin_Sauvegarde, SimpleBackupWhileAnotherAttachmentWritesGivesAValidDatabase) {
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  std::atomic<bool> fin{false};
  std::atomic<int> ecrits{0};
  std::thread ecrivain([&] {
    auto att = Attachment::attach(TestDb::optionsFor(dbPath));
    for (int i = 0; !fin; ++i) {
      Transaction tr(*att);
      executeSql(tr, U("insert into ETABLISSEMENT (ID, DESIGNATION) values (?, 'boucle')"), {610100 + (i % 800)});
      executeSql(tr, U("delete from ETABLISSEMENT where ID = ?"), {610100 + (i % 800)});
      tr.commit();
      ++ecrits;
    }
    att->detach();
  });
  TSauvegardeBase s(*ini, {});
  s.Entree = U("Disque dur");
  s.ConnexionsPropres = [] { return 0; };
  s.SauvegarderSimple();
  fin = true;
  ecrivain.join();
  EXPECT_GT(ecrits.load(), 0);
  EXPECT_EQ(s.Cible, tmp.path() + U("/sauve/data.ZylZip"));
  // The other programs are an information, then the result.
  EXPECT_TRUE(ui.texts().join(U("\n")).contains(U("D'autres programmes accèdent à la base de données.")));
  EXPECT_EQ(ui.lastText(), U("La base a été sauvegardé vers le fichier ") + s.Cible);
  const QString extrait = tmp.path() + U("/extrait.fdb");
  ASSERT_EQ(UnZip(s.Cible, extrait), 0);
  {
    ServiceManager m(QString(), U("SYSDBA"), QString());
    QStringList rapport;
    EXPECT_NO_THROW(m.validate(extrait, false, [&](const QString& l) { rapport << l; }));
    EXPECT_FALSE(rapport.join(U("\n")).contains(U("ERROR"), Qt::CaseInsensitive)) << rapport.join(U("\n")).toStdString();
  }
  EXPECT_EQ(dump(extrait), avant);
  // Its restore replaces the database only once nobody is attached: the
  // fixture's attachment stays, the database stays, the unzipped copy is kept.
  exec(U("update ETABLISSEMENT set DESIGNATION = 'Après' where ID = 610001"));
  const QStringList apres = dump(dbPath);
  {
    TRestaurationBase r(*ini, ouvrir(s.Cible));
    r.Entree = TRestaurationBase::EntreeDisqueSimple;
    r.HorsConnexion = true;
    try {
      r.RestaurerBase();
      FAIL();
    } catch (const Error& e) {
      EXPECT_TRUE(e.message().contains(U("La base restaurée est conservée dans le fichier ") + tmp.path() + U("/dataTemp.gdb")))
          << e.message().toStdString();
    }
    EXPECT_EQ(dump(dbPath), apres);
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + U("/dataTemp.gdb")));
  }
  seul();
  TRestaurationBase r(*ini, ouvrir(s.Cible));
  r.Entree = TRestaurationBase::EntreeDisqueSimple;
  r.RestaurerBase();
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_FALSE(QFileInfo::exists(tmp.path() + U("/dataTemp.gdb")));
}

// A simple restore replaces the database only by a database of this
// program, and only once the current one is copied.
TEST_F(admin_Sauvegarde, ASimpleRestoreOfAnythingButADatabaseKeepsTheDatabase) {
  seul();
  const struct {
    const char* nom;
    QByteArray octets;
  } cas[] = {{"bruit", QByteArray(300 * 1024, '\x5a')},
             {"texte", QByteArray("ceci n'est pas une base de donnees\n")}};
  for (const auto& c : cas) {
    const QString contenu = tmp.path() + U("/") + U(c.nom) + U("/data.gdb");
    ecrire(contenu, c.octets);
    const QString archive = tmp.path() + U("/") + U(c.nom) + U(".ZylZip");
    ZipFichiers(archive, {contenu});
    TRestaurationBase r(*ini, ouvrir(archive));
    r.Entree = TRestaurationBase::EntreeDisqueSimple;
    try {
      r.RestaurerBase();
      ADD_FAILURE() << c.nom;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Le fichier restauré n'est pas une base de données VarnokeCS : la base actuelle est conservée."))
          << c.nom;
    }
    EXPECT_EQ(dump(dbPath), avant) << c.nom;
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + U("/dataTemp.gdb"))) << c.nom;
  }
  // A real backup, but no copy of the current database can be made (a
  // folder holds its name): nothing is replaced.
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  TSauvegardeBase sauvegarde(*ini, {});
  sauvegarde.Entree = U("Disque dur");
  sauvegarde.ConnexionsPropres = [] { return 0; };
  sauvegarde.SauvegarderSimple();
  changerApresSauvegarde();
  const QStringList apres = dump(dbPath);
  const QString copie = QDir::cleanPath(ini->GetBaseFolder() + U("/backup/DataAvantRestore.gdb"));
  QFile::remove(copie);
  ASSERT_TRUE(QDir().mkpath(copie + U("/occupe")));
  TRestaurationBase r(*ini, ouvrir(sauvegarde.Cible));
  r.Entree = TRestaurationBase::EntreeDisqueSimple;
  try {
    r.RestaurerBase();
    ADD_FAILURE() << "replaced without a copy";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().startsWith(U("La copie de sécurité de la base actuelle vers ") + copie)) << e.message().toStdString();
  }
  EXPECT_EQ(dump(dbPath), apres);
  // With its copy, the same archive is restored.
  QDir(copie).removeRecursively();
  r.RestaurerBase();
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_TRUE(QFileInfo(copie).isFile());
  EXPECT_EQ(dump(copie), apres);
  // The final message never says success when the restored base cannot be read.
  ecrire(tmp.path() + U("/illisible.gdb"), "rien");
  r.FichierRestaure = tmp.path() + U("/illisible.gdb");
  EXPECT_TRUE(r.MessageFin().startsWith(U("La restauration n'a pas abouti : la base restaurée ne peut pas être ouverte ("))) << r.MessageFin().toStdString();
}

// Every file a backup or a restore writes is its owner's alone; the
// settings go into the archive without their passwords; a restored
// database keeps the mode of the one it replaces.
TEST_F(admin_Sauvegarde, BackupFilesAreTheOwnersAloneAndCarryNoPassword) {
  const mode_t masque = ::umask(022);
  struct Remise {
    mode_t m;
    ~Remise() { ::umask(m); }
  } remise{masque};
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n[Morpho]\r\nUser=morpho\r\nPassword=empreinte\r\n");
  creerAnnexes();
  ecrire(ini->GetTillIniPath(), "[caisse]\r\n");
  TSauvegardeBase tout(*ini, {});
  tout.Entree = U("Disque dur");
  tout.SauvegarderTout();
  QStringList ecrits{tout.Cible};
  for (const QString& f : QDir(ini->GetBaseFolder()).entryList({U("*.gbk"), U("*.gbz"), U("*.zip")}, QDir::Files))
    ecrits << ini->GetBaseFolder() + U("/") + f;
  for (const QString& f : QDir(ini->InstallPath()).entryList({U("*.gbk"), U("*.zip")}, QDir::Files))
    ecrits << ini->InstallPath() + U("/") + f;
  EXPECT_GE(ecrits.size(), 5) << ecrits.join(U(" ")).toStdString();
  for (const QString& f : ecrits) EXPECT_EQ(mode(f), ProprietaireSeul) << f.toStdString();
  EXPECT_FALSE(QFileInfo::exists(ini->InstallPath() + U("/temp.zip")));
  const QByteArray reglagesArchives = entree(tout.Cible, "VarnokeCSv2.ini");
  EXPECT_TRUE(reglagesArchives.contains("UserName=SYSDBA")) << reglagesArchives.constData();
  EXPECT_TRUE(reglagesArchives.contains("User=morpho")) << reglagesArchives.constData();
  EXPECT_FALSE(reglagesArchives.contains("Password")) << reglagesArchives.constData();
  EXPECT_FALSE(reglagesArchives.contains(Configured.toUtf8()));
  EXPECT_FALSE(reglagesArchives.contains("empreinte"));

  TSauvegardeBase normale(*ini, {});
  normale.Entree = U("Disque dur");
  normale.SauvegarderNormal();
  EXPECT_EQ(mode(normale.Cible), ProprietaireSeul) << normale.Cible.toStdString();
  EXPECT_EQ(mode(ini->GetBaseFolder() + U("/data.gbk")), ProprietaireSeul);
  TSauvegardeBase simple(*ini, {});
  simple.Entree = U("Disque dur");
  simple.ConnexionsPropres = [] { return 1; };
  simple.SauvegarderSimple();
  EXPECT_EQ(mode(simple.Cible), ProprietaireSeul);

  // The simple restore: the database keeps its mode, the copies and the
  // unzipped file are the owner's.
  seul();
  const QFileDevice::Permissions base = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
  ASSERT_TRUE(QFile::setPermissions(dbPath, base));
  TRestaurationBase r(*ini, ouvrir(simple.Cible));
  r.Entree = TRestaurationBase::EntreeDisqueSimple;
  r.RestaurerBase();
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_EQ(mode(dbPath), base);
  EXPECT_EQ(mode(ini->GetBaseFolder() + U("/backup/DataAvantRestore.gdb")), ProprietaireSeul);
  for (const QString& f : QDir(ini->GetBackupFolder()).entryList({U("*Data.Avant.Restaur.gdb")}, QDir::Files))
    EXPECT_EQ(mode(ini->GetBackupFolder() + U("/") + f), ProprietaireSeul) << f.toStdString();
}

// A complete backup that fails (here the database out of reach) keeps the
// previous complete archive of the folder, which has the same name: it is
// replaced only by a whole new one.
TEST_F(admin_Sauvegarde, AFailedCompleteBackupKeepsThePreviousArchive) {
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  const QString archive = tmp.path() + U("/sauve/VRKV2_DATA.zip");
  ecrire(archive, "la sauvegarde complète de la veille");
  QDir().mkpath(tmp.path() + U("/ailleurs"));
  TSauvegardeBase s(*ini, {});
  s.Entree = U("Disque dur");
  s.DossierBase = tmp.path() + U("/ailleurs");
  try {
    s.SauvegarderTout();
    ADD_FAILURE() << "backed up a database out of reach";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Le fichier ") + tmp.path() + U("/ailleurs/") + ini->GetBaseFileName() +
                               U(" n'est pas accessible ou n'existe pas sur le serveur"));
  }
  EXPECT_TRUE(s.Cible.isEmpty());
  EXPECT_EQ(lire(archive), QByteArray("la sauvegarde complète de la veille"));
}

TEST_F(admin_Sauvegarde, CompleteBackupAndItsRestore) {
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  creerAnnexes();
  ecrire(ini->GetTillIniPath(), "[caisse]\r\n");
  ecrire(ini->GetTillCrpPath(), "cle");
  QStringList log;
  TSauvegardeBase s(*ini, {});
  s.Entree = U("Disque dur");
  s.AjouterLog = [&](const QString& t, bool) { log << t; };
  s.SauvegarderTout();
  const QString archive = tmp.path() + U("/sauve/VRKV2_DATA.zip");
  EXPECT_EQ(s.Cible, archive);
  EXPECT_EQ(ui.lastText(), U("Sauvegarde terminée vers : ") + archive);
  EXPECT_EQ(EntreesZip(archive), (QStringList{U("data.gbk"), U("courriers.gbk"), U("Etats.gbk"), U("photos.gbk"),
                                               U("scandup.ini"), U("scandup.crp"), U("VarnokeCSv2.ini")}));
  EXPECT_FALSE(QFileInfo::exists(ini->InstallPath() + U("/temp.zip")));
  EXPECT_FALSE(QFileInfo::exists(ini->InstallPath() + U("/data.gbk")));

  exec(U("update ETABLISSEMENT set DESIGNATION = 'Après' where ID = 610001"));
  ecrire(ini->GetTillCrpPath(), "autre");
  seul();
  QStringList rlog;
  TRestaurationBase r(*ini, {});
  r.Log = [&](const QString& t) { rlog << t; };
  r.Entree = U("Disque dur");
  r.Tout = true;
  r.RestaurerBase();
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_EQ(lire(ini->GetTillCrpPath()), QByteArray("cle"));
  for (const char* e : {"data.gbk", "courriers.gbk", "Etats.gbk", "photos.gbk", "scandup.ini", "scandup.crp"})
    EXPECT_TRUE(rlog.contains(U("Fichier restauré : ") + U(e))) << e;
  EXPECT_FALSE(rlog.join(U("\n")).contains(U("VarnokeCSv2.ini")));
  EXPECT_FALSE(rlog.contains(U("Fichier base de données restauré ")));
  EXPECT_TRUE(rlog.contains(U("Restauration terminée. ")));
}

TEST_F(admin_Sauvegarde, ABrokenAnnexIsShownAndABrokenMainBackupRaises) {
  seul();
  const QString gbk = tmp.path() + U("/data.gbk");
  {
    TsaveRestore s;
    s.ChargerIni(*ini);
    s.BackupFile = gbk;
    s.Sauvegarder();
  }
  const QString gbkBon = tmp.path() + U("/bon/data.gbk");
  QDir().mkpath(tmp.path() + U("/bon"));
  QFile::rename(gbk, gbkBon);
  ecrire(tmp.path() + U("/casse/courriers.gbk"), QByteArray(2048, 'q'));
  ecrire(tmp.path() + U("/casse/data.gbk"), QByteArray(2048, 'q'));
  const QString archive = tmp.path() + U("/annexe.zip");
  ZipFichiers(archive, {gbkBon, tmp.path() + U("/casse/courriers.gbk")});
  changerApresSauvegarde();
  QStringList log;
  TRestaurationBase r(*ini, ouvrir(archive));
  r.Log = [&](const QString& t) { log << t; };
  r.Entree = TRestaurationBase::EntreeArchive;
  r.RestaurerBase();
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_TRUE(ui.lastText().startsWith(U("Erreur : "))) << ui.lastText().toStdString();
  EXPECT_TRUE(log.contains(U("Restauration terminée. ")));

  const QStringList apres = dump(dbPath);
  const QString casse = tmp.path() + U("/casse.zip");
  ZipFichiers(casse, {tmp.path() + U("/casse/data.gbk")});
  TRestaurationBase r2(*ini, ouvrir(casse));
  r2.Entree = TRestaurationBase::EntreeArchive;
  EXPECT_THROW(r2.RestaurerBase(), Error);
  EXPECT_EQ(dump(dbPath), apres);
}

// An annex entry that fails does not stop the others, and the end message
// names every entry that was not restored: never a full success.
TEST_F(admin_Sauvegarde, AFailedAnnexEntryIsNamedInTheEndMessageAndTheNextEntriesAreTried) {
  seul();
  const QString gbk = tmp.path() + U("/bon/data.gbk");
  QDir().mkpath(tmp.path() + U("/bon"));
  {
    TsaveRestore s;
    s.ChargerIni(*ini);
    s.BackupFile = gbk;
    s.Sauvegarder();
  }
  ecrire(tmp.path() + U("/casse/courriers.gbk"), QByteArray(2048, 'q'));
  ecrire(tmp.path() + U("/casse/photos.gbk"), QByteArray(2048, 'p'));
  ecrire(tmp.path() + U("/caisse/scandup.crp"), "cle restaurée");
  const QString archive = tmp.path() + U("/annexes.zip");
  ZipFichiers(archive, {gbk, tmp.path() + U("/casse/courriers.gbk"), tmp.path() + U("/caisse/scandup.crp"),
                        tmp.path() + U("/casse/photos.gbk")});
  changerApresSauvegarde();
  QStringList log;
  TRestaurationBase r(*ini, ouvrir(archive));
  r.Log = [&](const QString& t) { log << t; };
  r.Entree = TRestaurationBase::EntreeArchive;
  r.RestaurerBase();
  EXPECT_EQ(dump(dbPath), avant);
  // The entries after the failed one are still tried.
  EXPECT_EQ(lire(ini->GetTillCrpPath()), QByteArray("cle restaurée"));
  EXPECT_TRUE(log.contains(U("Fichier restauré : scandup.crp"))) << log.join(U("\n")).toStdString();
  for (const char* e : {"courriers.gbk", "photos.gbk"}) {
    EXPECT_TRUE(log.contains(U("Fichier non restauré : ") + U(e))) << e << log.join(U("\n")).toStdString();
    EXPECT_FALSE(log.contains(U("Fichier restauré : ") + U(e))) << e;
  }
  EXPECT_EQ(r.EntreesNonRestaurees, (QStringList{U("courriers.gbk"), U("photos.gbk")}));
  EXPECT_EQ(r.MessageFin(), U("La restauration n'est que partielle : la base de données a été restaurée, mais pas "
                              "ces fichiers de l'archive : courriers.gbk, photos.gbk (voir le journal).\n\r"
                              "L'application doit maintenant s'arrêter."));
}

// Only the three annexes a complete backup writes come back, each checked
// to be of its kind: a whole school's database under an annex's name, or
// under any other name, is never restored beside the database.
TEST_F(admin_Sauvegarde, OnlyTheAnnexesTheBackupWritesAreRestoredEachOfItsKind) {
  seul();
  creerAnnexes();
  const QString gbk = tmp.path() + U("/bon/data.gbk");
  QDir().mkpath(tmp.path() + U("/bon"));
  QDir().mkpath(tmp.path() + U("/autre"));
  {
    TsaveRestore s;
    s.ChargerIni(*ini);
    s.BackupFile = gbk;
    s.Sauvegarder();
  }
  // The school's backup again, named as an annex and as no file of ours.
  ecrire(tmp.path() + U("/autre/photos.gbk"), lire(gbk));
  ecrire(tmp.path() + U("/autre/photo.gbk"), lire(gbk));
  sauverAnnexeCourriers(tmp.path() + U("/autre/courriers.gbk"));
  const QString archive = tmp.path() + U("/etrangeres.zip");
  ZipFichiers(archive, {gbk, tmp.path() + U("/autre/photos.gbk"), tmp.path() + U("/autre/photo.gbk"),
                        tmp.path() + U("/autre/courriers.gbk")});
  const QByteArray photos = lire(tmp.path() + U("/photos.gdb"));
  changerApresSauvegarde();
  QStringList log;
  TRestaurationBase r(*ini, ouvrir(archive));
  r.Log = [&](const QString& t) { log << t; };
  r.Entree = TRestaurationBase::EntreeArchive;
  r.RestaurerBase();
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_TRUE(log.contains(U("Fichier restauré : courriers.gbk"))) << log.join(U("\n")).toStdString();
  EXPECT_EQ(r.EntreesNonRestaurees, (QStringList{U("photos.gbk"), U("photo.gbk")}));
  EXPECT_FALSE(QFileInfo::exists(tmp.path() + U("/photo.gdb")));
  EXPECT_EQ(lire(tmp.path() + U("/photos.gdb")), photos);
  EXPECT_EQ(QDir(tmp.path()).entryList({U("*.Restored.gdb")}, QDir::Files), QStringList());
}

// An archive made elsewhere keeps its files in a folder: each entry is
// restored by its file name.
TEST_F(admin_Sauvegarde, ACompleteArchiveWhoseEntriesSitInAFolderIsRestored) {
  seul();
  const QString gbk = tmp.path() + U("/data.gbk");
  {
    TsaveRestore s;
    s.ChargerIni(*ini);
    s.BackupFile = gbk;
    s.Sauvegarder();
  }
  const QString archive = tmp.path() + U("/dossier.zip");
  {
    int erreur = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erreur);
    ASSERT_NE(z, nullptr);
    zip_dir_add(z, "VarnokeCSv2/", ZIP_FL_ENC_UTF_8);
    zip_source_t* src = zip_source_file(z, QFile::encodeName(gbk).constData(), 0, -1);
    ASSERT_GE(zip_file_add(z, "VarnokeCSv2/data.gbk", src, ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(z), 0);
  }
  changerApresSauvegarde();
  QStringList log;
  TRestaurationBase r(*ini, ouvrir(archive));
  r.Log = [&](const QString& t) { log << t; };
  r.Entree = TRestaurationBase::EntreeArchive;
  r.RestaurerBase();
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_TRUE(log.contains(U("Fichier restauré : data.gbk"))) << log.join(U("\n")).toStdString();
}

TEST_F(admin_Sauvegarde, SourcesAndDestinationsFromTheBackupSection) {
  // "Disque dur" is the section's default key: reading the settings adds it.
  reglages("Autre=" + QFile::encodeName(tmp.path()) + "\r\nAutres=" + QFile::encodeName(tmp.path()) +
           "\r\nDisquette=A:\\\r\n");
  EXPECT_EQ(TRestaurationBase::Sources(*ini, false),
            (QStringList{U("Autres"), U("Disquette"), U("Disque dur"), TRestaurationBase::EntreeGbz,
                         TRestaurationBase::EntreeGbk, TRestaurationBase::EntreeArchive}));
  EXPECT_EQ(TRestaurationBase::Sources(*ini, true),
            (QStringList{U("Disquette (.gdb zipper)"), U("Disque dur (.gdb zipper)")}));
  EXPECT_EQ(TSauvegardeBase::Destinations(*ini), (QStringList{U("Autre"), U("Autres"), U("Disquette"), U("Disque dur")}));
  reglages("");
  EXPECT_EQ(TSauvegardeBase::Destinations(*ini), QStringList{U("Disque dur")});
  EXPECT_FALSE(TSauvegardeBase::ModeSimple(*ini, false));
  EXPECT_TRUE(TSauvegardeBase::ModeSimple(*ini, true));
}

// The simple backup writes its "data.ZylZip" into the base folder's
// "BackUp" (the "Disque dur" key's default): the restores that look for it
// in the base folder's backup folder open their dialog there, whatever the
// case of its name on a system that tells cases apart.
TEST_F(admin_Sauvegarde, TheRestoreDialogsOpenInTheFolderTheBackupsAreWrittenTo) {
  reglages("");
  {
    TSauvegardeBase s(*ini, {});
    s.Entree = U("Disque dur");
    s.ConnexionsPropres = [] { return 0; };
    s.SauvegarderSimple();
    ASSERT_EQ(s.Cible, tmp.path() + U("/BackUp/data.ZylZip"));
  }
  seul();
  QStringList dossiers;
  int essais = 0;
  for (const QString& entree : {TRestaurationBase::EntreeDisqueSimple, TRestaurationBase::EntreeArchive}) {
    SCOPED_TRACE(entree.toStdString());
    DialoguesFichiers d;
    d.Ouvrir = [&](const QString& dossier, const QString&) {
      dossiers << dossier;
      return QString();  // cancelled: nothing is restored
    };
    TRestaurationBase r(*ini, d);
    r.Entree = entree;
    try {
      r.RestaurerBase();
      ADD_FAILURE() << "not cancelled";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Abandon de la restauration"));
    }
    ++essais;
  }
  EXPECT_EQ(essais, 2);
  EXPECT_EQ(dossiers, (QStringList{tmp.path() + U("/BackUp"), tmp.path() + U("/BackUp")}));
  EXPECT_FALSE(QFileInfo::exists(tmp.path() + U("/backup")));
  EXPECT_EQ(dump(dbPath), avant);
}

// No floppy drive here: every floppy entry says so and does nothing.
TEST_F(admin_Sauvegarde, FloppyEntriesAnswerThatThereIsNoDrive) {
  reglages("Disquette=" + QFile::encodeName(tmp.path() + U("/d")) + "\r\nCle=a:\\sauve\r\n");
  struct Cas {
    const char* entree;
    std::function<void(TSauvegardeBase&)> run;
  };
  const Cas cas[] = {{"Disquette", [](TSauvegardeBase& s) { s.SauvegarderNormal(); }},
                     {"Disquette", [](TSauvegardeBase& s) { s.SauvegarderTout(); }},
                     {"Cle", [](TSauvegardeBase& s) { s.SauvegarderSimple(); }}};
  for (const Cas& c : cas) {
    ui.shown.clear();
    TSauvegardeBase s(*ini, {});
    s.Entree = U(c.entree);
    s.ConnexionsPropres = [] { return 5; };
    c.run(s);
    EXPECT_EQ(ui.lastText(), U("Il n'y a pas de lecteur de disquette sur ce poste")) << c.entree;
    EXPECT_TRUE(s.Cible.isEmpty());
  }
  EXPECT_FALSE(QDir(tmp.path() + U("/d")).exists());
  for (const QString& entree : {TRestaurationBase::EntreeDisquetteSimple, U("Cle")}) {
    ui.shown.clear();
    TRestaurationBase r(*ini, {});
    r.Entree = entree;
    r.RestaurerBase();
    EXPECT_EQ(ui.lastText(), U("Il n'y a pas de lecteur de disquette sur ce poste"));
  }
  EXPECT_EQ(dump(dbPath), avant);
}

// A database of an older release is restored as it is; the end message
// says so, and the upgrade every start runs brings it up to date. A
// database of this release ends with the plain success.
TEST_F(admin_Sauvegarde, ALowerVersionSaysTheDatabaseIsUpgradedAtStart) {
  seul();
  // The release of script 60: the built-in scripts up to it.
  const QString ancienne = tmp.path() + U("/v60/ancienne.fdb");
  QDir().mkpath(tmp.path() + U("/v60"));
  {
    auto att = Attachment::create(TestDb::optionsFor(ancienne));
    QStringList jusqua60;
    for (const QString& script : Schema::builtinScripts())
      if (Schema::scriptNumber(script) <= 60) jusqua60 << script;
    ASSERT_EQ(Schema::upgradeDatabase(*att, {jusqua60, QDate(2025, 1, 15)}), 57);
    att->detach();
  }
  const QString gbk = tmp.path() + U("/v60/ancienne.gbk");
  {
    TsaveRestore s;
    s.ChargerIni(*ini);
    s.DatabaseName = ancienne;
    s.BackupFile = gbk;
    s.Sauvegarder();
  }
  const QString gbz = tmp.path() + U("/v60/ancienne.gbz");
  ASSERT_EQ(Zip(gbk, gbz), 0);
  TRestaurationBase r(*ini, ouvrir(gbz));
  r.Entree = TRestaurationBase::EntreeGbz;
  r.RestaurerBase();
  EXPECT_EQ(r.MessageFin(), U("La restauration s'est correctement terminée.\rLa version de la base restaurée 57") +
                                U(" est inférieur à la version courante ") + QString::number(Schema::latestVersion()) +
                                U("\r La base sera mise à jour au prochain démarrage."));
  {
    auto att = attachAgain();
    EXPECT_EQ(Schema::upgradeDatabase(*att), Schema::latestVersion());
    EXPECT_EQ(Schema::databaseVersion(*att), Schema::latestVersion());
    att->detach();
  }
  EXPECT_EQ(r.MessageFin(), U("La restauration s'est correctement terminée.\n\rL'application doit maintenant s'arrêter."));
  // A scripts folder beside the base is no schema of the program's.
  QDir().mkpath(ini->GetBaseFolder() + U("/script"));
  ecrire(ini->GetBaseFolder() + U("/script/99999.sql"), "");
  EXPECT_EQ(r.MessageFin(), U("La restauration s'est correctement terminée.\n\rL'application doit maintenant s'arrêter."));
  // Nothing restored: never a success.
  TRestaurationBase rien(*ini, {});
  EXPECT_EQ(rien.MessageFin(),
            U("La restauration n'a pas abouti : la base de données n'a pas été restaurée, la base actuelle est conservée."));
}

// A complete archive: its database's entry is the one the complete backup
// names after the database file; it is restored first, its failure stops
// the restore with the database kept, and only what was put back is
// logged as restored.
TEST_F(admin_Sauvegarde, ACompleteArchiveSaysRestoredOnlyWhatItRestoredAndStopsOnItsDatabasesEntry) {
  seul();
  const QString ecole = tmp.path() + U("/ecole.fdb");
  ASSERT_TRUE(QFile::rename(dbPath, ecole));
  dbPath = ecole;
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  TSauvegardeBase s(*ini, {});
  s.Entree = U("Disque dur");
  s.ConnexionsPropres = [] { return 0; };
  s.SauvegarderTout();
  ASSERT_TRUE(EntreesZip(s.Cible).contains(U("ecole.gbk"))) << EntreesZip(s.Cible).join(U(" ")).toStdString();
  ExtraireZip(s.Cible, tmp.path() + U("/bonne"));
  ecrire(tmp.path() + U("/notes/notes.txt"), "à lire");
  ecrire(tmp.path() + U("/texte/ecole.gbk"), "ceci n'est pas une sauvegarde\n");
  ecrire(tmp.path() + U("/texte/data.fdb"), "ceci n'est pas une base\n");
  const QString avecNotes = tmp.path() + U("/avec-notes.zip"), texteGbk = tmp.path() + U("/texte-gbk.zip"),
                texteFdb = tmp.path() + U("/texte-fdb.zip");
  // The notes first: the database's entry is found wherever it is.
  ZipFichiers(avecNotes, {tmp.path() + U("/notes/notes.txt"), tmp.path() + U("/bonne/ecole.gbk")});
  ZipFichiers(texteGbk, {tmp.path() + U("/texte/ecole.gbk"), tmp.path() + U("/notes/notes.txt")});
  ZipFichiers(texteFdb, {tmp.path() + U("/texte/data.fdb")});
  const struct {
    const char* nom;
    QString archive;
    bool restauree;
    QString erreur;  // the beginning of the error, empty when restored
  } cas[] = {
      {"la base et des notes", avecNotes, true, {}},
      {"un texte nommé comme la sauvegarde", texteGbk, false, {}},
      {"un texte sans sauvegarde de la base", texteFdb, false,
       TRestaurationBase::MessageArchiveSansBase(texteFdb, U("ecole.gbk"))},
  };
  for (const auto& c : cas) {
    changerApresSauvegarde();
    const QStringList apres = dump(dbPath);
    QStringList log;
    TRestaurationBase r(*ini, ouvrir(c.archive));
    r.Log = [&](const QString& t) { log << t; };
    r.Entree = TRestaurationBase::EntreeArchive;
    if (c.restauree) {
      r.RestaurerBase();
      EXPECT_EQ(dump(dbPath), avant) << c.nom;
      EXPECT_TRUE(log.contains(U("Fichier restauré : ecole.gbk"))) << c.nom << log.join(U("\n")).toStdString();
      EXPECT_TRUE(log.contains(U("Fichier ignoré : notes.txt"))) << c.nom;
      EXPECT_FALSE(log.contains(U("Fichier restauré : notes.txt"))) << c.nom;
      EXPECT_TRUE(r.MessageFin().startsWith(U("La restauration s'est correctement terminée."))) << c.nom;
      continue;
    }
    try {
      r.RestaurerBase();
      ADD_FAILURE() << c.nom << " restored";
    } catch (const Error& e) {
      if (!c.erreur.isEmpty())
        EXPECT_EQ(e.message(), c.erreur) << c.nom;
      else  // the server refused the backup: its text, and the database kept
        EXPECT_TRUE(e.message().startsWith(U("La sauvegarde n'a pas pu être restaurée (")) &&
                    e.message().endsWith(U(") : la base ecole.fdb est conservée.")))
            << c.nom << e.message().toStdString();
    }
    EXPECT_EQ(dump(dbPath), apres) << c.nom;
    EXPECT_FALSE(log.join(U("\n")).contains(U("Fichier restauré"))) << c.nom << log.join(U("\n")).toStdString();
    EXPECT_FALSE(QFileInfo::exists(dbPath + U(".Restored.gdb"))) << c.nom;
    EXPECT_FALSE(r.MessageFin().startsWith(U("La restauration s'est correctement terminée."))) << c.nom;
    EXPECT_FALSE(ui.texts().join(U("\n")).contains(U("La restauration s'est correctement terminée."))) << c.nom;
  }
}

namespace {
// The data of the entry `nom` of `archive` damaged in place: its inflation fails.
void abimerEntree(const QString& archive, const QByteArray& nom) {
  QFile f(archive);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray octets = f.readAll();
  const qsizetype entete = octets.indexOf(nom) - 30;
  ASSERT_GT(entete, 0);
  ASSERT_EQ(octets.mid(entete, 4), QByteArray("PK\x03\x04", 4));
  const int longueurNom = uchar(octets[entete + 26]) | (uchar(octets[entete + 27]) << 8);
  const int longueurExtra = uchar(octets[entete + 28]) | (uchar(octets[entete + 29]) << 8);
  const qsizetype donnees = entete + 30 + longueurNom + longueurExtra;
  for (qsizetype i = donnees + 10; i < donnees + 60; ++i) octets[i] = char(octets[i] ^ 0x5a);
  f.seek(0);
  f.write(octets);
}
}  // namespace

// A complete restore whose extraction fails after the database's entry is
// whole (the next entry damaged) leaves nothing in the working folder: not
// the school's backup, nor a temporary file; the database is kept. The
// entries a restore extracts are their owner's alone from their first byte
// (under the usual umask, 022), and none stays once restored.
TEST_F(admin_Sauvegarde, ACompleteRestoreFailingWhileExtractingLeavesNothingExtracted) {
  const mode_t masque = ::umask(022);
  struct Remise {
    mode_t m;
    ~Remise() { ::umask(m); }
  } remise{masque};
  seul();
  const QString gbk = tmp.path() + U("/bon/data.gbk");
  QDir().mkpath(tmp.path() + U("/bon"));
  {
    TsaveRestore s;
    s.ChargerIni(*ini);
    s.BackupFile = gbk;
    s.Sauvegarder();
  }
  sauverAnnexeCourriers(tmp.path() + U("/bon/courriers.gbk"));
  const QString archive = tmp.path() + U("/abimee.zip");
  ZipFichiers(archive, {gbk, tmp.path() + U("/bon/courriers.gbk")});
  abimerEntree(archive, "courriers.gbk");
  changerApresSauvegarde();
  const QStringList apres = dump(dbPath);
  const QString travail = ini->GetBaseFolder() + U("/BackUp");
  const auto extraits = [&] {
    return QDir(travail).entryList({U("*.gbk"), U("*.gbk*"), U(".*")}, QDir::Files | QDir::Hidden);
  };
  // What an earlier restore killed while extracting left, cleaned first.
  ecrire(travail + U("/.data.gbk.Ab12Cd.extraction"), "moitié");
  TRestaurationBase r(*ini, ouvrir(archive));
  r.Entree = TRestaurationBase::EntreeArchive;
  try {
    r.RestaurerBase();
    ADD_FAILURE() << "restored";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().startsWith(U("Impossible de dézipper le fichier ") + archive)) << e.message().toStdString();
  }
  EXPECT_EQ(dump(dbPath), apres);
  EXPECT_EQ(extraits(), QStringList()) << extraits().join(U(" ")).toStdString();

  // Whole, the same archive restores; what it extracted is gone after.
  const QString bonne = tmp.path() + U("/bonne.zip");
  ZipFichiers(bonne, {gbk, tmp.path() + U("/bon/courriers.gbk")});
  QStringList modes;
  TRestaurationBase r2(*ini, ouvrir(bonne));
  r2.Log = [&](const QString&) {
    for (const QString& f : extraits()) modes << f + U(" ") + QString::number(modeDe(travail + U("/") + f), 8);
  };
  r2.Entree = TRestaurationBase::EntreeArchive;
  r2.RestaurerBase();
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_TRUE(modes.contains(U("courriers.gbk 600"))) << modes.join(U(", ")).toStdString();
  for (const QString& m : modes) EXPECT_TRUE(m.endsWith(U(" 600"))) << m.toStdString();
  EXPECT_EQ(extraits(), QStringList()) << extraits().join(U(" ")).toStdString();
}

namespace {
// The school's state a restore must keep or replace: its establishments,
// its version and its main establishment's RNE.
QStringList etat(const QString& base) {
  QStringList lignes = dump(base);
  auto att = Attachment::attach(TestDb::optionsFor(base));
  {
    Transaction tr(*att, Isolation::ReadOnly);
    lignes << U("version ") + selectValue(tr, U("select VERSION from INFOSBASE")).toString();
    lignes << U("RNE ") + selectValue(tr, U("select e.NUMERO from ETABLISSEMENT e join PARAMETRES_GENERAUX pm "
                                            "on pm.MAIN_ETABLISSEMENT = e.ID")).toString();
  }
  att->detach();
  return lignes;
}
}  // namespace

// Whatever the kind of restore (a ".gbz", the simple backup, a complete
// archive), a database newer than the program is refused and another
// school's is asked about before the school's database is replaced.
TEST_F(admin_Sauvegarde, ANewerDatabaseOrAnotherSchoolsIsCheckedBeforeAnythingIsReplaced) {
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  const auto executer = [this](const QString& sql) {
    auto att = attachAgain();
    Transaction tr(*att);
    executeSql(tr, sql);
    tr.commit();
    att->detach();
  };
  executer(U("update PARAMETRES_GENERAUX set MAIN_ETABLISSEMENT = 610001"));
  executer(U("update ETABLISSEMENT set NUMERO = '0750001A' where ID = 610001"));
  const QString version = scalar(U("select VERSION from INFOSBASE")).toString();
  seul();
  const QStringList ecole = etat(dbPath);
  ASSERT_TRUE(ecole.contains(U("RNE 0750001A"))) << ecole.join(U(" ")).toStdString();
  // The three backups of the database as it is.
  const auto sauvegardes = [this] {
    QStringList archives;
    TSauvegardeBase normale(*ini, {});
    normale.Entree = U("Disque dur");
    normale.SauvegarderNormal();
    TSauvegardeBase simple(*ini, {});
    simple.Entree = U("Disque dur");
    simple.ConnexionsPropres = [] { return 0; };
    simple.SauvegarderSimple();
    TSauvegardeBase tout(*ini, {});
    tout.Entree = U("Disque dur");
    tout.SauvegarderTout();
    for (const QString& a : {normale.Cible, simple.Cible, tout.Cible}) {
      const QString copie = tmp.path() + U("/archives/") + QFileInfo(a).fileName();
      QDir().mkpath(tmp.path() + U("/archives"));
      QFile::remove(copie);
      EXPECT_TRUE(QFile::copy(a, copie)) << a.toStdString();
      archives << copie;
    }
    return archives;
  };
  const QString sortes[] = {TRestaurationBase::EntreeGbz, TRestaurationBase::EntreeDisqueSimple,
                            TRestaurationBase::EntreeArchive};
  const struct {
    const char* nom;
    QString avant, apres;
    QString message;
    bool question;
  } variantes[] = {
      {"plus récente", U("update INFOSBASE set VERSION = 999"), U("update INFOSBASE set VERSION = ") + version,
       TRestaurationBase::MessageBasePlusRecente(999, Schema::latestVersion()), false},
      {"d'un autre établissement",
       U("update ETABLISSEMENT set NUMERO = '0690002B', DESIGNATION = 'Collège voisin' where ID = 610001"),
       U("update ETABLISSEMENT set NUMERO = '0750001A', DESIGNATION = 'Lycée des sauvegardes' where ID = 610001"),
       TRestaurationBase::MessageAutreEtablissementRefuse, true},
  };
  QStringList autreEcole;
  for (const auto& v : variantes) {
    executer(v.avant);
    const QStringList archives = sauvegardes();
    if (v.question) autreEcole = etat(dbPath);
    executer(v.apres);
    ASSERT_EQ(etat(dbPath), ecole) << v.nom;
    for (int i = 0; i < 3; ++i) {
      ui.shown.clear();
      if (v.question) ui.answers.push_back(MsgButton::Non);
      TRestaurationBase r(*ini, ouvrir(archives[i]));
      r.Entree = sortes[i];
      try {
        r.RestaurerBase();
        ADD_FAILURE() << v.nom << " " << sortes[i].toStdString() << " restored";
      } catch (const Error& e) {
        EXPECT_EQ(e.message(), v.message) << v.nom << " " << sortes[i].toStdString();
      }
      EXPECT_TRUE(ui.answers.empty()) << v.nom << " " << sortes[i].toStdString();
      if (v.question) {
        EXPECT_TRUE(ui.texts().join(U("\n")).contains(
            U("La base restaurée est celle de l'établissement « Collège voisin » (RNE 0690002B).\rLa base actuelle est "
              "celle de l'établissement « Lycée des sauvegardes » (RNE 0750001A).")))
            << ui.texts().join(U("\n")).toStdString();
      }
      EXPECT_EQ(etat(dbPath), ecole) << v.nom << " " << sortes[i].toStdString();
      EXPECT_FALSE(QFileInfo::exists(dbPath + U(".Restored.gdb"))) << v.nom;
      EXPECT_FALSE(QFileInfo::exists(tmp.path() + U("/dataTemp.gdb"))) << v.nom;
      ui.answers.clear();
    }
  }
  // Answered yes, the other school's database replaces the current one.
  ui.answers.push_back(MsgButton::Oui);
  TRestaurationBase r(*ini, ouvrir(tmp.path() + U("/archives/VRKV2_DATA.zip")));
  r.Entree = TRestaurationBase::EntreeArchive;
  r.RestaurerBase();
  EXPECT_TRUE(ui.answers.empty());
  EXPECT_EQ(etat(dbPath), autreEcole);
  EXPECT_TRUE(r.MessageFin().startsWith(U("La restauration s'est correctement terminée.")));
}

// Three restores within a minute: each dated copy of the database before
// it keeps its own name (seconds and a counter), and the copy
// "DataAvantRestore.gdb" of the simple restore keeps its predecessor under
// a dated name, so the original school is still there.
TEST_F(admin_Sauvegarde, ThreeRestoresInAMinuteKeepTheOriginalSchoolInTheSafetyCopies) {
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  QStringList archives;
  for (const char* nom : {"Deuxième", "Troisième", "Quatrième"}) {
    exec(U("update ETABLISSEMENT set DESIGNATION = '") + U(nom) + U("' where ID = 610001"));
    TSauvegardeBase s(*ini, {});
    s.Entree = U("Disque dur");
    s.ConnexionsPropres = [] { return 1; };
    s.SauvegarderSimple();
    const QString copie = tmp.path() + U("/") + U(nom) + U(".ZylZip");
    ASSERT_TRUE(QFile::rename(s.Cible, copie));
    archives << copie;
  }
  exec(U("update ETABLISSEMENT set DESIGNATION = 'Lycée des sauvegardes' where ID = 610001"));
  seul();
  ASSERT_EQ(dump(dbPath), avant);
  for (const QString& archive : archives) {
    TRestaurationBase r(*ini, ouvrir(archive));
    r.Entree = TRestaurationBase::EntreeDisqueSimple;
    r.RestaurerBase();
  }
  EXPECT_TRUE(dump(dbPath).contains(U("610001|Quatrième")));
  const auto contenus = [](const QString& dossier, const QString& motif) {
    QList<QStringList> l;
    for (const QString& f : QDir(dossier).entryList({motif}, QDir::Files)) l << dump(dossier + U("/") + f);
    return l;
  };
  const QList<QStringList> datees = contenus(ini->GetBackupFolder(), U("*_Data.Avant.Restaur.gdb"));
  EXPECT_EQ(datees.size(), 3);
  EXPECT_TRUE(datees.contains(avant)) << "the original school is in no dated copy";
  const QString secours = ini->GetBaseFolder() + U("/backup");
  const QList<QStringList> avantRestore = contenus(secours, U("*DataAvantRestore.gdb"));
  EXPECT_EQ(avantRestore.size(), 3);
  EXPECT_TRUE(avantRestore.contains(avant)) << "the original school is in no DataAvantRestore copy";
  // The plain name holds the database before the last restore.
  QStringList troisieme = avant;
  troisieme.replaceInStrings(U("610001|Lycée des sauvegardes"), U("610001|Troisième"));
  EXPECT_EQ(dump(secours + U("/DataAvantRestore.gdb")), troisieme);
}

// A restore that replaces nothing (a backup the server refuses, a choice
// cancelled) keeps no safety copy of the database; one that replaces the
// school's database keeps the latest dated copies of each kind
// (CopiesDeSecuriteGardees) and removes the older ones and what a copy
// killed midway left.
TEST_F(admin_Sauvegarde, OnlyTheSafetyCopiesARestoreNeedsAreKept) {
  const QString archive = tmp.path() + U("/simple.ZylZip");
  ASSERT_TRUE(QFile::rename(sauvegardeSimple(), archive));
  seul();
  const QString datees = ini->GetBackupFolder();
  const QString secours = ini->GetBaseFolder() + U("/backup");
  const auto copies = [](const QString& dossier, const QString& motif) {
    return QDir(dossier).entryList({motif}, QDir::Files, QDir::Time);
  };

  ecrire(tmp.path() + U("/casse.gbk"), QByteArray(4096, 'z'));
  for (const QString& choisi : {tmp.path() + U("/casse.gbk"), QString()}) {
    TRestaurationBase r(*ini, ouvrir(choisi));
    r.Entree = TRestaurationBase::EntreeGbk;
    EXPECT_THROW(r.RestaurerBase(), Error) << choisi.toStdString();
  }
  EXPECT_EQ(copies(datees, U("*Data.Avant.Restaur*")), QStringList());
  EXPECT_EQ(dump(dbPath), avant);

  // Seven earlier copies of each kind, the older the lower their number,
  // and what a copy killed midway left.
  const QDateTime maintenant = QDateTime::currentDateTime();
  for (int i = 1; i <= 7; ++i) {
    for (const QString& f : {datees + U("/0%1.01.25_10H00m00s_1_Data.Avant.Restaur.gdb").arg(i),
                             secours + U("/0%1.01.25_10H00m00s_1_DataAvantRestore.gdb").arg(i)})
      ecrireDatee(f, "copie", maintenant.addDays(i - 10));
  }
  ecrire(datees + U("/09.01.25_10H00m00s_1_Data.Avant.Restaur.gdb.part"), "moitié");
  TRestaurationBase r(*ini, ouvrir(archive));
  r.Entree = TRestaurationBase::EntreeDisqueSimple;
  r.RestaurerBase();
  EXPECT_FALSE(r.FichierRestaure.isEmpty());
  const QStringList gardees = copies(datees, U("*Data.Avant.Restaur*"));
  ASSERT_EQ(gardees.size(), CopiesDeSecuriteGardees) << gardees.join(U(" ")).toStdString();
  EXPECT_EQ(dump(datees + U("/") + gardees[0]), avant) << "the newest is this restore's";
  EXPECT_EQ(gardees.mid(1), (QStringList{U("07.01.25_10H00m00s_1_Data.Avant.Restaur.gdb"),
                                         U("06.01.25_10H00m00s_1_Data.Avant.Restaur.gdb"),
                                         U("05.01.25_10H00m00s_1_Data.Avant.Restaur.gdb"),
                                         U("04.01.25_10H00m00s_1_Data.Avant.Restaur.gdb")}));
  EXPECT_EQ(copies(secours, U("*_DataAvantRestore.gdb")).size(), CopiesDeSecuriteGardees);
  EXPECT_TRUE(QFileInfo::exists(secours + U("/DataAvantRestore.gdb")));
}

// The safety copies already on disk keep the names earlier versions gave
// them ("<date>_1_<kind>"); a copy made now takes the counter only when its
// second is taken ("<date>_<kind>", then "<date>_2_<kind>"). The pruning
// counts both among the copies of each kind, by the time they were written.
TEST_F(admin_Sauvegarde, SafetyCopiesNamedByEarlierVersionsArePrunedWithTheNewOnes) {
  const QString archive = sauvegardeSimple();
  seul();
  const QString secours = ini->GetBaseFolder() + U("/backup");
  const struct {
    QString dossier, nom;
  } sortes[] = {{ini->GetBackupFolder(), U("Data.Avant.Restaur.gdb")}, {secours, U("DataAvantRestore.gdb")}};
  // The oldest first: an earlier version's, this one's, both forms of the
  // same second, and one of the very second the restore below runs in.
  const QStringList dates = {U("01.01.25_10H00m00s_1_"), U("02.01.25_10H00m00s_"), U("03.01.25_10H00m00s_1_"),
                             U("03.01.25_10H00m00s_2_"), U("04.01.25_10H00m00s_"),  U("05.01.25_10H00m00s_1_"),
                             U("17.12.26_12H35m07s_")};
  const QDateTime maintenant = QDateTime::currentDateTime();
  for (const auto& sorte : sortes)
    for (qsizetype i = 0; i < dates.size(); ++i)
      ecrireDatee(sorte.dossier + U("/") + dates[i] + sorte.nom, "copie", maintenant.addDays(i - 10));
  // The simple restore's previous copy, kept under a dated name.
  ecrire(secours + U("/DataAvantRestore.gdb"), "précédente");

  const ClockScope horloge(DateTime::fromDateTime(2026, 12, 17, 12, 35, 7));
  TRestaurationBase r(*ini, ouvrir(archive));
  r.Entree = TRestaurationBase::EntreeDisqueSimple;
  r.RestaurerBase();
  ASSERT_FALSE(r.FichierRestaure.isEmpty());
  for (const auto& sorte : sortes) {
    QStringList attendues;
    for (const QString& date : {U("17.12.26_12H35m07s_2_"), dates[6], dates[5], dates[4], dates[3]})
      attendues << date + sorte.nom;
    EXPECT_EQ(QDir(sorte.dossier).entryList({U("*_") + sorte.nom}, QDir::Files, QDir::Time), attendues);
  }
  EXPECT_EQ(dump(ini->GetBackupFolder() + U("/17.12.26_12H35m07s_2_Data.Avant.Restaur.gdb")), avant);
  EXPECT_EQ(lire(secours + U("/17.12.26_12H35m07s_2_DataAvantRestore.gdb")), QByteArray("précédente"));
  EXPECT_EQ(dump(secours + U("/DataAvantRestore.gdb")), avant);
}

// --------------------------------------------------------------- a full disk

// The child of the case below, on the small filesystem mounted over
// VARNOKE_PETIT_DISQUE: the database is moved there, its backup fills it.
TEST_F(admin_Sauvegarde, DISABLED_ABackupThatFillsTheDisk) {
  const QString disque = qEnvironmentVariable("VARNOKE_PETIT_DISQUE");
  ASSERT_FALSE(disque.isEmpty());
  seul();
  const QString base = disque + U("/data.gdb");
  ASSERT_TRUE(QFile::copy(dbPath, base));
  const QString ailleurs = dbPath;
  dbPath = base;
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  const QString precedente = tmp.path() + U("/sauve/01.09.25_08H00m00s_data.gbz");
  ecrire(precedente, "la sauvegarde de septembre");
  const qint64 libre = QStorageInfo(disque).bytesAvailable();
  ASSERT_LT(libre, 1 << 20) << "the disk is not small";
  TSauvegardeBase s(*ini, {});
  s.Entree = U("Disque dur");
  try {
    s.SauvegarderNormal();
    ADD_FAILURE() << "saved on a full disk";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), MessageSauvegardeDisquePlein(disque + U("/data.gbk")));
  }
  // Nothing half-written stays on the disk, which has its space back.
  EXPECT_EQ(QDir(disque).entryList(QDir::Files), QStringList{U("data.gdb")});
  EXPECT_EQ(QStorageInfo(disque).bytesAvailable(), libre);
  EXPECT_EQ(dump(base), avant);
  EXPECT_EQ(QDir(tmp.path() + U("/sauve")).entryList(QDir::Files), QStringList{QFileInfo(precedente).fileName()});
  EXPECT_EQ(lire(precedente), QByteArray("la sauvegarde de septembre"));

  // The school's database elsewhere, a restore into a new file of the full
  // disk: refused with the same words, the file not made, nothing
  // half-written left.
  dbPath = ailleurs;
  reglages("Disque dur=" + QFile::encodeName(tmp.path() + U("/sauve")) + "\r\n");
  const QString gbk = tmp.path() + U("/sauve/data.gbk");
  {
    TsaveRestore t;
    t.DatabaseName = base;
    t.BackupFile = gbk;
    t.Sauvegarder();
  }
  const QString autre = disque + U("/autre.gdb");
  TRestaurationBase r(*ini, ouvrir(gbk));
  r.Entree = TRestaurationBase::EntreeGbk;
  r.FichierDestination = autre;
  r.HorsConnexion = true;
  try {
    r.RestaurerBase();
    ADD_FAILURE() << "restored on a full disk";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), TRestaurationBase::MessageSauvegardeNonRestauree(U("autre.gdb"), false, TexteDisquePlein(autre)));
  }
  EXPECT_EQ(QDir(disque).entryList(QDir::Files), QStringList{U("data.gdb")});
  EXPECT_EQ(QStorageInfo(disque).bytesAvailable(), libre);
}

// A disk that fills during a backup: the user reads in French that the
// backup failed for lack of space, that the database is unchanged and the
// earlier backups kept (not the engine's "free disk space exhausted"); the
// partial backup is removed. The database lies on a filesystem a little
// larger than itself, which its backup fills: a tmpfs of the child's own
// (platform/testing/processus_enfant.h), no root needed.
TEST(admin_SauvegardeDisquePlein, ABackupOnAFullDiskSaysSoInFrenchAndKeepsEverything) {
  QString pourquoi;
  if (!PetitDisquePossible(&pourquoi)) GTEST_SKIP() << pourquoi.toStdString();
  QTemporaryDir disque;
  ASSERT_TRUE(disque.isValid());
  // The database and a quarter of a megabyte: its backup (several hundred
  // kilobytes) does not fit.
  const qint64 taille = (QFileInfo(TestDb::templatePath()).size() + 4095) / 4096 * 4096 + (256 << 10);
  QProcessEnvironment env;
  env.insert(U("VARNOKE_PETIT_DISQUE"), disque.path());
  const ResultatEnfant r =
      LancerCasSurPetitDisque(U("admin_Sauvegarde.DISABLED_ABackupThatFillsTheDisk"), disque.path(), taille, env);
  EXPECT_TRUE(r.Reussi()) << r.sortie.toStdString();
  EXPECT_TRUE(QDir(disque.path()).isEmpty()) << "the small filesystem was the child's alone";
}

// A backup whose later step meets a full disk: once the database's backup
// ("data.gbk") is written, its compression ("data.gbz" beside it), its copy
// into the destination folder, the complete backup's copy of "temp.zip" to
// "VRKV2_DATA.zip".
enum class EtapeDisquePlein { Compression, CopieDestination, CopieComplete };

// Fills the filesystem of `dossier` until `libre` bytes or fewer are left.
void remplirDisque(const QString& dossier, qint64 libre) {
  QFile f(dossier + U("/remplissage"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  const QByteArray bloc(4096, '\0');
  qint64 reste = QStorageInfo(dossier).bytesAvailable() - libre;
  for (; reste > 0; reste -= bloc.size())
    if (f.write(bloc) != bloc.size() || !f.flush()) break;
  f.close();
  ASSERT_LE(QStorageInfo(dossier).bytesAvailable(), libre + 4096);
}

// The child of the cases below, on the small filesystem mounted over
// VARNOKE_PETIT_DISQUE, the step given by VARNOKE_ETAPE.
TEST_F(admin_Sauvegarde, DISABLED_ABackupStepThatFillsTheDisk) {
  const QString disque = qEnvironmentVariable("VARNOKE_PETIT_DISQUE");
  ASSERT_FALSE(disque.isEmpty());
  const auto etape = EtapeDisquePlein(qEnvironmentVariableIntValue("VARNOKE_ETAPE"));
  seul();
  QStringList log;
  const QString sauve = etape == EtapeDisquePlein::Compression ? tmp.path() + U("/sauve") : disque + U("/sauve");
  QString precedente = sauve + U("/01.09.25_08H00m00s_data.gbz");
  if (etape == EtapeDisquePlein::CopieComplete) precedente = sauve + U("/VRKV2_DATA.zip");
  ecrire(precedente, "la sauvegarde de septembre");
  QString base = dbPath;
  if (etape == EtapeDisquePlein::Compression) {
    // The database and its backup on the disk, with room for half its
    // archive: measured on a backup of it made elsewhere.
    base = disque + U("/data.gdb");
    ASSERT_TRUE(QFile::copy(dbPath, base));
    const QString gbk = tmp.path() + U("/mesure.gbk");
    {
      TsaveRestore t;
      t.DatabaseName = base;
      t.BackupFile = gbk;
      t.Sauvegarder();
    }
    ASSERT_EQ(Zip(gbk, tmp.path() + U("/mesure.gbz")), 0);
    const qint64 archive = QFileInfo(tmp.path() + U("/mesure.gbz")).size();
    ASSERT_GT(archive, 3 * 4096) << "an archive too small to fill half of";
    dbPath = base;
    remplirDisque(disque, QFileInfo(gbk).size() + 4096 + archive / 2);
  } else {
    remplirDisque(disque, 0);
  }
  reglages("Disque dur=" + QFile::encodeName(sauve) + "\r\n");
  const QStringList fichiersAvant = QDir(disque).entryList(QDir::Files);
  const qint64 libre = QStorageInfo(disque).bytesAvailable();
  const QString resteIntact = U(". La base de données n'a pas été modifiée et les sauvegardes précédentes sont conservées.");
  TSauvegardeBase s(*ini, {});
  s.Entree = U("Disque dur");
  s.AjouterLog = [&](const QString& t, bool) { log << t; };
  // The message, the destination's name (dated) left open.
  QRegularExpression attendu;
  auto message = [&](const QString& debut, const QString& fin, bool nomOuvert) {
    attendu = QRegularExpression(U("^") + QRegularExpression::escape(debut) + (nomOuvert ? U("[^ /]+") : QString()) +
                                 QRegularExpression::escape(fin + U(" : le disque est plein") + resteIntact) + U("$"));
  };
  if (etape == EtapeDisquePlein::CopieComplete) {
    try {
      s.SauvegarderTout();
      ADD_FAILURE() << "saved on a full disk";
    } catch (const Error& e) {
      message(U("La sauvegarde a échoué : impossible de copier le fichier ") + ini->InstallPath() + U("/temp.zip vers ") +
                  precedente,
              QString(), false);
      EXPECT_TRUE(attendu.match(e.message()).hasMatch()) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(ini->InstallPath() + U("/temp.zip")));
  } else {
    s.SauvegarderNormal();
    const QString gbk = QFileInfo(base).absolutePath() + U("/data.gbk");
    const QString gbz = QFileInfo(base).absolutePath() + U("/data.gbz");
    if (etape == EtapeDisquePlein::Compression)
      message(U("La sauvegarde a échoué : impossible de Zipper le fichier ") + gbk + U(" en ") + gbz, QString(), false);
    else
      message(U("La sauvegarde a échoué : impossible de copier le fichier ") + gbz + U(" vers ") + sauve + U("/"),
              U(".gbz"), true);
    // Said once, with no offer of a simple backup that the same disk
    // would refuse.
    ASSERT_EQ(ui.shown.size(), 1) << ui.texts().join(U("\n")).toStdString();
    EXPECT_TRUE(attendu.match(ui.lastText().section(U("\n"), 0, 0)).hasMatch()) << ui.lastText().toStdString();
    EXPECT_EQ(ui.shown.last().kind, U("message"));
    EXPECT_TRUE(s.Cible.isEmpty());
  }
  EXPECT_EQ(log.filter(attendu).size(), 1) << log.join(U("\n")).toStdString();
  // Nothing half-written stays on the disk; the database and the earlier
  // backup are as they were.
  QStringList restants = QDir(disque).entryList(QDir::Files);
  if (etape == EtapeDisquePlein::Compression) EXPECT_TRUE(restants.removeOne(U("data.gbk"))) << "the backup kept";
  EXPECT_EQ(restants, fichiersAvant);
  if (etape != EtapeDisquePlein::Compression) EXPECT_EQ(QStorageInfo(disque).bytesAvailable(), libre);
  EXPECT_EQ(dump(base), avant);
  EXPECT_EQ(QDir(sauve).entryList(QDir::Files), QStringList{QFileInfo(precedente).fileName()});
  EXPECT_EQ(lire(precedente), QByteArray("la sauvegarde de septembre"));
}

// Each step of a backup that meets a full disk after the database's backup
// is written says so in French with the rest unchanged, writes it into the
// backup's log, offers no second attempt and leaves nothing half-written.
class admin_SauvegardeEtapeDisquePlein : public ::testing::TestWithParam<EtapeDisquePlein> {};

TEST_P(admin_SauvegardeEtapeDisquePlein, SaysWhyAndKeepsEverything) {
  QString pourquoi;
  if (!PetitDisquePossible(&pourquoi)) GTEST_SKIP() << pourquoi.toStdString();
  QTemporaryDir disque;
  ASSERT_TRUE(disque.isValid());
  // Room for the database and its backup; the child fills the rest.
  const qint64 taille = (QFileInfo(TestDb::templatePath()).size() * 3 + 4095) / 4096 * 4096 + (1 << 20);
  QProcessEnvironment env;
  env.insert(U("VARNOKE_PETIT_DISQUE"), disque.path());
  env.insert(U("VARNOKE_ETAPE"), QString::number(int(GetParam())));
  const ResultatEnfant r =
      LancerCasSurPetitDisque(U("admin_Sauvegarde.DISABLED_ABackupStepThatFillsTheDisk"), disque.path(), taille, env);
  EXPECT_TRUE(r.Reussi()) << r.sortie.toStdString();
  EXPECT_TRUE(QDir(disque.path()).isEmpty()) << "the small filesystem was the child's alone";
}

INSTANTIATE_TEST_SUITE_P(Etapes, admin_SauvegardeEtapeDisquePlein,
                         ::testing::Values(EtapeDisquePlein::Compression, EtapeDisquePlein::CopieDestination,
                                           EtapeDisquePlein::CopieComplete),
                         [](const auto& info) {
                           switch (info.param) {
                             case EtapeDisquePlein::Compression: return std::string("Compression");
                             case EtapeDisquePlein::CopieDestination: return std::string("CopieDestination");
                             default: return std::string("CopieComplete");
                           }
                         });

// ------------------------------------------------------------ a killed restore

// The child of the case below: a restore of the ".gbk" stopped midway
// through writing the restored database, until it is killed.
TEST_F(admin_Sauvegarde, DISABLED_ARestoreKilledWhileItWrites) {
  seul();
  const QString gbk = tmp.path() + U("/sauve/data.gbk");
  QDir().mkpath(tmp.path() + U("/sauve"));
  {
    TsaveRestore s;
    s.ChargerIni(*ini);
    s.BackupFile = gbk;
    s.Sauvegarder();
  }
  changerApresSauvegarde();
  int lignes = 0;
  TsaveRestore::SuiviLignes() = [&](const QString& fichier, const QString&) {
    // Once the engine has written some of it (it writes by pages).
    if (fichier.contains(U(".Restored.gdb")) && QFileInfo(fichier).size() > 0 && ++lignes == 10)
      AttendreDEtreTue(U("RESTAURATION"), dbPath);
  };
  TRestaurationBase r(*ini, ouvrir(gbk));
  r.Entree = TRestaurationBase::EntreeGbk;
  r.RestaurerBase();
  ADD_FAILURE() << "the restore was not stopped";
}

// A restore killed (SIGKILL) while the engine writes the restored database
// leaves no partial "<base>.Restored.gdb" (the name of the restored
// database that is kept when it cannot replace the school's): it writes
// "<base>.Restored.gdb.part", renamed once whole. The school's database is
// as it was, and the next restore removes what the killed one left.
TEST_F(admin_Sauvegarde, ARestoreKilledWhileWritingLeavesNoPartialRestoredDatabase) {
  auto enfant = DemarrerCas(U("admin_Sauvegarde.DISABLED_ARestoreKilledWhileItWrites"));
  QString sortie;
  const QString base = AttendreMarque(*enfant, U("RESTAURATION"), &sortie);
  ASSERT_FALSE(base.isEmpty()) << sortie.toStdString();
  Tuer(*enfant);
  struct Nettoyer {
    QString dossier;
    ~Nettoyer() { QDir(dossier).removeRecursively(); }
  } nettoyer{QFileInfo(base).absolutePath()};
  EXPECT_FALSE(QFileInfo::exists(base + U(".Restored.gdb")));
  const QString partiel = base + U(".Restored.gdb.part");
  EXPECT_TRUE(QFileInfo(partiel).size() > 0) << "killed before the engine wrote";
  // The school's database as the child changed it, untouched by the restore.
  EXPECT_TRUE(dump(base).contains(U("610001|Après"))) << dump(base).join(U(" ")).toStdString();

  // The next restore, here, finds what a killed one left beside this
  // database, and removes it.
  seul();
  const QString gbk = tmp.path() + U("/sauve/data.gbk");
  QDir().mkpath(tmp.path() + U("/sauve"));
  {
    TsaveRestore s;
    s.ChargerIni(*ini);
    s.BackupFile = gbk;
    s.Sauvegarder();
  }
  changerApresSauvegarde();
  ASSERT_TRUE(QFile::copy(partiel, dbPath + U(".Restored.gdb.part")));
  TRestaurationBase r(*ini, ouvrir(gbk));
  r.Entree = TRestaurationBase::EntreeGbk;
  r.RestaurerBase();
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_FALSE(QFileInfo::exists(dbPath + U(".Restored.gdb.part")));
  EXPECT_FALSE(QFileInfo::exists(dbPath + U(".Restored.gdb")));
}

// The child of the case below: a rebuild stopped midway through the
// restore of the database (once the engine has written some of it), until
// it is killed.
TEST_F(admin_Sauvegarde, DISABLED_ARebuildKilledWhileItRestores) {
  seul();
  int lignes = 0;
  TsaveRestore::SuiviLignes() = [&](const QString& fichier, const QString&) {
    if (!fichier.contains(U(".gbk")) && QFileInfo(fichier).size() > 0 && ++lignes == 10)
      AttendreDEtreTue(U("RECONSTRUCTION"), dbPath);
  };
  QStringList log;
  TsaveRestore::ReconstruireBase(&log);
  ADD_FAILURE() << "the rebuild was not stopped";
}

// A rebuild killed (SIGKILL) while the engine restores the database never
// leaves a partial database in place of the school's: the restore is
// written beside it ("<base>.part") and renamed onto it once whole. The
// school's database is as it was, and the next rebuild removes what the
// killed one left.
TEST_F(admin_Sauvegarde, ARebuildKilledWhileRestoringLeavesTheDatabaseWhole) {
  auto enfant = DemarrerCas(U("admin_Sauvegarde.DISABLED_ARebuildKilledWhileItRestores"));
  QString sortie;
  const QString base = AttendreMarque(*enfant, U("RECONSTRUCTION"), &sortie);
  ASSERT_FALSE(base.isEmpty()) << sortie.toStdString();
  Tuer(*enfant);
  struct Nettoyer {
    QString dossier;
    ~Nettoyer() { QDir(dossier).removeRecursively(); }
  } nettoyer{QFileInfo(base).absolutePath()};
  QStringList lignes;
  EXPECT_NO_THROW(lignes = dump(base));
  EXPECT_EQ(lignes, avant);
  const QString partiel = base + U(".part");
  ASSERT_GT(QFileInfo(partiel).size(), 0) << "killed before the engine wrote";

  // The next rebuild, here, removes what a killed one left.
  ASSERT_TRUE(QFile::copy(partiel, dbPath + U(".part")));
  seul();
  QStringList log;
  TsaveRestore::ReconstruireBase(&log);
  EXPECT_EQ(dump(dbPath), avant);
  EXPECT_FALSE(QFileInfo::exists(dbPath + U(".part")));
}

// ------------------------------------------------- a workstation of a network

// The database on a server reached through its share ("127.1" is this
// machine (127.0.0.1), not taken for the server itself). The share leads to the
// server's own folder, so the fetch of the ".gbk" into the local base
// folder is a copy of the file onto itself and fails, as an unreachable
// file would: the user is asked for the file, cancels, and accepts the
// simple backup.
TEST(admin_SauvegardeServeur, AFailedFetchOffersTheSimpleBackup) {
  TestFirebirdServer server;
  if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
  ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
  RecordingUserInteraction ui;
  const QString db = TestDb::copyTemplate(server.folder());
  const QString port = server.server().section(QLatin1Char('/'), 1);
  QTemporaryDir home;
  const QString partages = home.path() + U("/partages");
  QDir().mkpath(partages + U("/127.1/VarnokeCSv2"));
  ASSERT_TRUE(QFile::link(server.folder(), partages + U("/127.1/VarnokeCSv2/database")));
  qputenv("VARNOKE_SHARES", QFile::encodeName(partages));
  qputenv("VARNOKE_HOME", QFile::encodeName(home.path()));
  EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), home.path());
  QFile f(home.path() + U("/VarnokeCSv2.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[General]\r\nBaseServer=127.1\r\nDBPort=" + port.toUtf8() + "\r\nBaseName=" + QFile::encodeName(db) +
          "\r\nUserName=SYSDBA\r\nPassword=masterkey\r\nDBAUserName=SYSDBA\r\nDBAPassword=masterkey\r\n[Backup]\r\n"
          "Disque dur=" + QFile::encodeName(home.path() + U("/sauve")) + "\r\n");
  f.close();
  TVarnokeCSv2Ini ini(nullptr, home.path(), true);
  ini.NoSave = true;
  ASSERT_FALSE(ini.IsLocalServer());
  SetGlobalIni(&ini);
  QStringList demandes;
  DialoguesFichiers d;
  d.Ouvrir = [&](const QString& dossier, const QString& filtre) {
    demandes << dossier + U(" ") + filtre;
    return QString();
  };
  TSauvegardeBase s(ini, d);
  s.Entree = U("Disque dur");
  s.ConnexionsPropres = [] { return 0; };
  ui.answers.push_back(MsgButton::Oui);
  s.SauvegarderNormal();
  const QString distant = ini.GetDatabaseFolder() + U("data.gbk");
  SetGlobalIni(nullptr);
  qunsetenv("VARNOKE_SHARES");
  ASSERT_EQ(demandes.size(), 1);
  EXPECT_TRUE(demandes[0].endsWith(U(" |*.gbk")));
  const QStringList textes = ui.texts();
  EXPECT_TRUE(textes.join(U("\n")).contains(U("Impossible de copier le fichier du serveur ") + QDir::cleanPath(distant)) ||
              textes.join(U("\n")).contains(U("Impossible de copier le fichier du serveur ") + distant))
      << textes.join(U("\n")).toStdString();
  EXPECT_TRUE(textes.join(U("\n")).contains(U("Le processus de sauvegarde n'a pu être terminé, la base est sauvée dans le fichier ")));
  EXPECT_TRUE(textes.join(U("\n")).contains(U(" Voulez-vous effectuer une sauvegarde simple (Pas de fichier .gbk) ?")));
  EXPECT_EQ(ui.lastText(), U("La base a été sauvegardé vers le fichier ") + home.path() + U("/sauve/data.ZylZip"));
  const QString extrait = home.path() + U("/extrait.fdb");
  ASSERT_EQ(UnZip(home.path() + U("/sauve/data.ZylZip"), extrait), 0);
  auto att = Attachment::attach(TestDb::optionsFor(extrait));
  att->detach();
}

// The rebuild of a database on a server (a "host:path" connection) never
// lets the server restore over the database itself: reached through the
// server's share, the restore is written beside the database
// ("<base>.part", as the server names it) and renamed onto it once whole;
// out of reach, the rebuild is refused before anything runs and the
// database is left as it was.
TEST(admin_SauvegardeServeur, ARebuildOnAServerNeverRestoresOverTheDatabase) {
  TestFirebirdServer server;
  if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
  ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
  RecordingUserInteraction ui;
  const QString db = TestDb::copyTemplate(server.folder());
  const QString port = server.server().section(QLatin1Char('/'), 1);
  QTemporaryDir home;
  const QString partages = home.path() + U("/partages");
  QDir().mkpath(partages + U("/127.1/VarnokeCSv2"));
  qputenv("VARNOKE_HOME", QFile::encodeName(home.path()));
  EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), home.path());
  QFile f(home.path() + U("/VarnokeCSv2.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[General]\r\nBaseServer=127.1\r\nDBPort=" + port.toUtf8() + "\r\nBaseName=" + QFile::encodeName(db) +
          "\r\nUserName=SYSDBA\r\nPassword=masterkey\r\nDBAUserName=SYSDBA\r\nDBAPassword=masterkey\r\n[Backup]\r\n"
          "Disque dur=" + QFile::encodeName(home.path() + U("/sauve")) + "\r\n");
  f.close();
  const auto etablissements = [&](bool creer = false) {
    ConnectionOptions o;
    o.database = server.connectionString(db);
    o.user = TestFirebirdServer::AdminUser;
    o.password = TestFirebirdServer::AdminPassword;
    auto att = Attachment::attach(o);
    QStringList lignes;
    if (creer) {
      Transaction tr(*att);
      executeSql(tr, U("insert into ETABLISSEMENT (ID, DESIGNATION) values (61, 'Collège Jean-de-La-Fontaine')"));
      tr.commit();
    }
    {
      Transaction tr(*att, Isolation::ReadOnly);
      Statement st(tr, U("select ID, DESIGNATION from ETABLISSEMENT order by ID"));
      st.open();
      while (st.next()) lignes << st.value(0).toString() + U("|") + st.value(1).toString();
    }
    att->detach();
    return lignes;
  };
  const QStringList avant = etablissements(true);
  ASSERT_EQ(avant.size(), 1);
  QStringList ecrits;
  TsaveRestore::SuiviLignes() = [&](const QString& fichier, const QString&) {
    if (!ecrits.contains(fichier)) ecrits << fichier;
  };
  struct Remettre {
    ~Remettre() {
      TsaveRestore::SuiviLignes() = nullptr;
      qunsetenv("VARNOKE_SHARES");
    }
  } remettre;
  int cas = 0;
  for (const bool partage : {false, true}) {
    SCOPED_TRACE(partage ? "share" : "no share");
    ++cas;
    const QString lien = partages + U("/127.1/VarnokeCSv2/database");
    QFile::remove(lien);
    if (partage) ASSERT_TRUE(QFile::link(server.folder(), lien));
    qputenv("VARNOKE_SHARES", QFile::encodeName(partages));
    TVarnokeCSv2Ini ini(nullptr, home.path(), true);
    ini.NoSave = true;
    ASSERT_FALSE(ini.IsLocalServer());
    ecrits.clear();
    ui.shown.clear();
    ui.answers.clear();
    // The copy the share cannot make is gone past (a "Oui").
    ui.answers.push_back(MsgButton::Oui);
    QStringList log;
    if (partage) {
      EXPECT_NO_THROW(TsaveRestore::ReconstruireBase(&log, ini)) << log.join(U("\n")).toStdString();
      EXPECT_TRUE(ecrits.contains(db + U(".part"))) << ecrits.join(U(" ")).toStdString();
      EXPECT_TRUE(log.last() == U("Reconnexion OK et MAJ InfoBase")) << log.join(U("\n")).toStdString();
    } else {
      EXPECT_THROW(TsaveRestore::ReconstruireBase(&log, ini), Error);
      EXPECT_TRUE(ecrits.isEmpty()) << ecrits.join(U(" ")).toStdString();
    }
    EXPECT_FALSE(ecrits.contains(db)) << ecrits.join(U(" ")).toStdString();
    EXPECT_FALSE(QFileInfo::exists(db + U(".part")));
    EXPECT_EQ(etablissements(), avant);
  }
  EXPECT_EQ(cas, 2);
}

// The grants on a real server, with passwords: the workstation's two
// accounts (General/UserName with its database password, the administrator
// with General/DBAPassword); each account's tables are then usable by the other.
TEST(admin_SauvegardeServeur, GrantsBetweenTheWorkstationsAccounts) {
  TestFirebirdServer server;
  if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
  ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
  RecordingUserInteraction ui;
  const QString db = TestDb::copyTemplate(server.folder());
  AddServerAccount(TestFirebirdServer::AdminUser, TestFirebirdServer::AdminPassword, U("VRK_ECOLE"), U("ecole610"),
                   server.server());
  QTemporaryDir home;
  qputenv("VARNOKE_HOME", QFile::encodeName(home.path()));
  EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), home.path());
  QFile f(home.path() + U("/VarnokeCSv2.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[General]\r\nDBConnect=" + server.connectionString(db).toUtf8() +
          "\r\nUserName=VRK_ECOLE\r\nPassword=ecole610\r\nDBAUserName=SYSDBA\r\nDBAPassword=masterkey\r\n");
  f.close();
  TVarnokeCSv2Ini ini(nullptr, home.path(), true);
  ini.NoSave = true;
  SetGlobalIni(&ini);
  const QStringList lignes = TDataModuleGRANT::AccorderDroits(ini.GetConnectionString());
  SetGlobalIni(nullptr);
  EXPECT_EQ(lignes[1], U("Connexion user \"VRK_ECOLE\""));
  EXPECT_EQ(lignes.last(), U("Terminé"));
  ConnectionOptions o;
  o.database = server.connectionString(db);
  o.user = TestFirebirdServer::AdminUser;
  o.password = TestFirebirdServer::AdminPassword;
  auto att = Attachment::attach(o);
  {
    Transaction tr(*att, Isolation::ReadOnly);
    // Select, insert, update, delete and references, each way, with the grant option.
    const QString sql = U("select count(*) from rdb$user_privileges where rdb$user = ? and rdb$grantor = ? and "
                          "rdb$relation_name = 'ETABLISSEMENT' and rdb$grant_option = 1");
    EXPECT_EQ(selectValue(tr, sql, {U("VRK_ECOLE"), U("SYSDBA")}).toInt(), 5);
    EXPECT_EQ(selectValue(tr, sql, {U("SYSDBA"), U("VRK_ECOLE")}).toInt(), 5);
  }
  att->detach();
  // A wrong password of the administrator: the connection's failure reaches the caller.
  ini.DBAPassword = U("mauvais");
  SetGlobalIni(&ini);
  EXPECT_THROW(TDataModuleGRANT::AccorderDroits(ini.GetConnectionString()), Error);
  SetGlobalIni(nullptr);
}
