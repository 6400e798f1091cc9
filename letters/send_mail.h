#pragma once
// TSendMail: the mail module of the letters subsystem, as the portal-login
// window uses it. It stands in until the letters subsystem is built: it
// sends nothing. Every message given to Envoyer is recorded in a journal
// (read by the tests and by nothing else); then, unless a test lets it
// succeed or fail with a given text, Envoyer raises TexteNonDisponible(),
// so that no window says a mail went out when none did.
//   TSendMail mail;
//   mail.Destinataires << adresse;
//   mail.Corps = lignes;  mail.Expediteur = etab;  mail.Sujet = sujet;
//   mail.PiecesJointes << chemin;   // files sent with the message
//   mail.Envoyer();       // raises with the error text on failure
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TSendMail : public QObject {
public:
  explicit TSendMail(QObject* owner = nullptr);

  QStringList Destinataires;
  QStringList Corps;
  QString Expediteur;
  QString Sujet;
  // Paths of the files attached to the message.
  QStringList PiecesJointes;

  // Records the message, then raises (see above) or returns.
  void Envoyer();

  struct Message {
    QString Expediteur;
    QStringList Destinataires;
    QString Sujet;
    QStringList Corps;
    QStringList PiecesJointes;
  };
  // What Envoyer was given since the run (or the test case) started.
  static const QList<Message>& Journal();
  static QString TexteNonDisponible();

  // For the tests: the outcome of the following calls.
  enum class Issue { NonDisponible, Reussite, Echec };
  static void SimulerIssue(Issue issue, const QString& texteEchec = QString());
};
