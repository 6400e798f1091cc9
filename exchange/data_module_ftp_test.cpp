#include "exchange/data_module_ftp.h"
#include "exchange/ogil_transfert_test_support.h"
#include "platform/db/schema_runner.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

using Protocole = TransferServer::Protocole;

// The log's folder: RemoteDirRepas with its first "REPAS", case ignored,
// replaced by "LOG"; the other kinds take their own folder.
TEST(OgilDossierDistant, KindsAndTheLogFolder) {
  LigneConfigFTP l;
  l.RemoteDirEleves = U("e");
  l.RemoteDirRepasConv = U("c");
  l.RemoteDirRepasRes = U("r");
  l.RemoteDirPassBorne = U("b");
  const struct {
    const char* repas;
    const char* log;
  } cas[] = {{"/ogil/Repas/in", "/ogil/LOG/in"},
             {"ogil/repas/REPAS", "ogil/LOG/REPAS"},
             {"ogil/depot", "ogil/depot"},
             {"", ""}};
  for (const auto& c : cas) {
    l.RemoteDirRepas = U(c.repas);
    EXPECT_EQ(l.DossierDistant(ogil_file_repas, true), U(c.log)) << c.repas;
    EXPECT_EQ(l.DossierDistant(ogil_file_repas, false), U(c.repas));
  }
  EXPECT_EQ(l.DossierDistant(ogil_file_eleve, false), U("e"));
  EXPECT_EQ(l.DossierDistant(ogil_file_repas_convives, false), U("c"));
  EXPECT_EQ(l.DossierDistant(ogil_file_repas_res, false), U("r"));
  EXPECT_EQ(l.DossierDistant(ogil_file_passborne, false), U("b"));
}

class DataModuleFtpTest : public OgilTransfertTest {};

// Each kind lands in its own folder, made on the server, by FTP and by
// SFTP; the log goes under the LOG folder as UAI + "." + the copy's name +
// ".log". With the command log on, the block names the address, never the
// account nor the password, and neither the log nor the uploaded log holds
// the password.
TEST_F(DataModuleFtpTest, SendsEachKindIntoCreatedFoldersAndTheLog) {
  for (const Protocole p : {Protocole::Ftp, Protocole::Sftp}) {
    SCOPED_TRACE(p == Protocole::Ftp ? "ftp" : "sftp");
    exec(U("delete from OGIL_FTP_CONFIG"));
    TransferServer serveur(p);
    ajouterConfig(U("0340001A"), serveur, {.zyl = 1});
    TDataModuleFTP ftp;
    ftp.FichierClesConnues = clesConnues();
    ftp.LogCommandes = true;
    const struct {
      TOGILFileType type;
      const char* dossier;
    } cas[] = {{ogil_file_eleve, "0340001A/eleves/in"},
               {ogil_file_repas, "0340001A/Repas/in"},
               {ogil_file_repas_convives, "0340001A/conv/a/b"},
               {ogil_file_repas_res, "0340001A/res"},
               {ogil_file_passborne, "0340001A/borne/x"}};
    for (const auto& c : cas) {
      const QByteArray contenu = "0340001A|" + QByteArray::number(int(c.type)) + "|12,50\r\n";
      const QString local = fichier(QStringLiteral("OGIL_%1.txt").arg(int(c.type)), contenu);
      ftp.EnvoyerFichier(local, c.type);
      EXPECT_EQ(serveur.Contenu(U(c.dossier) + QStringLiteral("/OGIL_%1.txt").arg(int(c.type))), contenu) << c.dossier;
    }
    const QString journalTexte = texteJournal();
    EXPECT_TRUE(journalTexte.contains(U("Fichier envoyé par FTP à : 127.0.0.1 - Etab : 0340001A Fichier : OGIL_2.txt")));
    EXPECT_TRUE(journalTexte.contains(U("---------- COMMANDE FTP et résultat ---------------")));
    EXPECT_TRUE(journalTexte.contains(QStringLiteral("%1://127.0.0.1:%2/0340001A/res/OGIL_3.txt")
                                          .arg(p == Protocole::Ftp ? U("ftp") : U("sftp"))
                                          .arg(serveur.Port())));

    ftp.EnvoyerLog(U("0340001A"));
    const QString copie = QFileInfo(journal->FileName()).completeBaseName() + U(".copy..txt");
    const QByteArray envoye = serveur.Contenu(U("0340001A/LOG/in/0340001A.") + copie + U(".log"));
    EXPECT_TRUE(envoye.contains("Fichier envoyé par FTP"));
    for (const QByteArray& t : {texteJournal().toUtf8(), envoye}) {
      EXPECT_FALSE(t.contains(TransferServer::MotDePasse.toUtf8()));
      EXPECT_FALSE(t.contains(TransferServer::Utilisateur.toUtf8()));
    }
  }
}

