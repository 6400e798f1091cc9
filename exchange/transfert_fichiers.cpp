/*
 * Sends, lists, downloads and deletes files on an FTP or SFTP server through libcurl. Each
 * operation builds a Session with the common options, adds its own through get(), then calls
 * executer, which runs the transfer and turns a failure into ErreurTransfert. The callbacks work
 * on raw pointers to the operation's locals and the Session's members, so these must stay alive
 * until executer returns. Callers get the implementation from TransfertParDefaut, which another
 * one can replace.
 */
#include "exchange/transfert_fichiers.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/common/event_loops.h"
#include "platform/base/fichier_prive.h"
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// Not owned: nothing here deletes it. Null selects the libcurl implementation.
TransfertFichiers* transfertCourant = nullptr;

struct LiberationCurl {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
// Frees the whole chain from its first node, so the owner must hold the head.
struct LiberationListe {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The path's segments, without empty ones ("/a//b/" gives a, b).
QStringList segments(const QString& chemin) {
  return chemin.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Each segment is encoded on its own so that the slashes between them stay separators: "a b" and
// "c#1" give "a%20b/c%231".
QString cheminEncode(const QStringList& parties) {
  QStringList e;
  for (const QString& p : parties) e << QString::fromLatin1(QUrl::toPercentEncoding(p));
  return e.join(QLatin1Char('/'));
}

// What the host-key check saw, for the message of a refused server.
struct EtatCle {
  QString hote;
  int port = 22;
  QString fichier;
  bool enregistree = false;
  bool changee = false;
};

// The key's type as the blob names it (SSH wire format: length, name, ...).
QByteArray typeCle(const QByteArray& blob) {
  if (blob.size() < 4) return QByteArray();
  // The length is big-endian: bytes 0, 0, 0, 11 announce the 11 characters of "ssh-ed25519". The
  // casts to uchar keep a byte above 127 from being extended as a negative number.
  const quint32 n = (quint32(uchar(blob[0])) << 24) | (quint32(uchar(blob[1])) << 16) | (quint32(uchar(blob[2])) << 8) |
                    quint32(uchar(blob[3]));
  // The limit of 64 is tested before the sum, so 4 + n cannot wrap around for a huge length.
  if (n == 0 || n > 64 || qsizetype(4 + n) > blob.size()) return QByteArray();
  return blob.mid(4, qsizetype(n));
}

// A server met for the first time: its key is added to the file in the
// OpenSSH form, "[host]:port" for a port other than 22, so that two servers
// of one host on two ports keep a key each.
int verifierCle(CURL*, const curl_khkey*, const curl_khkey* trouvee, curl_khmatch correspondance, void* donnees) {
  auto* etat = static_cast<EtatCle*>(donnees);
  switch (correspondance) {
    case CURLKHMATCH_OK: return CURLKHSTAT_FINE;
    case CURLKHMATCH_MISSING: {
      // libcurl gives the key raw with its length, or as base64 text ending in a null when the
      // length is 0. Both become the same raw blob.
      const QByteArray blob = trouvee && trouvee->len > 0 ? QByteArray(trouvee->key, qsizetype(trouvee->len))
                                                          : QByteArray::fromBase64(trouvee ? trouvee->key : "");
      const QByteArray type = typeCle(blob);
      // Without a readable type no valid line can be written, so the server is refused.
      if (type.isEmpty()) return CURLKHSTAT_REJECT;
      const QString nom = etat->port == 22 ? etat->hote : QLatin1Char('[') + etat->hote + QStringLiteral("]:") + QString::number(etat->port);
      QFile f(etat->fichier);
      if (!f.open(QIODevice::Append) || f.write(nom.toUtf8() + ' ' + type + ' ' + blob.toBase64() + '\n') < 0)
        return CURLKHSTAT_REJECT;
      etat->enregistree = true;
      // The line has just been written here, so libcurl is told to accept the key without adding
      // it to the file itself.
      return CURLKHSTAT_FINE;
    }
    // A key that differs from the recorded one lands here. The flag lets executer say that the key
    // changed instead of giving libcurl's general message.
    default: etat->changee = true; return CURLKHSTAT_REJECT;
  }
}

// While a transfer runs on the interface thread, the screen stays painted
// (pending events without user input, every 200 ms at most).
int progression(void* donnees, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* minuteur = static_cast<QElapsedTimer*>(donnees);
  if (minuteur->elapsed() >= 200) {
    RunPendingEvents(NestedEvents::WithoutUserInput);
    // Restarted after the events have run, so the time they took does not count in the next 200
    // ms.
    minuteur->restart();
  }
  // Any other value would make libcurl abort the transfer.
  return 0;
}

size_t ecrireTampon(char* donnees, size_t taille, size_t nombre, void* tampon) {
  static_cast<QByteArray*>(tampon)->append(donnees, qsizetype(taille * nombre));
  return taille * nombre;
}

size_t ecrireFichier(char* donnees, size_t taille, size_t nombre, void* fichier) {
  const qint64 n = static_cast<QSaveFile*>(fichier)->write(donnees, qint64(taille * nombre));
  // A count other than the one received makes libcurl stop with a write error, so a full disk ends
  // the transfer.
  return n < 0 ? 0 : size_t(n);
}

size_t lireFichier(char* tampon, size_t taille, size_t nombre, void* fichier) {
  const qint64 n = static_cast<QFile*>(fichier)->read(tampon, qint64(taille * nombre));
  // 0 tells libcurl that the file is finished. A failed read must not pass as -1, which would
  // become a huge size_t.
  return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// One libcurl session on one server: the options every operation shares,
// the run and its error.
class Session {
public:
  Session(const TransfertFichiersCurl& reglages, const ServeurTransfert& serveur, const QString& chemin)
      : serveur_(serveur) {
    static std::once_flag init;
    // The global initialisation runs once per process, even if two threads open their first
    // Session together.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    curl_.reset(curl_easy_init());
    if (!curl_) throw ErreurTransfert(CURLE_FAILED_INIT, QStringLiteral("Transfert impossible : libcurl indisponible"));
    if (serveur.hote.trimmed().isEmpty())
      throw ErreurTransfert(CURLE_URL_MALFORMAT, QStringLiteral("Le serveur du transfert n'est pas renseigné"));
    CURL* c = curl_.get();
    adresse_ = serveur.Adresse(chemin);
    url_ = adresse_.toUtf8();
    utilisateur_ = serveur.utilisateur.toUtf8();
    motDePasse_ = serveur.motDePasse.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url_.constData());
    // libcurl refuses every other protocol for this handle.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp,sftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, utilisateur_.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, motDePasse_.constData());
    // Keeps libcurl from using signals for its timeouts, which would not suit a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, reglages.DelaiConnexion);
    // The transfer is dropped when it stays under 1 byte per second for DelaiInactivite seconds; a
    // long one that keeps moving is not cut.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, reglages.DelaiInactivite);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, reglages.DelaiInactivite);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erreur_);
    // The timer must run before the first progress call, as elapsed() has no defined value on a
    // timer not started.
    minuteur_.start();
    // Progress is off by default in libcurl, and the function below would not be called.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progression);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &minuteur_);
    erreur_[0] = 0;
    if (serveur.Sftp()) {
      cles_ = QDir::toNativeSeparators(serveur.FichierClesConnues.isEmpty() ? FichierClesSftp() : serveur.FichierClesConnues)
                  .toLocal8Bit();
      // The folder must exist, since verifierCle creates the file in it when the first key is
      // recorded.
      QDir().mkpath(QFileInfo(QString::fromLocal8Bit(cles_)).absolutePath());
      etatCle_.hote = serveur.hote.trimmed();
      etatCle_.port = serveur.PortEffectif();
      // Taken back from the converted bytes, so that verifierCle appends to the very path libcurl
      // reads.
      etatCle_.fichier = QString::fromLocal8Bit(cles_);
      curl_easy_setopt(c, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PASSWORD));
      curl_easy_setopt(c, CURLOPT_SSH_KNOWNHOSTS, cles_.constData());
      curl_easy_setopt(c, CURLOPT_SSH_KEYFUNCTION, verifierCle);
      curl_easy_setopt(c, CURLOPT_SSH_KEYDATA, &etatCle_);
    }
  }

  CURL* get() const { return curl_.get(); }

  void commandes(const QStringList& lignes) {
    for (const QString& l : lignes) {
      curl_slist* n = curl_slist_append(commandes_.get(), l.toUtf8().constData());
      if (!n) throw ErreurTransfert(CURLE_OUT_OF_MEMORY, QStringLiteral("Transfert impossible : mémoire insuffisante"));
      // Appending to a list that has nodes returns the same head. Without the release, reset would
      // free the list it is about to keep. On a null result nothing has been released, so the old
      // list is still freed.
      commandes_.release();
      commandes_.reset(n);
    }
    // libcurl keeps only the pointer, so the list is a member and lives through executer.
    curl_easy_setopt(curl_.get(), CURLOPT_QUOTE, commandes_.get());
  }

  void executer() {
    const CURLcode code = curl_easy_perform(curl_.get());
    // Logged before the result is looked at: the key may have been recorded even though the
    // transfer then failed, for example on the password.
    if (etatCle_.enregistree)
      LogMessage(QStringLiteral("Clé du serveur SFTP enregistrée : ") + serveur_.hote, true);
    if (code == CURLE_OK) return;
    if (etatCle_.changee) {
      const QString m = QStringLiteral("La clé du serveur SFTP ") + serveur_.hote + QStringLiteral(" a changé : transfert refusé");
      LogMessage(m, true);
      throw ErreurTransfert(int(code), m);
    }
    QString texte = QString::fromUtf8(erreur_).trimmed();
    // libcurl does not fill the buffer for every error; its general text for the code then stands
    // in.
    if (texte.isEmpty()) texte = QString::fromUtf8(curl_easy_strerror(code));
    throw ErreurTransfert(int(code), QStringLiteral("Échec du transfert avec ") + adresse_ + QStringLiteral(" (") +
                                         QString::number(int(code)) + QStringLiteral(") : ") + texte);
  }

private:
  // A reference: the caller's server must outlive the Session.
  const ServeurTransfert& serveur_;
  std::unique_ptr<CURL, LiberationCurl> curl_;
  std::unique_ptr<curl_slist, LiberationListe> commandes_;
  QString adresse_;
  QByteArray url_, utilisateur_, motDePasse_, cles_;
  // The libcurl handle holds the addresses of this member, the timer and the error buffer, so a
  // Session must not be moved once built.
  EtatCle etatCle_;
  QElapsedTimer minuteur_;
  char erreur_[CURL_ERROR_SIZE + 1] = {};
};

}  // namespace

QString ServeurTransfert::Adresse(const QString& cheminDistant) const {
  // FTP: a path beginning with '/' starts at the server's root ("%2F"),
  // any other at the account's folder; SFTP paths all start at the root.
  const bool absolu = !Sftp() && cheminDistant.startsWith(QLatin1Char('/')) && !segments(cheminDistant).isEmpty();
  // On FTP, "/in/a b.csv" ends the address with "%2Fin/a%20b.csv" and "in/a b.csv" with
  // "in/a%20b.csv".
  QString a = (Sftp() ? QStringLiteral("sftp://") : QStringLiteral("ftp://")) + hote.trimmed() + QLatin1Char(':') +
              QString::number(PortEffectif()) + QLatin1Char('/') + (absolu ? QStringLiteral("%2F") : QString()) +
              cheminEncode(segments(cheminDistant));
  // The segments lose the final slash, by which libcurl knows a folder to list from a file to
  // fetch. An empty path already ends with one.
  if (cheminDistant.endsWith(QLatin1Char('/')) && !a.endsWith(QLatin1Char('/'))) a += QLatin1Char('/');
  return a;
}

QString FichierClesSftp() {
  QString dossier;
  // The folder in the user's home serves both when there is no ini and when its install path is
  // empty.
  if (TVarnokeCSv2Ini* ini = GlobalIni()) dossier = ini->InstallPath();
  if (dossier.isEmpty()) dossier = QDir::home().filePath(QStringLiteral("VarnokeCSv2"));
  return QDir(dossier).filePath(QStringLiteral("sftp_known_hosts"));
}

void TransfertFichiersCurl::Envoyer(const ServeurTransfert& serveur, const QString& fichierLocal, const QString& cheminDistant) {
  QFile f(fichierLocal);
  // Opened before the Session, so an unreadable file fails without contacting the server.
  if (!f.open(QIODevice::ReadOnly))
    throw ErreurTransfert(CURLE_READ_ERROR, QStringLiteral("Le fichier ") + fichierLocal + QStringLiteral(" ne peut pas être lu"));
  Session s(*this, serveur, cheminDistant);
  curl_easy_setopt(s.get(), CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(s.get(), CURLOPT_READFUNCTION, lireFichier);
  curl_easy_setopt(s.get(), CURLOPT_READDATA, &f);
  curl_easy_setopt(s.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(f.size()));
  // Missing remote folders are created; entering one is tried again even if its creation failed,
  // as another client may have made it meanwhile.
  curl_easy_setopt(s.get(), CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
  s.executer();
}

// Returns the server's listing lines as they come, with whatever details it puts around the names,
// not bare file names. The slash is added because libcurl would otherwise try to fetch the folder
// as a file.
QStringList TransfertFichiersCurl::Lister(const ServeurTransfert& serveur, const QString& dossierDistant) {
  Session s(*this, serveur, dossierDistant.endsWith(QLatin1Char('/')) ? dossierDistant : dossierDistant + QLatin1Char('/'));
  QByteArray recu;
  curl_easy_setopt(s.get(), CURLOPT_WRITEFUNCTION, ecrireTampon);
  curl_easy_setopt(s.get(), CURLOPT_WRITEDATA, &recu);
  s.executer();
  QStringList lignes;
  for (const QString& l : QString::fromUtf8(recu).split(QLatin1Char('\n'))) {
    QString ligne = l;
    if (ligne.endsWith(QLatin1Char('\r'))) ligne.chop(1);
    if (!ligne.trimmed().isEmpty()) lignes << ligne;
  }
  return lignes;
}

void TransfertFichiersCurl::Telecharger(const ServeurTransfert& serveur, const QString& cheminDistant, const QString& fichierLocal) {
  QDir().mkpath(QFileInfo(fichierLocal).absolutePath());
  // The exchange files carry the families' data: the owner's alone.
  QSaveFile f(fichierLocal);
  if (!OuvrirFichierPrive(f))
    throw ErreurTransfert(CURLE_WRITE_ERROR, QStringLiteral("Le fichier ") + fichierLocal + QStringLiteral(" ne peut pas être écrit"));
  Session s(*this, serveur, cheminDistant);
  curl_easy_setopt(s.get(), CURLOPT_WRITEFUNCTION, ecrireFichier);
  curl_easy_setopt(s.get(), CURLOPT_WRITEDATA, &f);
  s.executer();
  if (!f.commit())
    throw ErreurTransfert(CURLE_WRITE_ERROR, QStringLiteral("Le fichier ") + fichierLocal + QStringLiteral(" ne peut pas être écrit"));
}

// Deletes by a command sent to the server, not by a transfer. "/in//a.csv" becomes "/in/a.csv" for
// both protocols; without the first slash, FTP starts from the account's folder.
void TransfertFichiersCurl::Supprimer(const ServeurTransfert& serveur, const QString& cheminDistant) {
  QString chemin = segments(cheminDistant).join(QLatin1Char('/'));
  if (!serveur.Sftp() && cheminDistant.startsWith(QLatin1Char('/'))) chemin.prepend(QLatin1Char('/'));
  // The address names the server alone; the path travels in the command.
  Session s(*this, serveur, QString());
  QString nom = chemin;
  nom.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  // FTP: after the login, relative to the account's folder; SFTP: from the root.
  s.commandes({serveur.Sftp() ? QStringLiteral("rm \"/") + nom + QLatin1Char('"') : QStringLiteral("DELE ") + chemin});
  // Without this, libcurl would also list the folder of the address after the command.
  curl_easy_setopt(s.get(), CURLOPT_NOBODY, 1L);
  s.executer();
}

TransfertFichiers& TransfertParDefaut() {
  static TransfertFichiersCurl curl;
  return transfertCourant ? *transfertCourant : curl;
}

// The caller keeps ownership: the object must live as long as it is set, and passing null brings
// back the default.
void SetTransfertParDefaut(TransfertFichiers* transfert) { transfertCourant = transfert; }
