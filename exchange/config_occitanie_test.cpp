/*
 * Exercises TDMConfig and its file fetchers against a real settings table, a temporary
 * installation folder and a local TransferServer. The tests cover saving and rereading the
 * settings, a missing table, a full fetch over both protocols and a refused login. Where a server
 * is involved, it has to exist before reglerServeur() stores its port, and the TDMConfig is
 * created after that row so that it finds it.
 */
#include "exchange/config_occitanie.h"
#include "exchange/ogil_transfert_test_support.h"
#include "foundation/common/ini_file.h"
#include "platform/data/field.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

using Protocole = TransferServer::Protocole;

// Adds an installation path below the test's temporary folder, and one settings row (ID 1)
// pointing at a running TransferServer. The path is only computed, so a test that writes there
// first has to create the folder. The protocol is not part of the row: the type given to
// CreerRecuperateur() decides it.
class ConfigOccitanieTest : public OgilTransfertTest {
protected:
  QString installation() const { return dossier.filePath(U("installation")); }
  void reglerServeur(const TransferServer& s, const char* debug) {
    exec(U("insert into CARTE_JEUNE_OCC_FTP (ID, HOST, \"USER\", PASS, PORT, DEBUG_MODE, ETAB_DEFAUT) "
           "values (1, '127.0.0.1', ?, ?, ?, ?, -1)"),
         {TransferServer::Utilisateur, TransferServer::MotDePasse, s.Port(), U(debug)});
  }
};

// The settings and the folders: the mode of the INI (0 when missing or not
// a number); "Enregistrer" writes the row (ID 1 when there was none), the
// establishment and the INI's mode.
TEST_F(ConfigOccitanieTest, SettingsRowAndIniMode) {
  TDMConfig c(nullptr, installation());
  EXPECT_EQ(c.DossierImport(), installation() + U("/CarteJeuneOccitanie"));
  EXPECT_EQ(c.FichierLogOccitanie(), installation() + U("/CarteJeuneOccitanie/log/ImportCJOccitanie.log"));
  EXPECT_EQ(c.DossierLog(), installation() + U("/log"));
  EXPECT_EQ(c.Mode(), 0);
  // The folder has to exist before the INI can be written by hand. "deux" is text that is not a
  // number, so LireMode() must fall back to 0.
  QDir().mkpath(installation());
  IniFile(c.FichierIni()).writeString(U("general"), U("mode"), U("deux"));
  c.LireMode();
  EXPECT_EQ(c.Mode(), 0);

  c.EditerParametres();
  c.Parametres().FieldByName(U("HOST")).SetAsString(U("ftp.region.example"));
  c.Parametres().FieldByName(U("USER")).SetAsString(U("cartejeune"));
  c.Parametres().FieldByName(U("PASS")).SetAsString(U("Carte-Secret"));
  c.Parametres().FieldByName(U("CREATE_INDIVIDU_NOT_EXITS")).SetAsString(U("1"));
  c.Enregistrer(Ecole::Etablissement::College, 2);
  EXPECT_EQ(scalar(U("select count(*) from CARTE_JEUNE_OCC_FTP")).toInt(), 1);
  // Joining the columns checks five values in one query, and a NULL among them would spoil the
  // whole string. The 2 is the College establishment passed to Enregistrer().
  EXPECT_EQ(scalar(U("select HOST || '|' || \"USER\" || '|' || PASS || '|' || ETAB_DEFAUT || '|' || "
                     "CREATE_INDIVIDU_NOT_EXITS from CARTE_JEUNE_OCC_FTP where ID = 1"))
                .toString(),
            U("ftp.region.example|cartejeune|Carte-Secret|2|1"));
  // A second object on the same folder proves that the mode and the password come from the INI and
  // the table, not from the first object's memory.
  TDMConfig relu(nullptr, installation());
  EXPECT_EQ(relu.Mode(), 2);
  EXPECT_EQ(relu.Serveur(true).motDePasse, U("Carte-Secret"));

  // A second save changes the row, never adds one.
  relu.EditerParametres();
  relu.Parametres().FieldByName(U("HEURE_IMPORT")).SetAsString(U("06:30"));
  relu.Enregistrer(Ecole::Etablissement::Lycee, 1);
  EXPECT_EQ(scalar(U("select HEURE_IMPORT || '|' || ETAB_DEFAUT from CARTE_JEUNE_OCC_FTP")).toString(), U("06:30|1"));
  // Both objects share the installation folder, so c names the same INI that relu has just changed
  // from 2 to 1.
  EXPECT_EQ(IniFile(c.FichierIni()).readString(U("general"), U("mode"), QString()), U("1"));
}

