/*
 * Builds a MIME mail as bytes and sends it over SMTP with libcurl. Envoyer checks the recipients
 * and the host, has ConstruireMessageMail produce the message, then hands it to libcurl through
 * the Lecture cursor that lire consumes. While the transfer runs, trace keeps the last refusal
 * from the server, and raison turns the libcurl code into a French sentence, so that a failed
 * transfer ends in one Error carrying both. AdresseMail is the shared parser: validation, headers
 * and the SMTP envelope all rely on it to reduce a "Name <address>" text to its address.
 */
#include "letters/smtp_curl.h"
#include "platform/base/errors.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

const QByteArray CRLF("\r\n");

// Control characters other than tab count as non-ASCII, and so does 127. A subject holding a line
// break is therefore base64-encoded by motsEncodes and cannot start a new header line.
bool ascii(const QString& s) {
  for (QChar c : s)
    if (c.unicode() > 126 || (c.unicode() < 32 && c != QLatin1Char('\t'))) return false;
  return true;
}

// An RFC 2047 header text: as it is when plain ASCII, else UTF-8 encoded
// words of at most 39 bytes each (whole characters), folded, so that a line
// stays within 78 characters.
QByteArray motsEncodes(const QString& texte) {
  if (ascii(texte)) return texte.toLatin1();
  QByteArray sortie;
  QByteArray morceau;
  // Closes the current encoded word. Words after the first go on a continuation line that starts
  // with a space, and mail readers drop that white space between adjacent encoded words.
  auto vider = [&] {
    if (morceau.isEmpty()) return;
    if (!sortie.isEmpty()) sortie += CRLF + ' ';
    sortie += "=?UTF-8?B?" + morceau.toBase64() + "?=";
    morceau.clear();
  };
  for (int i = 0; i < texte.size(); ++i) {
    QString c(texte[i]);
    // A surrogate pair is taken as one character, because each half converted alone would not give
    // valid UTF-8.
    if (texte[i].isHighSurrogate() && i + 1 < texte.size()) c += texte[++i];
    const QByteArray octets = c.toUtf8();
    // Tested before appending, so a character is never split between two words. With twenty "é" (2
    // bytes each), 19 fill 38 bytes, the twentieth would make 40, so it opens a second word.
    if (morceau.size() + octets.size() > 39) vider();
    morceau += octets;
  }
  vider();
  return sortie;
}

// Cuts the base64 text into lines of 76 characters, each standing for 57 bytes, and ends every
// line with CRLF, the last one included. Empty input gives no line at all.
QByteArray base64Lignes(const QByteArray& donnees) {
  const QByteArray b = donnees.toBase64();
  QByteArray sortie;
  for (qsizetype i = 0; i < b.size(); i += 76) sortie += b.mid(i, 76) + CRLF;
  return sortie;
}

// Writes the display name, if there is one, in front of the bare address. An ASCII name is put in
// quotes, with inner double quotes turned into apostrophes so they cannot close the quoted text
// early; another name goes through motsEncodes, whose output must stay unquoted to be decoded.
QByteArray enTeteAdresse(const QString& texte) {
  const QString adresse = AdresseMail(texte);
  const int lt = texte.indexOf(QLatin1Char('<'));
  QString nom = lt > 0 ? texte.left(lt).trimmed() : QString();
  // The size test keeps a lone quote mark, which both starts and ends the text, from being taken
  // for a pair.
  if (nom.size() >= 2 && nom.startsWith(QLatin1Char('"')) && nom.endsWith(QLatin1Char('"'))) nom = nom.mid(1, nom.size() - 2);
  if (nom.isEmpty()) return adresse.toUtf8();
  if (ascii(nom)) return '"' + nom.toLatin1().replace('"', "'") + "\" <" + adresse.toUtf8() + '>';
  return motsEncodes(nom) + " <" + adresse.toUtf8() + '>';
}

// Blank lines are skipped, so the result can be empty even when the input list is not.
QStringList destinataires(const QStringList& lignes) {
  QStringList d;
  for (const QString& l : lignes)
    if (!l.trimmed().isEmpty()) d << AdresseMail(l);
  return d;
}

