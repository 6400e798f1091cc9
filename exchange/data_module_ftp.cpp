/*
 * Sends files, and the application log, to the servers listed in OGIL_FTP_CONFIG, and saves edits
 * to that table. EnvoyerFichier() and EnvoyerLog() read the rows, store the file, remote name,
 * type and subfolder in members, then call EnvoyerParCurl() once for each suitable row. Those
 * members are its hidden input, so they have to be set first, and one object can prepare only one
 * transfer at a time. A failure's detail comes back through derniereErreur_.
 */
#include "exchange/data_module_ftp.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/data/update_delta.h"
#include <QtCore/QFileInfo>
#include <algorithm>

namespace {
const QString SelectConfig = QStringLiteral("select * from OGIL_FTP_CONFIG");

// A column absent from the table gives an empty string instead of an error; entier() likewise
// gives 0 for an absent or NULL one.
QString texte(DataSet& ds, const char* champ) {
  const Field* f = ds.FindField(QLatin1String(champ));
  return f ? f->AsString().trimmed() : QString();
}
int entier(DataSet& ds, const char* champ) {
  const Field* f = ds.FindField(QLatin1String(champ));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
}  // namespace

QString LigneConfigFTP::DossierDistant(TOGILFileType type, bool log) const {
  if (log) {
    QString d = RemoteDirRepas;
    // The log folder is derived from the meals folder by replacing the first "REPAS", in any case:
    // "/in/Repas/x" becomes "/in/LOG/x". The 5 is the length of that word. A path without it is
    // used unchanged.
    const int i = d.indexOf(QLatin1String("REPAS"), 0, Qt::CaseInsensitive);
    if (i >= 0) d.replace(i, 5, QStringLiteral("LOG"));
    return d;
  }
  switch (type) {
    case ogil_file_eleve: return RemoteDirEleves;
    case ogil_file_repas: return RemoteDirRepas;
    case ogil_file_repas_convives: return RemoteDirRepasConv;
    case ogil_file_repas_res: return RemoteDirRepasRes;
    case ogil_file_passborne: return RemoteDirPassBorne;
  }
  // Reached only for a value that is none of the enumerators above.
  return RemoteDirRepas;
}

TDataModuleFTP::TDataModuleFTP(QObject* connexion, TransfertFichiers* transfert)
    : connexion_(connexion), transfert_(transfert) {
  BindToConnectionOrGlobal(config_, connexion);
  config_.OpenSQL(SelectConfig);
  config_.ClearReconcileErrorHandler();
}

// Uses a data set of its own, so a send works from the rows in the database and ignores edits
// still pending in config_. It also leaves the current row of config_ where it was.
std::vector<LigneConfigFTP> TDataModuleFTP::LireConfig() const {
  TZylClientDataSet ds;
  BindToConnectionOrGlobal(ds, connexion_);
  ds.OpenSQL(SelectConfig);
  std::vector<LigneConfigFTP> lignes;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    LigneConfigFTP l;
    l.UAIETAB = texte(ds, "UAIETAB");
    l.host = texte(ds, "HOST");
    // Login and password are taken exactly as stored, whereas the other texts are trimmed.
    l.user = ds.FieldByName(QStringLiteral("USER")).AsString();
    l.pass = ds.FieldByName(QStringLiteral("PASS")).AsString();
    l.port = entier(ds, "PORT");
    l.RemoteDirRepas = texte(ds, "REMOTEDIRREPAS");
    l.RemoteDirEleves = texte(ds, "REMOTEDIRELEVES");
    l.RemoteDirRepasConv = texte(ds, "REMOTEDIRREPASCONV");
    l.RemoteDirRepasRes = texte(ds, "REMOTEDIRREPASRES");
    l.RemoteDirPassBorne = texte(ds, "REMOTEDIRPASSBORNE");
    // Only the value 1 selects SFTP; NULL or an absent column means plain FTP.
    l.SFTP = entier(ds, "SFTP") == 1;
    l.notactif = entier(ds, "NOTACTIF");
    l.zyl = entier(ds, "ZYL");
    lignes.push_back(l);
  }
  return lignes;
}

ServeurTransfert TDataModuleFTP::serveur(const LigneConfigFTP& l) const {
  ServeurTransfert s;
  s.protocole = l.SFTP ? ServeurTransfert::Protocole::Sftp : ServeurTransfert::Protocole::Ftp;
  s.hote = l.host;
  s.port = l.port;
  s.utilisateur = l.user;
  s.motDePasse = l.pass;
  s.FichierClesConnues = FichierClesConnues;
  return s;
}