// Two active rows, one of them the maker's (zyl 1): the file reaches both,
// the log only the zyl one. A row with notactif receives nothing.
TEST_F(DataModuleFtpTest, RowsTakenByZylAndNotactif) {
  TransferServer region(Protocole::Ftp), zyl(Protocole::Sftp), inactif(Protocole::Ftp);
  ajouterConfig(U("REGION"), region);
  ajouterConfig(U("ZYL"), zyl, {.zyl = 1});
  ajouterConfig(U("INACTIF"), inactif, {.notactif = 1});
  TDataModuleFTP ftp;
  ftp.FichierClesConnues = clesConnues();
  const QString local = fichier(U("REPAS.txt"), "repas");
  ftp.EnvoyerFichier(local, ogil_file_repas);
  EXPECT_EQ(region.Contenu(U("REGION/Repas/in/REPAS.txt")), "repas");
  EXPECT_EQ(zyl.Contenu(U("ZYL/Repas/in/REPAS.txt")), "repas");
  EXPECT_TRUE(QDir(inactif.Racine()).isEmpty());

  // Only to the region's servers, under a sub-folder and another name.
  ftp.EnvoyerFichier(local, ogil_file_repas, U("autre.txt"), true, false, U("sous"));
  EXPECT_EQ(region.Contenu(U("REGION/Repas/in/sous/autre.txt")), "repas");
  EXPECT_FALSE(QFileInfo::exists(zyl.Chemin(U("ZYL/Repas/in/sous/autre.txt"))));

  ftp.EnvoyerLog(U("0340001A"));
  EXPECT_TRUE(QDir(zyl.Chemin(U("ZYL/LOG/in"))).exists());
  EXPECT_FALSE(QDir(region.Chemin(U("REGION/LOG"))).exists());
  EXPECT_TRUE(QDir(inactif.Racine()).isEmpty());
}