// The file name of a part, RFC 2231 when it is not plain ASCII.
QByteArray nomFichier(const QString& attribut, const QString& nom) {
  if (ascii(nom) && !nom.contains(QLatin1Char('"'))) return attribut.toLatin1() + "=\"" + nom.toLatin1() + '"';
  // For example "été.pdf" becomes filename*=UTF-8''%C3%A9t%C3%A9.pdf. A quote mark in the name
  // also leads here, since it would end the quoted form.
  return attribut.toLatin1() + "*=UTF-8''" + QUrl::toPercentEncoding(nom);
}

// The message being uploaded and how far libcurl has read it; position only moves forward, in
// lire.
struct Lecture {
  QByteArray donnees;
  qsizetype position = 0;
};

// Read callback for libcurl: copies at most taille * nombre bytes and advances the cursor, so the
// next call continues from there. Returning 0 tells libcurl that the message is complete.
size_t lire(char* tampon, size_t taille, size_t nombre, void* userdata) {
  auto* l = static_cast<Lecture*>(userdata);
  const qsizetype n = std::min<qsizetype>(qsizetype(taille * nombre), l->donnees.size() - l->position);
  if (n <= 0) return 0;
  memcpy(tampon, l->donnees.constData() + l->position, size_t(n));
  l->position += n;
  return size_t(n);
}

// The server's last refusal (a 4xx or 5xx reply): what it said when it
// refused, not the "221 Bye" of the QUIT that follows.
int trace(CURL*, curl_infotype type, char* donnees, size_t taille, void* userdata) {
  // The other kinds of trace data, including what the client sends, are ignored. libcurl requires
  // this callback to return 0.
  if (type != CURLINFO_HEADER_IN) return 0;
  for (const QString& l : QString::fromUtf8(donnees, qsizetype(taille)).split(QLatin1Char('\n'))) {
    const QString ligne = l.trimmed();
    if (ligne.size() >= 3 && (ligne[0] == QLatin1Char('4') || ligne[0] == QLatin1Char('5')) && ligne[1].isDigit() &&
        ligne[2].isDigit())
      *static_cast<QString*>(userdata) = ligne;
  }
  return 0;
}

// The reason in French; libcurl's own words follow it as the detail.
QString raison(CURLcode code, const QString& detail) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("serveur SMTP introuvable");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("connexion au serveur SMTP impossible");
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("le serveur SMTP ne répond pas dans le délai");
    case CURLE_LOGIN_DENIED: return QStringLiteral("identifiant ou mot de passe refusé par le serveur");
    case CURLE_USE_SSL_FAILED: return QStringLiteral("le serveur ne propose pas le cryptage TLS (STARTTLS)");
    case CURLE_SSL_CONNECT_ERROR: return QStringLiteral("échec de la connexion cryptée");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return QStringLiteral("certificat du serveur refusé");
    // A send error covers several cases, so the wording of the libcurl detail is used to recognise
    // a refused recipient.
    case CURLE_SEND_ERROR:
      if (detail.contains(QLatin1String("RCPT"))) return QStringLiteral("destinataire refusé par le serveur");
      return QStringLiteral("envoi interrompu");
    case CURLE_RECV_ERROR: return QStringLiteral("réponse du serveur interrompue");
    case CURLE_AUTH_ERROR: return QStringLiteral("authentification impossible avec ce serveur");
    default: return QStringLiteral("refusé par le serveur SMTP");
  }
}

