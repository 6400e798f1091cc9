/*
 * Checks the mail module from its stored settings to the message a server receives. Sends go to an
 * SmtpSink, which reports each message as JSON, or to a recording transport where the settings
 * alone matter; the settings tests work on a real PARAM_MAIL table and on a MailConfig.xml in the
 * temporary folder. The order inside a test matters: TSendMail reads its settings when
 * constructed, so the row or file is put in place first, and a change made to them later is seen
 * by a new module. Address checking and message building are also tested on their own.
 */
#include "letters/send_mail.h"
#include "app/session/droits_tables.h"
#include "app/session/login_consultation_test_support.h"
#include "platform/db/garde_ecriture.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_client_dataset.h"
#include "letters/mail_test_support.h"
#include "letters/smtp_curl.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimeZone>
#include "platform/db/schema_runner.h"
#include <QtCore/QJsonArray>
#include <gtest/gtest.h>

namespace {

// The accents make the subject header need encoding, so a plain ASCII path would not pass.
// Repeated four times it also serves the folding test.
const QString Sujet = QStringLiteral("Relevé de compte élève");

class SendMailTest : public MailTest {
protected:
  // Two files beside the case: a text and some bytes that are not text.
  QStringList deuxFichiers() {
    // The accent and the space have to survive in the attachment's name as well.
    const QString a = tmp.filePath(QStringLiteral("relevé 2025.txt"));
    const QString b = tmp.filePath(QStringLiteral("photo.bin"));
    ecrire(a, QStringLiteral("Solde : 12,40 €\n").toUtf8());
    QByteArray octets;
    // 700 bytes hold all 256 values twice and the first 188 once more. NUL, CR, LF and bytes above
    // 127 are among them, so handling the file as text would alter it, and its 936 base64
    // characters need several lines.
    for (int i = 0; i < 700; ++i) octets += char(i % 256);
    ecrire(b, octets);
    return {a, b};
  }
  // Returns void because ASSERT_TRUE needs it. A failure leaves this helper only, and the calling
  // test goes on.
  static void ecrire(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
  }
  static QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    // An unreadable file gives an empty array, which then differs from the attachment it is
    // compared with.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Replaces everything except From, which stays as the settings row gave it. One recipient has a
  // display name and the other is bare, so both forms are tried in one send.
  void message(TSendMail& m, const QStringList& fichiers) {
    m.AdressTo = {U("Parent Un <parent1@familles.example>"), U("parent2@familles.example")};
    m.Subject = Sujet;
    m.Msg = {U("Bonjour,"), U("Veuillez trouver le relevé."), U("L'intendance")};
    m.Files = fichiers;
  }
  // Counts the rows of all computers, so a row wrongly stored under any name shows up.
  int lignesParamMail() { return scalar("select count(*) from PARAM_MAIL").toInt(); }
};

// Mail travels with CRLF and may end with extra line breaks; both are evened out so that the text
// can be compared with plain "\n" strings.
QString corps(const QJsonObject& recu) { return recu["body"].toString().replace(U("\r\n"), U("\n")).trimmed(); }

}  // namespace

// ---------------------------------------------------------------- sending