// A wrong password on one server: its error line is logged and the other
// server still receives, without raising. When every server fails the
// caller hears it. No row: "Il n'y a pas de configuration FTP".
TEST_F(DataModuleFtpTest, FailuresPerServerAndWhenNoServerReceived) {
  TDataModuleFTP ftp;
  ftp.FichierClesConnues = clesConnues();
  const QString local = fichier(U("ELEVES.txt"), "eleves");
  for (auto envoi : {std::function<void()>([&] { ftp.EnvoyerFichier(local, ogil_file_eleve); }),
                     std::function<void()>([&] { ftp.EnvoyerLog(U("0340001A")); })}) {
    try {
      envoi();
      ADD_FAILURE() << "no configuration: no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Il n'y a pas de configuration FTP"));
    }
  }

  TransferServer refuse(Protocole::Sftp), recoit(Protocole::Ftp);
  ajouterConfig(U("REFUSE"), refuse, {.pass = U("mauvais")});
  ajouterConfig(U("RECOIT"), recoit);
  ftp.EnvoyerFichier(local, ogil_file_eleve);
  EXPECT_EQ(recoit.Contenu(U("RECOIT/eleves/in/ELEVES.txt")), "eleves");
  const QString t = texteJournal();
  EXPECT_TRUE(t.contains(U("ERREUR : Fichier non envoyé par FTP à : 127.0.0.1 - Etab : REFUSE Fichier : ELEVES.txt")));
  EXPECT_TRUE(t.contains(U("Fichier envoyé par FTP à : 127.0.0.1 - Etab : RECOIT Fichier : ELEVES.txt")));
  EXPECT_FALSE(t.contains(U("mauvais")));

  // Every server fails: each is logged, and the caller is told.
  exec(U("update OGIL_FTP_CONFIG set PASS = 'mauvais'"));
  try {
    ftp.EnvoyerFichier(local, ogil_file_eleve);
    ADD_FAILURE() << "no server received the file: no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Fichier non envoyé : aucun serveur n'a reçu le fichier"));
  }
  EXPECT_EQ(texteJournal().count(U("ERREUR : Fichier non envoyé par FTP à : 127.0.0.1 - Etab : RECOIT")), 1);

  // The log's upload stops at its first failure, with the code.
  exec(U("update OGIL_FTP_CONFIG set ZYL = 1"));
  try {
    ftp.EnvoyerLog(U("0340001A"));
    ADD_FAILURE() << "the log was refused: no error";
  } catch (const ErreurTransfert& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Fichier non envoyé (%1)").arg(e.Code()));
    EXPECT_NE(e.Code(), 0);
  }
  EXPECT_TRUE(texteJournal().contains(U("ERREUR : log non envoyé par FTP à : 127.0.0.1 - Etab : REFUSE : ")));
  EXPECT_FALSE(texteJournal().contains(U("mauvais")));
}

// A configuration whose only server of the log is inactive (or that has
// none marked zyl): the log reaches nobody, and the caller hears it rather
// than "sent".
TEST_F(DataModuleFtpTest, ALogNoServerTakesIsNotSent) {
  TransferServer region(Protocole::Ftp), zyl(Protocole::Ftp);
  ajouterConfig(U("REGION"), region);
  ajouterConfig(U("ZYL"), zyl, {.zyl = 1, .notactif = 1});
  LogMessage(U("Exportation terminée"));
  TDataModuleFTP ftp;
  try {
    ftp.EnvoyerLog(U("0340001A"));
    ADD_FAILURE() << "the log reached nobody: no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Fichier log non envoyé : aucun serveur actif n'est désigné pour le recevoir"));
  }
  EXPECT_TRUE(QDir(region.Racine()).isEmpty());
  EXPECT_TRUE(QDir(zyl.Racine()).isEmpty());
}

// The first contact with an SFTP server records its key (logged); a server
// with another key on the same address is refused and receives nothing.
TEST_F(DataModuleFtpTest, SftpHostKeyRecordedThenAChangedKeyRefused) {
  QTemporaryDir cles;
  int port = 0;
  const QString local = fichier(U("REPAS.txt"), "repas");
  {
    TransferServer premier(Protocole::Sftp, cles.filePath(U("a.key")));
    port = premier.Port();
    ajouterConfig(U("SFTP"), premier);
    TDataModuleFTP ftp;
    ftp.FichierClesConnues = clesConnues();
    ftp.EnvoyerFichier(local, ogil_file_repas);
    EXPECT_EQ(premier.Contenu(U("SFTP/Repas/in/REPAS.txt")), "repas");
    EXPECT_TRUE(texteJournal().contains(U("Clé du serveur SFTP enregistrée : 127.0.0.1")));
    EXPECT_TRUE(QFileInfo(clesConnues()).size() > 0);
    // Known now: no second record.
    ftp.EnvoyerFichier(local, ogil_file_repas);
    EXPECT_EQ(texteJournal().count(U("Clé du serveur SFTP enregistrée")), 1);
  }
  TransferServer autre(Protocole::Sftp, cles.filePath(U("b.key")), port);
  TDataModuleFTP ftp;
  ftp.FichierClesConnues = clesConnues();
  EXPECT_THROW(ftp.EnvoyerFichier(local, ogil_file_repas), Error);
  EXPECT_EQ(ftp.DerniereErreur(), U("La clé du serveur SFTP 127.0.0.1 a changé : transfert refusé"));
  EXPECT_TRUE(texteJournal().contains(U("La clé du serveur SFTP 127.0.0.1 a changé : transfert refusé")));
  EXPECT_TRUE(QDir(autre.Racine()).isEmpty());
}

