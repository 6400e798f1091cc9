#pragma once
// The SMTP sender over libcurl, and the message it sends (RFC 5322 with
// MIME: a UTF-8 text body and one base64 part per attached file).
#include "letters/send_mail.h"
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>

// The address of "Nom <adresse>" (the whole text, trimmed, otherwise).
QString AdresseMail(const QString& from);
// A recipient or a sender the message may carry: no control character in
// the whole text (a CR LF would add a command or a header), and an address
// of the form local@domain without blanks nor separators.
bool AdresseMailValide(const QString& texte);
// The text for a message or a log: its control characters shown as "?".
QString AdresseMailVisible(const QString& texte);

// The message as it goes on the wire, lines ended by CR LF. Raises "Erreur
// lors de l'ajout du fichier joint" when a file cannot be read.
QByteArray ConstruireMessageMail(const MessageMail& message, bool accuseLecture,
                                 const QDateTime& date = QDateTime::currentDateTime());

class TransportMailCurl : public TransportMail {
public:
  // SSLType 0: "smtp://", no TLS, AUTH LOGIN when AuthenticationType is 1,
  // the read receipt when asked. 1: "smtps://"; 2: "smtp://" with STARTTLS
  // required; both authenticate when a user is given. The server's
  // certificate is always checked. 30 s to connect, 5 min in all.
  void Envoyer(const ReglagesEnvoiMail& reglages, const MessageMail& message) override;
};