TEST_F(SendMailTest, EachEncryptionWithAndWithoutLoginReachesTheServer) {
  SKIP_SANS_SERVEUR_SMTP();
  const QStringList fichiers = deuxFichiers();
  struct Cas {
    SmtpSink::Mode mode;
    int sslType;
  };
  // Each case pairs a way the server listens with the SSLType meant for it.
  for (const Cas& c : {Cas{SmtpSink::Mode::Plain, 0}, Cas{SmtpSink::Mode::Tls, 1}, Cas{SmtpSink::Mode::StartTls, 2}}) {
    // One server serves both passes of the inner loop, so its list of messages grows from one pass
    // to the next.
    SmtpSink sink(c.mode);
    for (const bool login : {false, true}) {
      SCOPED_TRACE(QString::asprintf("SSLType %d, login %d", c.sslType, int(login)).toStdString());
      // The secure sender authenticates when a user is given; the plain one
      // when AuthenticationType is 1.
      rangeeVers(sink, c.sslType, login ? 1 : 0, login ? SmtpSink::Utilisateur : QString(),
                 login ? SmtpSink::MotDePasse : QString(), 1);
      // Created after rangeeVers, because the constructor reads the row; a module kept from the
      // previous pass would still use the old login.
      TSendMail m;
      EXPECT_TRUE(m.FromDatabase);
      EXPECT_EQ(m.UseSecureSender(), c.sslType != 0);
      message(m, fichiers);
      m.Envoyer();
      EXPECT_FALSE(m.SendFailed);
      const QList<QJsonObject> recus = sink.Messages();
      // One message after the pass without login, two after the pass with it; the last one belongs
      // to the current pass.
      ASSERT_EQ(recus.size(), login ? 2 : 1);
      const QJsonObject& r = recus.last();
      EXPECT_EQ(r["subject"].toString(), Sujet);
      EXPECT_EQ(r["mail_from"].toString(), U("intendance@ecole.example"));
      EXPECT_EQ(r["rcpt_tos"].toArray().toVariantList(),
                (QVariantList{U("parent1@familles.example"), U("parent2@familles.example")}));
      EXPECT_TRUE(r["to"].toString().contains(U("parent1@familles.example"))) << r["to"].toString().toStdString();
      EXPECT_TRUE(r["to"].toString().contains(U("parent2@familles.example"))) << r["to"].toString().toStdString();
      EXPECT_TRUE(r["headers"].toObject()["From"].toString().contains(U("Intendance <intendance@ecole.example>")));
      EXPECT_EQ(corps(r), U("Bonjour,\nVeuillez trouver le relevé.\nL'intendance"));
      const QJsonArray pj = r["attachments"].toArray();
      ASSERT_EQ(pj.size(), 2);
      EXPECT_EQ(pj[0].toObject()["name"].toString(), U("relevé 2025.txt"));
      // The attachment is decoded and compared with the file on disk byte by byte, so a changed
      // line ending would be noticed.
      EXPECT_EQ(QByteArray::fromBase64(pj[0].toObject()["base64"].toString().toLatin1()), lire(fichiers[0]));
      EXPECT_EQ(pj[1].toObject()["name"].toString(), U("photo.bin"));
      EXPECT_EQ(QByteArray::fromBase64(pj[1].toObject()["base64"].toString().toLatin1()), lire(fichiers[1]));
      // The read receipt goes with the plain sender only.
      EXPECT_EQ(r["headers"].toObject().contains(U("Disposition-Notification-To")), c.sslType == 0);
      EXPECT_EQ(r["tls"].toBool(), c.sslType != 0);
      EXPECT_EQ(r["auth_user"].toString(), login ? SmtpSink::Utilisateur : QString());
      // The mechanism is fixed only for the unencrypted sender, where AuthenticationType 1 asks
      // for LOGIN; with encryption just the user name is checked.
      if (login && c.sslType == 0) {
        EXPECT_EQ(r["auth_mechanism"].toString(), U("LOGIN"));
      }
    }
  }
}

TEST_F(SendMailTest, NoReceiptAskedWhenTheSettingsDoNotAskIt) {
  SKIP_SANS_SERVEUR_SMTP();
  SmtpSink sink(SmtpSink::Mode::Plain);
  // The last argument is the receipt flag. The test above passes 1 with the same unencrypted
  // sender and finds the header, so its absence here comes from the setting.
  rangeeVers(sink, 0, 0, QString(), QString(), 0);
  TSendMail m;
  EXPECT_FALSE(m.SendReceiveOK);
  message(m, {});
  m.Envoyer();
  ASSERT_EQ(sink.Messages().size(), 1);
  EXPECT_FALSE(sink.Messages()[0]["headers"].toObject().contains(U("Disposition-Notification-To")));
  EXPECT_EQ(sink.Messages()[0]["attachments"].toArray().size(), 0);
}

TEST_F(SendMailTest, RefusedLoginIsRaisedWithoutThePasswordAndTheNextSendWorks) {
  SKIP_SANS_SERVEUR_SMTP();
  const QString journal = tmp.filePath(QStringLiteral("LogClient.txt"));
  // The log goes to a file of its own, because the test reads it back at the end to look for the
  // passwords.
  TLogger log(nullptr, journal, 6);
  log.FlushEachLine();
  SetApplicationLog(&log);
  const QString faux = U("Mauvais-Secret-987");
  // The refusal is tried on a clear connection and after STARTTLS, since the login takes a
  // different path in each.
  for (const auto& [mode, ssl] : {std::pair{SmtpSink::Mode::Plain, 0}, std::pair{SmtpSink::Mode::StartTls, 2}}) {
    SCOPED_TRACE(ssl);
    SmtpSink sink(mode);
    rangeeVers(sink, ssl, 1, SmtpSink::Utilisateur, faux);
    TSendMail m;
    message(m, {});
    const QString erreur = MessageErreur([&] { m.Envoyer(); });
    EXPECT_TRUE(m.SendFailed);
    EXPECT_TRUE(erreur.startsWith(U("Échec de l'envoi du mail"))) << erreur.toStdString();
    EXPECT_TRUE(erreur.contains(U("identifiant ou mot de passe refusé par le serveur"))) << erreur.toStdString();
    // 535 is the SMTP reply code for refused credentials.
    EXPECT_TRUE(erreur.contains(U("535"))) << "the server's reply is given: " << erreur.toStdString();
    // SMTP logins send the password in base64, so a quoted exchange could reveal it in that form
    // too.
    for (const QString& secret : {faux, QString::fromLatin1(faux.toUtf8().toBase64())})
      EXPECT_FALSE(erreur.contains(secret)) << erreur.toStdString();
    EXPECT_TRUE(sink.Messages().isEmpty());
    // The same module, the right password: the message goes.
    m.Pass = SmtpSink::MotDePasse;
    // Needed because the failed send left Configured true: without this call Envoyer would use the
    // settings taken before and send the wrong password again.
    m.Configure();
    m.Envoyer();
    EXPECT_FALSE(m.SendFailed);
    EXPECT_EQ(sink.Messages().size(), 1);
  }
  log.Flush();
  // The logger is a local variable, so the global pointer is cleared before the assertions below,
  // which may leave the test early.
  SetApplicationLog(nullptr);
  QFile f(journal);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString texte = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(texte.contains(U("Échec de l'envoi du mail"))) << "the refusal is logged";
  // The right password was used as well, in the second send of each pass, so both passwords are
  // searched for in both forms.
  for (const QString& secret : {faux, QString::fromLatin1(faux.toUtf8().toBase64()), SmtpSink::MotDePasse,
                                QString::fromLatin1(SmtpSink::MotDePasse.toUtf8().toBase64())})
    EXPECT_FALSE(texte.contains(secret)) << texte.toStdString();
}