// The dialog's dataset: a row added and saved is in the table.
TEST_F(DataModuleFtpTest, SavesTheConfiguration) {
  TDataModuleFTP ftp;
  TZylClientDataSet& c = ftp.Config();
  c.Append();
  c.FieldByName(U("UAIETAB")).SetAsString(U("etab1"));
  c.FieldByName(U("HOST")).SetAsString(U("depot.example"));
  c.FieldByName(U("USER")).SetAsString(U("compte"));
  c.FieldByName(U("PASS")).SetAsString(U("un mot de passe de plus de vingt caractères"));
  c.FieldByName(U("PORT")).SetAsInteger(22);
  c.FieldByName(U("SFTP")).SetAsInteger(1);
  ftp.EnregistrerConfig();
  const auto lignes = ftp.LireConfig();
  ASSERT_EQ(lignes.size(), 1u);
  EXPECT_EQ(lignes[0].host, U("depot.example"));
  EXPECT_EQ(lignes[0].pass, U("un mot de passe de plus de vingt caractères"));
  EXPECT_TRUE(lignes[0].SFTP);
  EXPECT_EQ(lignes[0].notactif, 0);

  // A row of a table without key, its folders null, changed in a second
  // dialog: that row only.
  exec(U("insert into OGIL_FTP_CONFIG (UAIETAB, HOST) values ('autre', 'autre.example')"));
  TDataModuleFTP suivant;
  ASSERT_TRUE(suivant.Config().Locate(U("HOST"), U("depot.example")));
  suivant.Config().Edit();
  suivant.Config().FieldByName(U("NOTACTIF")).SetAsInteger(1);
  suivant.EnregistrerConfig();
  EXPECT_EQ(scalar(U("select list(HOST || ':' || coalesce(NOTACTIF, -1), ',') from (select HOST, NOTACTIF from "
                     "OGIL_FTP_CONFIG order by HOST)"))
                .toString(),
            U("autre.example:0,depot.example:1"));
}

// A database made by an older program keeps its servers: the script adds
// the columns it lacks (read as 0 for the flags) and widens the password.
TEST_F(DataModuleFtpTest, OlderTableGetsItsColumnsWithItsRows) {
  exec(U("drop table OGIL_FTP_CONFIG"));
  exec(U("create table OGIL_FTP_CONFIG (UAIETAB varchar(10), HOST varchar(50), \"USER\" varchar(50), PASS varchar(20), "
         "PORT integer, REMOTEDIRREPAS varchar(150), REMOTEDIRELEVES varchar(200), SFTP integer)"));
  exec(U("insert into OGIL_FTP_CONFIG (UAIETAB, HOST, \"USER\", PASS, PORT, REMOTEDIRREPAS, SFTP) "
         "values ('0340001A', 'ogil.region.example', 'compte', 'court', 21, '/ogil/REPAS', 0)"));
  QFile script(U(":/schema/74_ogil_ftp_config.sql"));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  Schema::applyScript(*db, QString::fromUtf8(script.readAll()), U("74_ogil_ftp_config.sql"));
  exec(U("update OGIL_FTP_CONFIG set PASS = ?, REMOTEDIRPASSBORNE = 'borne'"), {QString(100, QLatin1Char('p'))});
  TDataModuleFTP ftp;
  const auto lignes = ftp.LireConfig();
  ASSERT_EQ(lignes.size(), 1u);
  EXPECT_EQ(lignes[0].host, U("ogil.region.example"));
  EXPECT_EQ(lignes[0].pass.size(), 100);
  EXPECT_EQ(lignes[0].notactif, 0);
  EXPECT_EQ(lignes[0].zyl, 0);
  EXPECT_EQ(lignes[0].DossierDistant(ogil_file_passborne, false), U("borne"));
  EXPECT_EQ(lignes[0].DossierDistant(ogil_file_repas, true), U("/ogil/LOG"));
}

}  // namespace
