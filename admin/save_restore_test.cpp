#include "admin/save_restore.h"
#include "foundation/data/server_module_fixture.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/testing/mode_fichier.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

using namespace server_module_test;

namespace {
class admin_TsaveRestore : public ServerModule {
protected:
  TsaveRestore service() const {
    TsaveRestore s;
    s.ChargerIni(*ini);
    s.BackupFile = tmp.path() + U("/copie.gbk");
    return s;
  }
  QString lireNom(const QString& base) {
    auto att = Attachment::attach(TestDb::optionsFor(base));
    QString nom;
    {
      Transaction tr(*att, Isolation::ReadOnly);
      nom = selectValue(tr, U("select DESIGNATION from ETABLISSEMENT where ID = 17001")).toString();
    }
    att->detach();
    return nom;
  }
};

TEST_F(admin_TsaveRestore, TakesTheWorkstationsAccountAndDatabase) {
  TsaveRestore s;
  s.ChargerIni(*ini);
  EXPECT_EQ(s.ServerName, QString());
  EXPECT_EQ(s.UserName, U("SYSDBA"));  // the embedded engine
  EXPECT_EQ(s.Password, QString());
  EXPECT_EQ(s.DatabaseName, dbPath);
  ini->DBAUserName = U("maint");
  ini->DBAPassword = U("secret");
  ini->BaseServer = U("serveur");
  s.ChargerIni(*ini);
  EXPECT_EQ(s.UserName, U("maint"));
  EXPECT_EQ(s.Password, U("secret"));
  EXPECT_EQ(s.ServerName, U("serveur"));
  ini->DBAUserName.clear();
  s.ChargerIni(*ini);
  EXPECT_EQ(s.UserName, U("SYSDBA"));
}

// Without a log the runs write nothing and raise nothing; the copy holds
// the data, with the backup's page size.
TEST_F(admin_TsaveRestore, BacksUpAndRestoresACopyWithoutLog) {
  exec(U("insert into ETABLISSEMENT (ID, DESIGNATION) values (17001, 'Copie avant clôture')"));
  TsaveRestore s = service();
  ASSERT_NO_THROW(s.Sauvegarder());
  ASSERT_TRUE(QFileInfo::exists(s.BackupFile));
  s.DatabaseName = tmp.path() + U("/copie.gdb");
  ASSERT_NO_THROW(s.Restaurer());
  EXPECT_EQ(lireNom(s.DatabaseName), U("Copie avant clôture"));
  const int pageSource = scalar(U("select mon$page_size from mon$database")).toInt();
  auto copie = Attachment::attach(TestDb::optionsFor(s.DatabaseName));
  {
    Transaction tr(*copie, Isolation::ReadOnly);
    EXPECT_EQ(selectValue(tr, U("select mon$page_size from mon$database")).toInt(), pageSource);
  }
  copie->detach();
  // A second restore replaces the first copy.
  exec(U("update ETABLISSEMENT set DESIGNATION = 'Modifié' where ID = 17001"));
  s.DatabaseName = dbPath;
  s.Sauvegarder();
  s.DatabaseName = tmp.path() + U("/copie.gdb");
  s.Restaurer();
  EXPECT_EQ(lireNom(s.DatabaseName), U("Modifié"));
}

TEST_F(admin_TsaveRestore, LogGetsTheSummariesAndTheServiceLinesOnlyWhenVerbose) {
  QStringList log;
  TsaveRestore s = service();
  s.Log = &log;
  s.Sauvegarder();
  s.DatabaseName = tmp.path() + U("/copie.gdb");
  s.Restaurer();
  ASSERT_EQ(log.size(), 2) << log.join(U("\n")).toStdString();
  EXPECT_EQ(log[0], U("Sauvegarde terminée"));
  EXPECT_TRUE(log[1].startsWith(U("Restauration terminée à : "))) << log[1].toStdString();
  EXPECT_EQ(log[1].size(), QString(U("Restauration terminée à : 14/12/2026 05:00:00")).size());

  log.clear();
  s.Verbose = true;
  s.DatabaseName = dbPath;
  s.Sauvegarder();
  ASSERT_GT(log.size(), 10);
  EXPECT_TRUE(log.filter(U("ETABLISSEMENT")).size() > 0) << log.join(U("\n")).toStdString();
  EXPECT_EQ(log.last(), U("Sauvegarde terminée"));
}

TEST_F(admin_TsaveRestore, AServiceFailureReachesTheCaller) {
  TsaveRestore s = service();
  s.DatabaseName = tmp.path() + U("/absente.gdb");
  EXPECT_THROW(s.Sauvegarder(), Error);
  s.BackupFile = tmp.path() + U("/absente.gbk");
  s.DatabaseName = tmp.path() + U("/copie.gdb");
  EXPECT_THROW(s.Restaurer(), Error);
  EXPECT_FALSE(QFileInfo::exists(s.DatabaseName));
}

// A restore written under a temporary name and renamed once whole (the
// embedded engine, the file within reach) is never readable by the group
// or others while the engine writes it, whatever the umask: the engine
// gives a database it creates rw-rw----. The folder of the database is an
// ordinary one (0755), and what a killed run left beside the database
// goes.
TEST_F(admin_TsaveRestore, ARestoreIsItsOwnersAloneWhileTheEngineWritesIt) {
  const UmaskUsuel umask;
  const QString dossier = tmp.path() + U("/ecole");
  ASSERT_TRUE(QDir().mkpath(dossier));
  ASSERT_EQ(ModeFichier(dossier), mode_t(0755));
  exec(U("insert into ETABLISSEMENT (ID, DESIGNATION) values (17001, 'Élèves de l''école')"));
  TsaveRestore s = service();
  s.Sauvegarder();
  s.DatabaseName = dossier + U("/copie.gdb");
  s.Atteint = TsaveRestore::MemeChemin;
  // What a run killed midway left: its part, and its private folder.
  ASSERT_TRUE(QDir().mkpath(s.DatabaseName + U(".part.d")));
  for (const QString& reste : {s.DatabaseName + U(".part"), s.DatabaseName + U(".part.d/copie.gdb")}) {
    QFile f(reste);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("moitié");
  }
  int vus = 0;
  QStringList ouverts;
  TsaveRestore::SuiviLignes() = [&](const QString& fichier, const QString&) {
    if (!QFileInfo(fichier).isFile() || QFileInfo(fichier).size() == 0) return;
    ++vus;
    const QString parent = QFileInfo(fichier).absolutePath();
    const bool dossierPrive = ModeFichier(parent) == mode_t(0700) && QFileInfo(parent).ownerId() == ::getuid();
    if ((ModeFichier(fichier) & 077) != 0 && !dossierPrive)
      ouverts << fichier + U(" ") + QString::number(ModeFichier(fichier), 8) + U(" in ") + QString::number(ModeFichier(parent), 8);
    // Under the ".part" name beside the database, a killed run's leftover.
    const QString partiel = s.DatabaseName + U(".part");
    if (QFileInfo::exists(partiel) && (ModeFichier(partiel) & 077) != 0)
      ouverts << partiel + U(" ") + QString::number(ModeFichier(partiel), 8);
  };
  struct Remettre {
    ~Remettre() { TsaveRestore::SuiviLignes() = nullptr; }
  } remettre;
  ASSERT_NO_THROW(s.Restaurer());
  EXPECT_GT(vus, 0) << "the engine's lines came before it wrote anything";
  EXPECT_TRUE(ouverts.isEmpty()) << ouverts.first().toStdString();
  EXPECT_EQ(ModeFichier(s.DatabaseName), mode_t(0600));
  EXPECT_EQ(QDir(dossier).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{U("copie.gdb")});
  EXPECT_EQ(lireNom(s.DatabaseName), U("Élèves de l'école"));

  // A restore that fails leaves no folder nor part either.
  TsaveRestore::SuiviLignes() = nullptr;
  s.BackupFile = tmp.path() + U("/absente.gbk");
  EXPECT_THROW(s.Restaurer(), Error);
  EXPECT_EQ(QDir(dossier).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{U("copie.gdb")});
  EXPECT_EQ(lireNom(s.DatabaseName), U("Élèves de l'école"));
}

// The program's own connections count as other attachments.
TEST_F(admin_TsaveRestore, CountsTheOtherAttachments) {
  db->detach();
  db.reset();
  EXPECT_EQ(TsaveRestore::NombreAutresConnexions(), 0);
  auto a = attachAgain();
  auto b = attachAgain();
  EXPECT_EQ(TsaveRestore::NombreAutresConnexions(*ini), 2);
  b->detach();
  a->detach();
}
}  // namespace