TEST_F(SendMailTest, UnreadableFileOrRefusedRecipientSendsNothing) {
  SKIP_SANS_SERVEUR_SMTP();
  SmtpSink sink(SmtpSink::Mode::Plain);
  rangeeVers(sink, 0, 0);
  TSendMail m;
  // The first file can be read and the second does not exist. The whole send has to stop instead
  // of leaving with one attachment.
  message(m, {deuxFichiers()[0], tmp.filePath(QStringLiteral("absent.pdf"))});
  EXPECT_EQ(MessageErreur([&] { m.Envoyer(); }), U("Erreur lors de l'ajout du fichier joint"));
  EXPECT_TRUE(m.SendFailed);
  message(m, {});
  // Both addresses are well formed, so they pass the module's own check and the refusal comes from
  // the server.
  m.AdressTo = {U("parent1@familles.example"), U("inconnu@refuse.example")};
  const QString erreur = MessageErreur([&] { m.Envoyer(); });
  EXPECT_TRUE(erreur.contains(U("destinataire refusé par le serveur"))) << erreur.toStdString();
  // SMTP's answer for an unknown mailbox: reply code 550 with the enhanced status 5.1.1.
  EXPECT_TRUE(erreur.contains(U("550 5.1.1"))) << erreur.toStdString();
  // The refusal, not the goodbye of the QUIT that follows it.
  EXPECT_FALSE(erreur.contains(U("221"))) << erreur.toStdString();
  EXPECT_TRUE(m.SendFailed);
  // Covers both attempts. Parent1 gets nothing either: a recipient refused by the server fails the
  // whole message, unlike an address the module itself rejects.
  EXPECT_TRUE(sink.Messages().isEmpty());
}

// Needs neither server nor database, hence a plain TEST. The first three cases are accepted (bare,
// with a display name, with spaces around it); the others each break one rule, such as a line
// break, a space inside, two @ signs or an empty part of the domain.
TEST(AdresseMail, ControlCharactersAndWhatIsNoAddressAreRefused) {
  const struct {
    const char* texte;
    bool valide;
  } cas[] = {{"parent1@familles.example", true},
             {"Parent Un <parent1@familles.example>", true},
             {"  prenom.nom+ecole@sous.domaine.fr ", true},
             {"x@y.fr\r\nRCPT TO:<pirate@ailleurs.example>", false},
             {"Parent\r\nBcc: pirate@ailleurs.example <parent1@familles.example>", false},
             {"x@y.fr\n", false},
             {"marc dupont@example.fr", false},
             {"sans-arobase.example", false},
             {"@example.fr", false},
             {"nom@", false},
             {"a@b@c.fr", false},
             {"a@b.fr;c@d.fr", false},
             {"a@.fr", false},
             {"a@b..fr", false}};
  for (const auto& c : cas) EXPECT_EQ(AdresseMailValide(U(c.texte)), c.valide) << c.texte;
  // CR and LF each become one question mark, so two appear, and the text shown stays on one line.
  EXPECT_EQ(AdresseMailVisible(U("x@y.fr\r\nRCPT")), U("x@y.fr??RCPT"));
}