// A settings table that cannot be read is logged, not raised.
TEST_F(ConfigOccitanieTest, ReadErrorsGoToTheLog) {
  // Dropped before the constructor runs, since opening the settings there is what must log the
  // error instead of throwing. Valeur() then answers with an empty string.
  exec(U("drop table CARTE_JEUNE_OCC_FTP"));
  TDMConfig c(nullptr, installation());
  EXPECT_TRUE(texteJournal().contains(U("CARTE_JEUNE_OCC_FTP"))) << texteJournal().toStdString();
  EXPECT_EQ(c.Valeur(U("HOST")), QString());
}

// The listing's files holding the number and ".csv" are downloaded into
// the import folder, handed to the event with their path and deleted on
// the server; the others stay. debug_mode adds the listing to the log.
TEST_F(ConfigOccitanieTest, FetchesTheEstablishmentsCsvFiles) {
  // Four rounds: each protocol with debug_mode off and on. The row is deleted at the start of
  // each, because reglerServeur() inserts ID 1 every time and each round's server has its own
  // port.
  for (const Protocole p : {Protocole::Ftp, Protocole::Sftp}) {
    for (const char* debug : {"0", "1"}) {
      SCOPED_TRACE(std::string(p == Protocole::Ftp ? "ftp" : "sftp") + " debug " + debug);
      exec(U("delete from CARTE_JEUNE_OCC_FTP"));
      TransferServer s(p);
      s.Deposer(U("0340001A_carte.csv"), "NOM;PRENOM\r\nMARTIN;Léa\r\n");
      // The two decoys each fail one condition: "autre.csv" lacks the number and "0340001A.txt"
      // lacks the extension.
      s.Deposer(U("autre.csv"), "x");
      s.Deposer(U("0340001A.txt"), "y");
      reglerServeur(s, debug);
      TDMConfig c(nullptr, installation());
      auto f = c.CreerRecuperateur(p == Protocole::Ftp ? TypeRecuperation::Ftp : TypeRecuperation::Sftp2018);
      // The cast gives null for the plain FTP fetcher, so the year is checked in the SFTP rounds
      // alone.
      if (auto* sftp = dynamic_cast<TGetFileSFTP*>(f.get())) {
        EXPECT_TRUE(sftp->Annee2018());
      }
      QStringList recus;
      f->OnFichierRecu = [&](TgetFileCustom&, const QString& chemin) {
        recus << chemin;
        // Checked inside the event, which proves that the file is already on disk when the handler
        // is told of it.
        EXPECT_TRUE(QFileInfo::exists(chemin));
      };
      f->RecupererFichiers(U("0340001A"));
      const QString local = c.DossierImport() + U("/0340001A_carte.csv");
      EXPECT_EQ(recus, QStringList{local});
      QFile l(local);
      ASSERT_TRUE(l.open(QIODevice::ReadOnly));
      EXPECT_EQ(l.readAll(), QByteArray("NOM;PRENOM\r\nMARTIN;Léa\r\n"));
      EXPECT_FALSE(QFileInfo::exists(s.Chemin(U("0340001A_carte.csv"))));
      EXPECT_TRUE(QFileInfo::exists(s.Chemin(U("autre.csv"))));
      EXPECT_TRUE(QFileInfo::exists(s.Chemin(U("0340001A.txt"))));
      const QString log = f->Log.join(U("\n"));
      EXPECT_TRUE(log.contains(U("Téléchargement du fichier : "))) << log.toStdString();
      EXPECT_TRUE(f->Log.contains(U("Chargement du fichier \"0340001A_carte.csv\" en cours ...")));
      EXPECT_TRUE(f->Log.contains(U("Fichier chargé 0340001A_carte.csv")));
      EXPECT_TRUE(f->Log.contains(U("Fichier supprimé 0340001A_carte.csv")));
      // A file that is never fetched can appear in the log only through the listing, so its name
      // shows whether debug_mode took effect.
      EXPECT_EQ(log.contains(U("autre.csv")), QByteArray(debug) == "1");
      EXPECT_EQ(log.contains(U("mode 2018")), p == Protocole::Sftp);
      QFile::remove(local);
    }
  }
}

// A refused login reaches the caller with libcurl's code.
TEST_F(ConfigOccitanieTest, RefusedLoginRaises) {
  // This server expects a different password from the one reglerServeur() stores, so the login has
  // to fail.
  TransferServer s(Protocole::Ftp, QString(), 0, U("autre-mot-de-passe"));
  reglerServeur(s, "0");
  TDMConfig c(nullptr, installation());
  auto f = c.CreerRecuperateur(TypeRecuperation::Ftp);
  try {
    f->RecupererFichiers(U("0340001A"));
    // Without this line the test would pass when no exception is thrown at all.
    ADD_FAILURE() << "refused login: no error";
  } catch (const ErreurTransfert& e) {
    EXPECT_EQ(e.Code(), 67);  // CURLE_LOGIN_DENIED
    // The error text may be shown or logged, so it must not contain the password.
    EXPECT_FALSE(e.message().contains(TransferServer::MotDePasse));
  }
}

}  // namespace
