#pragma once
// TSendMail: the one module through which the program sends e-mail. It holds
// this computer's SMTP settings (the row of PARAM_MAIL named after the
// computer, else the file "MailConfig.xml" of the install folder) and a
// working message preset from them; callers change the message and send it.
//   TSendMail mail;                  // reads the settings of this computer
//   mail.AdressTo = {adresse};       // the defaults are kept unless replaced
//   mail.Msg = lignes;  mail.Subject = sujet;  mail.Files << chemin;
//   mail.Envoyer();                  // returns only when the server accepted it
//
// The settings row (CDS) has the fields computer_name, subject, Msg, host,
// from, user, pass, SendReceiveOK, SendAsPieceJointe, AuthenticationType,
// port, SSLType, adressTo, files and pdf (files is a working field, not a
// column). The message leaves through a transport (TransportMail): libcurl
// by default, a recording one in the tests.
//
// Passwords: `Pass` is read from the settings where sending needs it and
// never written to a log, a list or an error text.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class TZylClientDataSet;

// What a transport is given to send.
struct ReglagesEnvoiMail {
  QString Host;
  int Port = 25;
  // 0 no encryption, 1 TLS from the first byte, 2 STARTTLS required.
  int SSLType = 0;
  // SSLType 0 only: 1 authenticates with the LOGIN mechanism.
  int AuthenticationType = 0;
  QString User;
  QString Pass;
  // SSLType 0 only: "Disposition-Notification-To" at the sender's address.
  bool SendReceiveOK = false;
  // The certificates the server's is checked against; empty: the system's.
  QString FichierCA;
};

struct MessageMail {
  QString From;
  QStringList AdressTo;
  QString Subject;
  QStringList Msg;
  QStringList Files;
};

class TransportMail {
public:
  virtual ~TransportMail() = default;
  // Returns once the server accepted the message; raises Error otherwise.
  virtual void Envoyer(const ReglagesEnvoiMail& reglages, const MessageMail& message) = 0;
};

// The transport the modules use; nullptr puts back the libcurl one. The
// caller keeps ownership of what it installs.
void InstallerTransportMail(TransportMail* transport);
TransportMail& TransportMailCourant();

class TSendMail : public QObject {
public:
  explicit TSendMail(QObject* owner = nullptr);
  ~TSendMail() override;

  // The working members (see ApplyConfig).
  QString Host;
  int Port = 25;
  QStringList AdressTo;
  QString From;
  QString Subject;
  QStringList Msg;
  QStringList Files;
  bool SendAsPieceJointe = false;
  bool SendReceiveOK = false;
  QString User;
  QString Pass;
  bool Configured = false;
  // The row was read from PARAM_MAIL (else from "MailConfig.xml").
  bool FromDatabase = false;
  bool SendFailed = false;

  // The settings row of this computer (one row; the dialog edits it).
  TZylClientDataSet& CDS() const { return *cds_; }

  // Reads the settings row of this computer, then ApplyConfig.
  void LoadConfig();
  // The row into the working members; port 0 becomes 25 in the row (not
  // stored). Errors leave the members already copied.
  void ApplyConfig();
  // Stores the row (PARAM_MAIL, else the file; a refused write writes the
  // file) when a field holds another value than read, then ApplyConfig.
  void SaveConfig();
  // SSLType 1 or 2 of the row.
  bool UseSecureSender() const;
  // Takes the settings the next send uses from the working members.
  void Configure();
  // Sends the working message; raises Error with the reason when it fails
  // (SendFailed then true). The module stays usable.
  void Envoyer();

  // The settings a send uses (the transport's view), and the URL libcurl is
  // given for them ("smtp://host:25", "smtps://…").
  const ReglagesEnvoiMail& Reglages() const { return reglages_; }
  static QString UrlServeur(const ReglagesEnvoiMail& reglages);

  // "MailConfig.xml" in the user's install folder.
  static QString CheminFichierConfig();
  // The host of a row nobody filled in.
  static QString HoteParDefaut() { return QStringLiteral("smtp...."); }

  // The file format of the row: the client dataset's XML data packet.
  // Reading skips unknown fields and yields no row for a missing or
  // damaged file.
  static void EcrireFichierConfig(TZylClientDataSet& ds, const QString& chemin);
  static bool LireFichierConfig(TZylClientDataSet& ds, const QString& chemin);

protected:
  // The settings row's fields on an empty in-memory dataset.
  static void PreparerChamps(TZylClientDataSet& ds);
  // The first row of `source` copied (same names, computer_name excepted)
  // into a new row of CDS named after this computer.
  void copierLigne(class DataSet& source);
  // The row written to PARAM_MAIL under its computer name (bound values).
  void ecrireBase();

private:
  std::unique_ptr<TZylClientDataSet> cds_;
  ReglagesEnvoiMail reglages_;
};

// Test support: the recording transport. While it lives it replaces the
// installed transport; each message is kept with its settings, then the send
// succeeds, or fails with the text the test gave.
class TransportMailEnregistreur : public TransportMail {
public:
  TransportMailEnregistreur();
  ~TransportMailEnregistreur() override;
  struct Envoi {
    ReglagesEnvoiMail Reglages;
    MessageMail Message;
  };
  QList<Envoi> Journal;
  // Empty: success; else each following send raises this text.
  QString TexteEchec;
  void Envoyer(const ReglagesEnvoiMail& reglages, const MessageMail& message) override;

private:
  TransportMail* precedent_;
};