TEST_F(SendMailTest, AnAddressThatIsNoneIsRefusedAndTheOthersAreSent) {
  SKIP_SANS_SERVEUR_SMTP();
  SmtpSink sink(SmtpSink::Mode::Plain);
  rangeeVers(sink, 0, 0);
  TSendMail m;
  message(m, {});
  // Two good addresses surround two bad ones, one with a line break and one with a space, so the
  // filter must go on after a refusal.
  m.AdressTo = {U("parent1@familles.example"), U("x@y.fr\r\nRCPT TO:<pirate@ailleurs.example>"),
                U("marc dupont@example.fr"), U("parent2@familles.example")};
  const QString erreur = MessageErreur([&] { m.Envoyer(); });
  // Two refusals call for the plural wording, and they are listed in the order given, with the
  // control characters made visible.
  EXPECT_EQ(erreur, U("Adresses mail invalides : x@y.fr??RCPT TO:<pirate@ailleurs.example>, marc dupont@example.fr"));
  EXPECT_TRUE(m.SendFailed);
  const QList<QJsonObject> recus = sink.Messages();
  // The call raised, yet one message went out, addressed to the two good recipients.
  ASSERT_EQ(recus.size(), 1);
  EXPECT_EQ(recus[0]["rcpt_tos"].toArray().toVariantList(),
            (QVariantList{U("parent1@familles.example"), U("parent2@familles.example")}));
  EXPECT_FALSE(recus[0]["to"].toString().contains(U("pirate"))) << recus[0]["to"].toString().toStdString();
  EXPECT_FALSE(recus[0]["to"].toString().contains(U("dupont"))) << recus[0]["to"].toString().toStdString();
  // One address, and none good: nothing reaches the server.
  m.AdressTo = {U("x@y.fr\r\nRCPT TO:<pirate@ailleurs.example>")};
  // A single refusal gives the singular wording.
  EXPECT_EQ(MessageErreur([&] { m.Envoyer(); }), U("Adresse mail invalide : x@y.fr??RCPT TO:<pirate@ailleurs.example>"));
  // Still the message of the first send: with no valid address left, the transport is not called.
  EXPECT_EQ(sink.Messages().size(), 1);
  // The message itself never carries one.
  MessageMail mm{U("intendance@ecole.example"), {U("x@y.fr\r\nBcc: pirate@ailleurs.example")}, U("s"), {}, {}};
  // The message builder makes its own check, so a caller that does not go through the filter in
  // Envoyer cannot put a line break into a header either.
  EXPECT_THROW(ConstruireMessageMail(mm, false), Error);
}

// "Pas de cryptage" still uses STARTTLS when the server offers it: the
// password does not go in clear.
TEST_F(SendMailTest, WithoutEncryptionChosenStartTlsIsUsedWhenOffered) {
  SKIP_SANS_SERVEUR_SMTP();
  SmtpSink sink(SmtpSink::Mode::StartTls);
  // SSLType 0 against a server that offers STARTTLS: the settings ask for no encryption, yet the
  // login is expected to run over TLS.
  rangeeVers(sink, 0, 1, SmtpSink::Utilisateur, SmtpSink::MotDePasse);
  // Configure reads this setting at the first send. It names the server's own certificate as the
  // one to check against, so it has to be set before Envoyer.
  reglages[QStringLiteral("Mail/FichierCA")] = sink.FichierCertificat();
  TSendMail m;
  message(m, {});
  m.Envoyer();
  const QList<QJsonObject> recus = sink.Messages();
  ASSERT_EQ(recus.size(), 1);
  EXPECT_TRUE(recus[0]["tls"].toBool());
  EXPECT_EQ(recus[0]["auth_user"].toString(), SmtpSink::Utilisateur);
}

TEST_F(SendMailTest, LongPasswordIsStoredAndAccepted) {
  SKIP_SANS_SERVEUR_SMTP();
  const QString long200 = QString(U("pâss-")).repeated(40);
  // Five characters repeated 40 times. The accent takes two bytes in UTF-8, which makes 240 bytes
  // and 320 characters of base64, while the field's width of 255 counts characters.
  ASSERT_EQ(long200.size(), 200);
  SmtpSink sink(SmtpSink::Mode::StartTls, long200);
  // The row starts without an account; user and password are added below through CDS and
  // SaveConfig, so that the storing itself is under test.
  rangeeVers(sink, 2, 1);
  {
    TSendMail m;
    m.CDS().SetFieldValue(QStringLiteral("user"), SmtpSink::Utilisateur);
    m.CDS().SetFieldValue(QStringLiteral("pass"), long200);
    m.SaveConfig();
  }
  EXPECT_EQ(scalar("select \"pass\" from PARAM_MAIL where COMPUTER_NAME = ?", {GetNomOrdinateur()}).toString(), long200);
  // A second module, so that the password comes from the table and not from the memory of the one
  // that saved it.
  TSendMail m;
  EXPECT_EQ(m.Pass, long200);
  message(m, {});
  m.Envoyer();
  ASSERT_EQ(sink.Messages().size(), 1);
  EXPECT_EQ(sink.Messages()[0]["auth_user"].toString(), SmtpSink::Utilisateur);
}

TEST_F(SendMailTest, PortZeroGoesToPort25AndTheSenderFollowsTheRow) {
  // Replaces the transport for the length of the test, so no server is needed and the settings
  // handed over can be inspected.
  TransportMailEnregistreur transport;
  exec("insert into PARAM_MAIL (COMPUTER_NAME, \"host\", PORT, SSLTYPE, \"user\", \"pass\") values (?, 'smtp.ecole.example', 0, 0, 'u', 'p')",
       {GetNomOrdinateur()});
  TSendMail m;
  EXPECT_EQ(m.Port, 25);
  EXPECT_EQ(m.CDS().FieldByName("port").AsInteger(), 25) << "posted in the row";
  // ApplyConfig puts 25 into the row in memory only; the stored 0 stays until a changed row is
  // saved.
  EXPECT_EQ(scalar("select PORT from PARAM_MAIL").toInt(), 0) << "not stored";
  m.AdressTo = {U("a@x.fr")};
  m.Envoyer();
  ASSERT_EQ(transport.Journal.size(), 1);
  EXPECT_EQ(TSendMail::UrlServeur(transport.Journal[0].Reglages), U("smtp://smtp.ecole.example:25"));
  // The encryption is read from the row at each send.
  m.CDS().SetFieldValue(QStringLiteral("SSLType"), 1);
  // UseSecureSender reads the row directly, so the edit shows at once, without SaveConfig or
  // Configure.
  EXPECT_TRUE(m.UseSecureSender());
  m.Envoyer();
  // Configure did not run again: the scheme follows the row while host and port are still those of
  // the first send, which gives smtps with port 25.
  EXPECT_EQ(TSendMail::UrlServeur(transport.Journal[1].Reglages), U("smtps://smtp.ecole.example:25"));
  // A failure of the transport is raised, never taken for a success.
  transport.TexteEchec = U("Serveur injoignable");
  EXPECT_EQ(MessageErreur([&] { m.Envoyer(); }), U("Serveur injoignable"));
  EXPECT_TRUE(m.SendFailed);
}