// Tries every active row that fits the requested destinations, and one failing server does not
// stop the others. With three tried and one success the call returns normally, the two failures
// being in the log. It throws when there is no configuration at all or when every attempt failed;
// if no row fits, nothing is tried and nothing is thrown.
void TDataModuleFTP::EnvoyerFichier(const QString& fichierLocal, TOGILFileType type, const QString& nomDistant,
                                    bool versRegion, bool versZyl, const QString& sousDossier) {
  fichierLocal_ = fichierLocal;
  nomDistant_ = nomDistant.isEmpty() ? QFileInfo(fichierLocal).fileName() : nomDistant;
  type_ = type;
  sousDossier_ = sousDossier;
  const std::vector<LigneConfigFTP> lignes = LireConfig();
  if (lignes.empty()) throw Error(QStringLiteral("Il n'y a pas de configuration FTP"));
  const QString nom = QFileInfo(fichierLocal).fileName();
  int essais = 0, reussis = 0;
  for (const LigneConfigFTP& l : lignes) {
    if (l.notactif != 0) continue;
    // zyl = 0 marks a row for versRegion and zyl = 1 one for versZyl. With both flags set, both
    // kinds are used; any other zyl value is skipped.
    if (!((versRegion && l.zyl == 0) || (versZyl && l.zyl == 1))) continue;
    ++essais;
    try {
      EnvoyerParCurl(l, false);
      ++reussis;
      LogMessage(QStringLiteral("Fichier envoyé par FTP à : ") + l.host + QStringLiteral(" - Etab : ") + l.UAIETAB +
                     QStringLiteral(" Fichier : ") + nom,
                 true);
    } catch (const std::exception& e) {
      LogMessage(QStringLiteral("ERREUR : Fichier non envoyé par FTP à : ") + l.host + QStringLiteral(" - Etab : ") +
                     l.UAIETAB + QStringLiteral(" Fichier : ") + nom,
                 true);
      // The exception from EnvoyerParCurl() carries just the code in its text, so the fuller
      // message kept in derniereErreur_ is preferred.
      LogMessage(derniereErreur_.isEmpty() ? MessageException(e) : derniereErreur_, true);
    }
  }
  // A file no server received is not a success for the caller.
  if (essais > 0 && reussis == 0)
    throw Error(QStringLiteral("Fichier non envoyé : aucun serveur n'a reçu le fichier"));
}

void TDataModuleFTP::EnvoyerParCurl(const LigneConfigFTP& ligne, bool log) {
  derniereErreur_.clear();
  QStringList parties{ligne.DossierDistant(type_, log)};
  if (!sousDossier_.isEmpty()) parties << sousDossier_;
  parties << nomDistant_;
  // An empty subfolder is left out so that no double slash appears: "/repas", "midi" and "a.csv"
  // give "/repas/midi/a.csv", or "/repas/a.csv" without the subfolder.
  const QString chemin = parties.join(QLatin1Char('/'));
  const ServeurTransfert s = serveur(ligne);
  QString resultat = QStringLiteral("Transfert réussi");
  int code = 0;
  TransfertFichiers& t = transfert_ ? *transfert_ : TransfertParDefaut();
  // Errors are turned into a code and a text here, and thrown again only at the end, so that the
  // command log below records failures as well as successes. -1 stands for an error that did not
  // come from the transfer itself.
  try {
    t.Envoyer(s, fichierLocal_, chemin);
  } catch (const ErreurTransfert& e) {
    code = e.Code();
    resultat = e.message();
  } catch (const std::exception& e) {
    code = -1;
    resultat = MessageException(e);
  }
  // Sending the log does not write this block into the log.
  if (LogCommandes && !log) {
    LogLines({QStringLiteral("---------- COMMANDE FTP et résultat ---------------"), s.Adresse(chemin), QString(), resultat,
              QStringLiteral("Exit Code =") + QString::number(code),
              QStringLiteral("----------------------------------------------------")});
  }
  if (code != 0) {
    derniereErreur_ = resultat;
    throw ErreurTransfert(code, QStringLiteral("Fichier non envoyé (") + QString::number(code) + QLatin1Char(')'));
  }
}

void TDataModuleFTP::EnvoyerLog(const QString& uai) {
  const std::vector<LigneConfigFTP> lignes = LireConfig();
  if (lignes.empty()) throw Error(QStringLiteral("Il n'y a pas de configuration FTP"));
  // A log that no server takes is not "sent".
  if (std::none_of(lignes.begin(), lignes.end(), [](const LigneConfigFTP& l) { return l.notactif == 0 && l.zyl == 1; }))
    throw Error(QStringLiteral("Fichier log non envoyé : aucun serveur actif n'est désigné pour le recevoir"));
  TLogger* journal = ApplicationLog();
  if (!journal) throw Error(QStringLiteral("Il n'y a pas de fichier log à envoyer"));
  const QString copie = journal->CopyLogFile();
  fichierLocal_ = copie;
  // For the number 0340001A and a copy named "journal", the remote name is "0340001A.journal.log".
  nomDistant_ = uai + QLatin1Char('.') + QFileInfo(copie).fileName() + QStringLiteral(".log");
  // Has no effect on the folder, since DossierDistant() ignores the type when log is true.
  type_ = ogil_file_repas;
  sousDossier_.clear();
  for (const LigneConfigFTP& l : lignes) {
    if (l.notactif != 0 || l.zyl != 1) continue;
    try {
      EnvoyerParCurl(l, true);
    } catch (const std::exception&) {
      LogMessage(QStringLiteral("ERREUR : log non envoyé par FTP à : ") + l.host + QStringLiteral(" - Etab : ") + l.UAIETAB +
                     QStringLiteral(" : ") + derniereErreur_,
                 true);
      // Unlike EnvoyerFichier(), the first failure ends the loop: the remaining servers are not
      // tried and the caller gets the exception.
      throw;
    }
  }
}

void TDataModuleFTP::EnregistrerConfig() {
  // A row still being edited has to be posted first, or its changes would not be among the updates
  // applied.
  if (config_.IsEditing()) config_.Post();
  QString message;
  config_.OnReconcileError = [&message](ClientDataSet&, const UpdateError& e) {
    // Keeps the first refusal's text, which becomes the message of the error thrown below.
    if (message.isEmpty()) message = e.message;
    return ReconcileAction::Abort;
  };
  const int refuses = config_.ApplyUpdates(0);
  // Detached because the handler refers to the local variable message.
  config_.OnReconcileError = nullptr;
  if (refuses > 0) throw Error(message);
}