struct LiberationCurl {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberationListe {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

bool AdresseMailValide(const QString& texte) {
  for (QChar c : texte)
    if (c.unicode() < 32 || c.unicode() == 127) return false;
  const QString a = AdresseMail(texte);
  const qsizetype arobase = a.indexOf(QLatin1Char('@'));
  if (arobase <= 0 || arobase != a.lastIndexOf(QLatin1Char('@')) || arobase == a.size() - 1) return false;
  for (QChar c : a)
    if (c.isSpace() || QStringLiteral("<>,;:\"()[]\\").contains(c)) return false;
  const QString domaine = a.mid(arobase + 1);
  return !domaine.startsWith(QLatin1Char('.')) && !domaine.endsWith(QLatin1Char('.')) &&
         !domaine.contains(QStringLiteral(".."));
}

// Replaces control characters with '?' so that a refused address can be shown in an error text.
// ConstruireMessageMail also uses it as a test: a changed text contained such a character.
QString AdresseMailVisible(const QString& texte) {
  QString v = texte;
  for (QChar& c : v)
    if (c.unicode() < 32 || c.unicode() == 127) c = QLatin1Char('?');
  return v;
}

QString AdresseMail(const QString& from) {
  const int lt = from.indexOf(QLatin1Char('<'));
  const int gt = from.lastIndexOf(QLatin1Char('>'));
  if (lt >= 0 && gt > lt) return from.mid(lt + 1, gt - lt - 1).trimmed();
  return from.trimmed();
}

QByteArray ConstruireMessageMail(const MessageMail& m, bool accuseLecture, const QDateTime& date) {
  struct Piece {
    QString nom;
    QByteArray octets;
  };
  // Attachments are read fully into memory before the message is started, so an unreadable file
  // throws with nothing built.
  QList<Piece> pieces;
  for (const QString& chemin : m.Files) {
    QFile f(chemin);
    if (chemin.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly))
      throw Error(QStringLiteral("Erreur lors de l'ajout du fichier joint"));
    pieces << Piece{QFileInfo(chemin).fileName(), f.readAll()};
  }
  for (const QString& d : m.AdressTo)
    if (!d.trimmed().isEmpty() && !AdresseMailValide(d))
      throw Error(QStringLiteral("Adresse mail invalide : ") + AdresseMailVisible(d));
  if (AdresseMailVisible(m.From) != m.From)
    throw Error(QStringLiteral("Adresse mail de l'expéditeur invalide : ") + AdresseMailVisible(m.From));
  // The part after '@' ends the Message-ID; a sender without '@' gets a fixed domain so that the
  // identifier keeps its two halves.
  const QString expediteur = AdresseMail(m.From);
  const QString domaine = expediteur.contains(QLatin1Char('@')) ? expediteur.section(QLatin1Char('@'), -1)
                                                                 : QStringLiteral("varnoke.local");
  QByteArray s;
  s += "From: " + enTeteAdresse(m.From) + CRLF;
  QByteArray a;
  // Each further recipient goes on its own folded line, the leading space marking it as a
  // continuation of the To header.
  for (const QString& d : destinataires(m.AdressTo)) a += (a.isEmpty() ? "" : ",\r\n ") + d.toUtf8();
  s += "To: " + a + CRLF;
  s += "Subject: " + motsEncodes(m.Subject) + CRLF;
  // The C locale gives the English day and month names that mail dates require, whatever the
  // user's language.
  s += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1();
  // Offset in minutes, with the sign written apart from the digits: UTC-3:30 gives -210, then
  // "-0330".
  const int decalage = date.offsetFromUtc() / 60;
  s += QString::asprintf("%c%02d%02d", decalage < 0 ? '-' : '+', std::abs(decalage) / 60, std::abs(decalage) % 60)
           .toLatin1() +
       CRLF;
  s += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' + domaine.toUtf8() + '>' + CRLF;
  if (accuseLecture && !expediteur.isEmpty()) s += "Disposition-Notification-To: <" + expediteur.toUtf8() + '>' + CRLF;
  s += "MIME-Version: 1.0" + CRLF;
  // The body is sent as base64, so accents, long lines and lines starting with a dot need no
  // special handling.
  const QByteArray corps = m.Msg.join(QStringLiteral("\r\n")).toUtf8();
  const QByteArray enTeteTexte = "Content-Type: text/plain; charset=UTF-8" + CRLF + "Content-Transfer-Encoding: base64" + CRLF;
  if (pieces.isEmpty()) {
    s += enTeteTexte + CRLF + base64Lignes(corps);
    return s;
  }
  // The boundary contains '_', a character absent from standard base64, so it cannot occur inside
  // an encoded part.
  const QByteArray limite = "=_varnoke_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
  s += "Content-Type: multipart/mixed; boundary=\"" + limite + '"' + CRLF + CRLF;
  s += "--" + limite + CRLF + enTeteTexte + CRLF + base64Lignes(corps);
  for (const Piece& p : pieces) {
    s += "--" + limite + CRLF;
    s += "Content-Type: application/octet-stream; " + nomFichier(QStringLiteral("name"), p.nom) + CRLF;
    s += "Content-Disposition: attachment; " + nomFichier(QStringLiteral("filename"), p.nom) + CRLF;
    s += "Content-Transfer-Encoding: base64" + CRLF + CRLF;
    s += base64Lignes(p.octets);
  }
  // The two trailing dashes mark the end of the last part.
  s += "--" + limite + "--" + CRLF;
  return s;
}

void TransportMailCurl::Envoyer(const ReglagesEnvoiMail& r, const MessageMail& m) {
  static std::once_flag init;
  // The global initialisation of libcurl must happen once, before the first handle is created,
  // even if several threads send at the same time.
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  const QStringList vers = destinataires(m.AdressTo);
  if (vers.isEmpty()) throw Error(QStringLiteral("Aucun destinataire pour le mail"));
  // ConstruireMessageMail makes the same check, but here it fails before attachments are read.
  for (const QString& d : m.AdressTo)
    if (!d.trimmed().isEmpty() && !AdresseMailValide(d))
      throw Error(QStringLiteral("Adresse mail invalide : ") + AdresseMailVisible(d));
  if (r.Host.trimmed().isEmpty()) throw Error(QStringLiteral("Le serveur SMTP n'est pas renseigné"));
  Lecture lecture{ConstruireMessageMail(m, r.SSLType == 0 && r.SendReceiveOK)};

  std::unique_ptr<CURL, LiberationCurl> curl(curl_easy_init());
  if (!curl) throw Error(QStringLiteral("Échec de l'envoi du mail : libcurl indisponible"));
  CURL* c = curl.get();
  const QByteArray url = TSendMail::UrlServeur(r).toUtf8();
  curl_easy_setopt(c, CURLOPT_URL, url.constData());
  // Keeps libcurl from using signals for its timeouts, which matters in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // 30 seconds to connect, 300 for the whole transfer, attachments included.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 300L);
  // Without encryption chosen, STARTTLS is still used when the server
  // offers it: the password never goes in clear to a server that can do better.
  curl_easy_setopt(c, CURLOPT_USE_SSL, long(r.SSLType == 2 ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  const QByteArray ca = r.FichierCA.toLocal8Bit();
  // With no file given, libcurl keeps its default certificate authorities.
  if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
  // With SSLType 0 the AuthenticationType setting decides; with the other values, a non-empty user
  // name is enough.
  const bool authentifier = r.SSLType == 0 ? r.AuthenticationType == 1 : !r.User.isEmpty();
  const QByteArray user = r.User.toUtf8(), pass = r.Pass.toUtf8();
  if (authentifier) {
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, pass.constData());
    if (r.SSLType == 0) curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
  }
  const QByteArray de = ('<' + AdresseMail(m.From) + '>').toUtf8();
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
  std::unique_ptr<curl_slist, LiberationListe> rcpt;
  for (const QString& v : vers) {
    const QByteArray b = ('<' + v + '>').toUtf8();
    // Ownership is released before appending, since the call returns the head of the same list and
    // reset would otherwise free it. libcurl does not copy this list, so rcpt must live until the
    // transfer ends.
    rcpt.reset(curl_slist_append(rcpt.release(), b.constData()));
  }
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  curl_easy_setopt(c, CURLOPT_READFUNCTION, &lire);
  curl_easy_setopt(c, CURLOPT_READDATA, &lecture);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  // Only the server's replies are kept: what the client sends (AUTH) never is.
  QString derniereReponse;
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &trace);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &derniereReponse);
  // libcurl calls the debug function only in verbose mode.
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  char erreur[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erreur);

  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) return;
  // The buffer starts zeroed, so an empty first character means libcurl wrote no detail and the
  // generic text for the code is used.
  const QString detail = QString::fromUtf8(erreur[0] ? erreur : curl_easy_strerror(code));
  QString texte = QStringLiteral("Échec de l'envoi du mail par ") + QString::fromUtf8(url) + QStringLiteral(" : ") +
                  raison(code, detail);
  if (!derniereReponse.isEmpty()) texte += QStringLiteral(" (réponse du serveur : ") + derniereReponse + QLatin1Char(')');
  texte += QStringLiteral(" [") + detail + QLatin1Char(']');
  throw Error(texte);
}