// ---------------------------------------------------------------- settings

TEST_F(SendMailTest, SettingsComeFromTheOwnRowElseTheFirstComputerElseTheFile) {
  // Own row.
  exec("insert into PARAM_MAIL (COMPUTER_NAME, SUBJECT, MSG, \"host\", \"from\", \"user\", \"pass\", SENDRECEIVEOK, "
       "SENDASPIECEJOINTE, AUTHENTICATIONTYPE, PORT, SSLTYPE, ADRESSTO, PDF) values (?, 'Courrier', 'Ligne 1' || "
       "ascii_char(13) || ascii_char(10) || 'Ligne 2', 'smtp.a.fr', 'moi@a.fr', 'moi', 'secret', 1, 0, 1, 587, 2, "
       "'x@a.fr' || ascii_char(10) || 'y@a.fr', 0)",
       {GetNomOrdinateur()});
  {
    TSendMail m;
    EXPECT_TRUE(m.FromDatabase);
    EXPECT_EQ(m.Host, U("smtp.a.fr"));
    EXPECT_EQ(m.Port, 587);
    EXPECT_EQ(m.Subject, U("Courrier"));
    // Msg was stored with CRLF and the recipients below with a bare line feed; both have to split
    // into clean lines.
    EXPECT_EQ(m.Msg, (QStringList{U("Ligne 1"), U("Ligne 2")}));
    EXPECT_EQ(m.AdressTo, (QStringList{U("x@a.fr"), U("y@a.fr")}));
    EXPECT_EQ(m.From, U("moi@a.fr"));
    EXPECT_EQ(m.User, U("moi"));
    EXPECT_EQ(m.Pass, U("secret"));
    EXPECT_TRUE(m.SendReceiveOK);
    EXPECT_FALSE(m.SendAsPieceJointe);
    EXPECT_TRUE(m.UseSecureSender());
    // A stored 0 is kept; the default of 1 replaces only a null.
    EXPECT_EQ(m.CDS().FieldByName("pdf").AsInteger(), 0);
  }
  // Two other computers: the first by name is used, and stored under this
  // computer's name only when its settings are saved changed (read and saved
  // untouched, nothing is written).
  exec("delete from PARAM_MAIL");
  // POSTE-ZZ is inserted before POSTE-AA, so finding smtp.aa.fr shows that the name decides and
  // not the order of insertion.
  exec("insert into PARAM_MAIL (COMPUTER_NAME, \"host\", PORT) values ('POSTE-ZZ', 'smtp.zz.fr', 25)");
  exec("insert into PARAM_MAIL (COMPUTER_NAME, \"host\", PORT, \"user\") values ('POSTE-AA', 'smtp.aa.fr', 465, 'aa')");
  {
    TSendMail m;
    EXPECT_EQ(m.Host, U("smtp.aa.fr"));
    EXPECT_EQ(m.Port, 465);
    EXPECT_EQ(m.CDS().FieldByName("pdf").AsInteger(), 1) << "a null pdf reads as 1";
    EXPECT_EQ(lignesParamMail(), 2) << "read, not stored";
    m.SaveConfig();
    // The pdf set to 1 while loading belongs to the row as read, so it does not count as a change
    // here.
    EXPECT_EQ(lignesParamMail(), 2) << "saved untouched, not stored";
    m.CDS().SetFieldValue(QStringLiteral("user"), U("aa"));
    m.SaveConfig();
    EXPECT_EQ(lignesParamMail(), 2) << "a field set to what it holds is no change";
    m.CDS().SetFieldValue(QStringLiteral("subject"), U("Relevé"));
    // The first real change. The whole row is now written under this computer's name, including
    // the host and user taken from POSTE-AA.
    m.SaveConfig();
  }
  // Stored as used, with the change (a null pdf used as 1 is stored as 1).
  EXPECT_EQ(scalar("select \"host\" || '/' || \"user\" || '/' || coalesce(PDF, -1) from PARAM_MAIL where "
                   "COMPUTER_NAME = ?",
                   {GetNomOrdinateur()})
                .toString(),
            U("smtp.aa.fr/aa/1"));
  EXPECT_EQ(scalar("select SUBJECT from PARAM_MAIL where COMPUTER_NAME = ?", {GetNomOrdinateur()}).toString(),
            U("Relevé"));
  // None in the table and a MailConfig.xml: its row is used, and moves into
  // the table when saved changed (unknown fields skipped, the boolean read).
  exec("delete from PARAM_MAIL");
  {
    QFile f(TSendMail::CheminFichierConfig());
    // Makes sure the path lies in the temporary folder before anything is written, so that the
    // test cannot overwrite a real settings file.
    ASSERT_EQ(QFileInfo(f).absolutePath(), QDir(tmp.path()).absolutePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral(
                "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                "<FIELD attrname=\"computer_name\" fieldtype=\"string\" WIDTH=\"150\"/>"
                "<FIELD attrname=\"host\" fieldtype=\"string\" WIDTH=\"255\"/>"
                "<FIELD attrname=\"SendReceiveOK\" fieldtype=\"boolean\"/>"
                "<FIELD attrname=\"port\" fieldtype=\"i4\"/><FIELD attrname=\"ancien\" fieldtype=\"i4\"/>"
                "<FIELD attrname=\"subject\" fieldtype=\"string\" WIDTH=\"255\"/>"
                "</FIELDS><PARAMS/></METADATA><ROWDATA>"
                "<ROW computer_name=\"ANCIEN-POSTE\" host=\"smtp.fichier.fr\" SendReceiveOK=\"TRUE\" port=\"2525\" "
                "ancien=\"4\" subject=\"Écrit à la main &amp; gardé\"/></ROWDATA></DATAPACKET>")
                .toUtf8());
  }
  {
    TSendMail m;
    // True although the values come from the file: the table exists and answered, so SaveConfig
    // will write to it.
    EXPECT_TRUE(m.FromDatabase);
    EXPECT_EQ(m.Host, U("smtp.fichier.fr"));
    EXPECT_TRUE(m.SendReceiveOK);
    EXPECT_EQ(lignesParamMail(), 0) << "read, not stored";
    m.CDS().SetFieldValue(QStringLiteral("user"), U("intendance"));
    // Stores the file's row in the table under this computer's name; the query below would not
    // find it under the file's "ANCIEN-POSTE".
    m.SaveConfig();
  }
  // Shows each conversion in one text: port 2525 as a number, "TRUE" as 1 and "&amp;" as a plain
  // ampersand.
  EXPECT_EQ(scalar("select \"host\" || '/' || PORT || '/' || SENDRECEIVEOK || '/' || SUBJECT from PARAM_MAIL where "
                   "COMPUTER_NAME = ?",
                   {GetNomOrdinateur()})
                .toString(),
            U("smtp.fichier.fr/2525/1/Écrit à la main & gardé"));
  // None anywhere: "smtp...." and 25, in memory only.
  exec("delete from PARAM_MAIL");
  // The file has to go as well, since LoadConfig would use it before falling back on the default
  // host.
  QFile::remove(TSendMail::CheminFichierConfig());
  {
    TSendMail m;
    EXPECT_EQ(m.Host, U("smtp...."));
    EXPECT_EQ(m.Port, 25);
    EXPECT_EQ(m.CDS().FieldByName("computer_name").AsString(), GetNomOrdinateur());
  }
  EXPECT_EQ(lignesParamMail(), 0);
  EXPECT_FALSE(QFile::exists(TSendMail::CheminFichierConfig()));
}

TEST_F(SendMailTest, WithoutTheTableTheFileKeepsEveryField) {
  // Makes the query itself fail, which is another path than an empty table: FromDatabase stays
  // false and SaveConfig goes straight to the file.
  exec("drop table PARAM_MAIL");
  // 23 characters repeated nine times make 207, cut to 200.
  const QString long200 = QString(U("mot-de-passe-très-long-")).repeated(9).left(200);
  {
    TSendMail m;
    EXPECT_FALSE(m.FromDatabase);
    EXPECT_EQ(m.Host, U("smtp...."));
    TZylClientDataSet& cds = m.CDS();
    cds.Edit();
    // Quotes, an ampersand and angle brackets have to be escaped in an XML attribute and come back
    // unchanged.
    cds.FieldByName("subject").SetAsString(U("Objet \"cité\" & <balisé>"));
    cds.FieldByName("Msg").SetAsString(U("Première ligne\nSeconde ligne"));
    cds.FieldByName("host").SetAsString(U("smtp.fichier.fr"));
    cds.FieldByName("from").SetAsString(U("Cantine <cantine@ecole.example>"));
    // Exactly the width of the field, so a cut of even one character would show.
    cds.FieldByName("user").SetAsString(QString(150, QLatin1Char('u')));
    cds.FieldByName("pass").SetAsString(long200);
    cds.FieldByName("SendReceiveOK").SetAsInteger(1);
    cds.FieldByName("SendAsPieceJointe").SetAsInteger(0);
    cds.FieldByName("AuthenticationType").SetAsInteger(1);
    cds.FieldByName("port").SetAsInteger(465);
    cds.FieldByName("SSLType").SetAsInteger(1);
    cds.FieldByName("adressTo").SetAsString(U("a@x.fr\nb@x.fr"));
    // PARAM_MAIL has no column for "files", so the XML file is the one store that can bring this
    // value back.
    cds.FieldByName("files").SetAsString(U("/tmp/un fichier.pdf"));
    cds.FieldByName("pdf").SetAsInteger(0);
    // The edit opened above was never posted; SaveConfig does that before comparing and writing.
    m.SaveConfig();
    EXPECT_EQ(m.Host, U("smtp.fichier.fr")) << "the saved row is applied";
  }
  ASSERT_TRUE(QFile::exists(TSendMail::CheminFichierConfig()));
  // It holds the SMTP password: its owner's alone.
  EXPECT_EQ(QFile::permissions(TSendMail::CheminFichierConfig()) &
                ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // A new module, so every value below has been through the file.
  TSendMail m;
  EXPECT_FALSE(m.FromDatabase);
  const TZylClientDataSet& cds = m.CDS();
  EXPECT_EQ(cds.FieldByName("computer_name").AsString(), GetNomOrdinateur());
  EXPECT_EQ(cds.FieldByName("subject").AsString(), U("Objet \"cité\" & <balisé>"));
  EXPECT_EQ(cds.FieldByName("Msg").AsString(), U("Première ligne\nSeconde ligne"));
  EXPECT_EQ(cds.FieldByName("host").AsString(), U("smtp.fichier.fr"));
  EXPECT_EQ(cds.FieldByName("from").AsString(), U("Cantine <cantine@ecole.example>"));
  EXPECT_EQ(cds.FieldByName("user").AsString(), QString(150, QLatin1Char('u')));
  EXPECT_EQ(cds.FieldByName("pass").AsString(), long200);
  EXPECT_EQ(cds.FieldByName("SendReceiveOK").AsInteger(), 1);
  EXPECT_EQ(cds.FieldByName("SendAsPieceJointe").AsInteger(), 0);
  EXPECT_EQ(cds.FieldByName("AuthenticationType").AsInteger(), 1);
  EXPECT_EQ(cds.FieldByName("port").AsInteger(), 465);
  EXPECT_EQ(cds.FieldByName("SSLType").AsInteger(), 1);
  EXPECT_EQ(m.AdressTo, (QStringList{U("a@x.fr"), U("b@x.fr")}));
  EXPECT_EQ(m.Files, QStringList{U("/tmp/un fichier.pdf")});
  EXPECT_EQ(cds.FieldByName("pdf").AsInteger(), 0);
  // The file is the client dataset's data packet, SendReceiveOK a boolean.
  QFile f(TSendMail::CheminFichierConfig());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString xml = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(xml.contains(U("<DATAPACKET"))) << xml.toStdString();
  // SendReceiveOK is an integer in the dataset, so this also checks the exception made for it in
  // typeXml.
  EXPECT_TRUE(xml.contains(U("attrname=\"SendReceiveOK\" fieldtype=\"boolean\""))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(U("SendReceiveOK=\"TRUE\""))) << xml.toStdString();
}

TEST_F(SendMailTest, RefusedWriteToTheTableWritesTheFile) {
  exec("create exception PARAM_MAIL_REFUS 'refusé'");
  // The trigger refuses writes but lets reads through, so the module loads from the table and
  // meets the refusal only when saving.
  exec("create trigger PARAM_MAIL_REFUS for PARAM_MAIL before insert or update as begin exception PARAM_MAIL_REFUS; end");
  TSendMail m;
  ASSERT_TRUE(m.FromDatabase);
  m.CDS().SetFieldValue(QStringLiteral("host"), U("smtp.secours.fr"));
  // Does not raise: the refused write is logged and the row goes to the file.
  m.SaveConfig();
  EXPECT_EQ(lignesParamMail(), 0);
  TSendMail m2;  // the table still refuses, its row comes from the file
  // The table is still empty, so LoadConfig takes the row of the file.
  EXPECT_EQ(m2.Host, U("smtp.secours.fr"));
}

TEST_F(SendMailTest, AProfileWithoutTheSettingsRightUsesTheFirstComputersRowUnstored) {
  // The school's settings are another computer's; the letters are sent from
  // this one by a profile that may not write the settings (the program's
  // guard refuses its writes to PARAM_MAIL): the copied row is used as it
  // is, and nothing is written.
  exec("delete from PARAM_MAIL");
  exec("insert into PARAM_MAIL (COMPUTER_NAME, \"host\", PORT, \"from\") values ('POSTE-AA', 'smtp.aa.fr', 587, "
       "'secretariat@aa.fr')");
  Ecole::Droits::AjouterConsultation(*db);
  {
    LoginConsultation consultation(*db);
    // From here on the session's rights apply to writes, so a write to PARAM_MAIL while loading
    // would be refused.
    InstallerGardeEcriture(&GardeDroitsSession::Instance());
    // Takes the guard out however the block is left. Declared after the session, it is destroyed
    // before it, so the guard does not outlive the login it checks.
    struct Retrait {
      ~Retrait() { InstallerGardeEcriture(nullptr); }
    } retrait;
    TSendMail m;
    EXPECT_EQ(m.Host, U("smtp.aa.fr"));
    EXPECT_EQ(m.Port, 587);
    EXPECT_EQ(m.From, U("secretariat@aa.fr"));
  }
  EXPECT_EQ(lignesParamMail(), 1) << "nothing stored under this computer's name";
  // A profile that may: nothing stored either until it saves a change.
  {
    // The same load without the guard: with no refusal in the way, the row count below shows that
    // loading makes no write of its own.
    TSendMail m;
    EXPECT_EQ(m.Host, U("smtp.aa.fr"));
  }
  EXPECT_EQ(lignesParamMail(), 1);
}

TEST_F(SendMailTest, OlderTableIsWidenedWithItsRows) {
  exec("drop table PARAM_MAIL");
  // The earlier layout, with 30 characters for the user and 20 for the password instead of 150 and
  // 255.
  exec("create table PARAM_MAIL (COMPUTER_NAME varchar(150), SUBJECT varchar(255), MSG blob sub_type text, "
       "\"host\" varchar(255), \"from\" varchar(100), \"user\" varchar(30), \"pass\" varchar(20), SENDRECEIVEOK integer, "
       "SENDASPIECEJOINTE integer, AUTHENTICATIONTYPE integer, PORT integer, SSLTYPE integer, ADRESSTO blob sub_type "
       "text, PDF integer)");
  exec("insert into PARAM_MAIL (COMPUTER_NAME, \"host\", \"user\", \"pass\") values ('ANCIEN', 'smtp.old.fr', 'court', 'mdp')");
  // 31 characters do not fit in 30. The failure proves the table is still narrow, so the later
  // success can be credited to the script.
  EXPECT_ANY_THROW(exec("update PARAM_MAIL set \"user\" = ?", {QString(31, QLatin1Char('u'))}));
  QFile script(QStringLiteral(":/schema/47_param_mail.sql"));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  Schema::applyScript(*db, QString::fromUtf8(script.readAll()), QStringLiteral("47_param_mail.sql"));
  // Fills both columns to the widths that ChampsMail gives the same fields, so the dataset and the
  // table agree on their limits.
  exec("update PARAM_MAIL set \"user\" = ?, \"pass\" = ?", {QString(150, QLatin1Char('u')), QString(255, QLatin1Char('p'))});
  // The host inserted before the script is still there, so the table was widened with its row and
  // not created anew.
  EXPECT_EQ(scalar("select \"host\" || '/' || char_length(\"user\") || '/' || char_length(\"pass\") from PARAM_MAIL")
                .toString(),
            U("smtp.old.fr/150/255"));
  // A new database has the wide table.
  EXPECT_EQ(scalar("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = "
                   "rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = 'PARAM_MAIL' and rf.RDB$FIELD_NAME = 'pass'")
                .toInt(),
            255);
}

// The limit of 79 in the loop below is 78 characters plus the carriage return that splitting at
// "\n" leaves at the end of a line.
TEST_F(SendMailTest, MessageCarriesTheHeadersAndFoldsALongSubject) {
  // The empty entry between the two recipients must leave no trace in the To header. The subject,
  // 22 characters taken four times, makes 88 and cannot fit on one line.
  MessageMail m{U("\"Lycée Jean Moulin\" <intendance@ecole.example>"), {U("a@x.fr"), U(""), U("b@x.fr")},
                Sujet.repeated(4), {U("Un"), U("Deux")}, {}};
  // A fixed date and an offset of 3600 seconds make the Date header predictable, with +0100 at its
  // end.
  const QByteArray s = ConstruireMessageMail(m, true, QDateTime(QDate(2025, 1, 14), QTime(9, 5, 0), QTimeZone(3600)));
  EXPECT_TRUE(s.contains("Date: Tue, 14 Jan 2025 09:05:00 +0100\r\n")) << s.constData();
  EXPECT_TRUE(s.contains("Message-ID: <")) << s.constData();
  // The domain of the Message-ID is taken from the sender's address.
  EXPECT_TRUE(s.contains("@ecole.example>\r\n")) << s.constData();
  EXPECT_TRUE(s.contains("Disposition-Notification-To: <intendance@ecole.example>\r\n"));
  // The list is folded after the comma; the space that begins the next line marks it as a
  // continuation of the same header.
  EXPECT_TRUE(s.contains("To: a@x.fr,\r\n b@x.fr\r\n")) << s.constData();
  // Every header line stays within the 78 characters of RFC 5322.
  for (const QByteArray& ligne : s.left(s.indexOf("\r\n\r\n")).split('\n')) EXPECT_LE(ligne.size(), 79) << ligne.constData();
  // The address alone is wanted, without display name, angle brackets or surrounding spaces.
  EXPECT_EQ(AdresseMail(U("Nom Prénom <a@b.fr>")), U("a@b.fr"));
  EXPECT_EQ(AdresseMail(U(" a@b.fr ")), U("a@b.fr"));
}
