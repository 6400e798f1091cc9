/*
 * Sends an archived letter by mail again and returns true only if the message left. The archive
 * row supplies the letter, its kind and the last address, while the shared mail module supplies
 * the settings and does the sending. The order matters: settings are applied before the subject
 * and attachment are set on top of them, and the row's address is changed only after the send.
 */
#include "letters/renvoi_courrier.h"
#include "platform/base/fichier_prive.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "letters/data_mod_courrier.h"
#include "letters/mail_courrier.h"
#include "letters/rtf_lettre.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QTextDocument>

namespace {
// Prefix found in the MAIL column after a failed send; Renvoyer() strips it to recover the address
// behind it.
const QString kErreurEnvoi = QStringLiteral("Erreur envoi à ");

QString dossierInstallation() {
  if (TVarnokeCSv2Ini* ini = GlobalIni(); ini && !ini->InstallPath().isEmpty()) return ini->InstallPath();
  return WorkstationPaths::DefaultInstallFolder();
}

void ecrire(const QString& chemin, const QByteArray& octets) {
  QFile f(chemin);
  if (!OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate))
    throw Error(QStringLiteral("Impossible d'écrire ") + chemin + QStringLiteral(" : ") + RaisonEchecFichier(f));
  f.write(octets);
}
}  // namespace

bool RenvoiCourrier::Renvoyer(TDataModCourrier& dm, int id, const SaisieAdresse& saisie) {
  dm.OuvrirArchive(id);
  if (dm.CDSSave.IsEmpty()) return false;
  TZylClientDataSet& row = dm.CDSSave;
  const int genre = dm.IsWordFileCourant();
  const QString nomLettre = row.FieldByName(QStringLiteral("NOM_LETTRE")).AsString();
  const int individu = row.FieldByName(QStringLiteral("INDIVIDU")).AsInteger();
  QString mailLigne = dm.HasMail() ? row.FieldByName(QStringLiteral("MAIL")).AsString() : QString();
  // 1. The saved settings.
  TMailCourrier* existant = MailCourrierExistant();
  TMailCourrier& mail = MailCourrier();
  if (existant) mail.ApplyConfig();
  // 2. The subject.
  if (mail.Subject.isEmpty()) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    mail.Subject = ds.GetSQLString(QStringLiteral("select designation from etablissement where id=(select "
                                                  "MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX)")) +
                   QStringLiteral(" : ") + nomLettre;
  }
  // 3-4. A Word or PDF letter is always attached; a rich-text one as the settings say.
  if (genre == 1 || genre == 2) mail.SendAsPieceJointe = true;
  const QByteArray rtf = row.FieldByName(QStringLiteral("LETTRE")).AsBytes();
  if (mail.SendAsPieceJointe) {
    QString fichier;
    if (genre == 1) {
      fichier = dm.GetFichierTempDoc();
      dm.ExtraireWordFile(fichier);
    } else if (genre == 2) {
      fichier = QDir(dossierInstallation()).filePath(QStringLiteral("courrierAEnvoyer.pdf"));
      dm.ExtraireWordFile(fichier);
    } else {
      fichier = QDir(dossierInstallation()).filePath(QStringLiteral("courrierAEnvoyer.rtf"));
      ecrire(fichier, rtf);
    }
    // Replaces the whole list, so files left in the shared module do not go out with this letter.
    mail.Files = QStringList{fichier};
  } else {
    mail.Files.clear();
    mail.Msg = LireRtf(rtf)->toPlainText().split(QLatin1Char('\n'));
  }
  // 5. The address: the one of the row (without the failure's words) confirmed or another.
  if (mailLigne.startsWith(kErreurEnvoi)) mailLigne = mailLigne.mid(kErreurEnvoi.size());
  const QString adresse =
      saisie ? saisie(QStringLiteral("Envoyer un mail à"), QStringLiteral("Valider ou renseigner un autre mail"), mailLigne).trimmed()
             : mailLigne;
  // An emptied entry counts as giving up: nothing is sent and no message appears.
  if (adresse.isEmpty()) return false;
  const QString mailStocke = dm.HasMail() ? row.FieldByName(QStringLiteral("MAIL")).AsString() : QString();
  // 6. Kept for the guardian when the user wants it.
  if (adresse != mailLigne && TMailCourrier::PeutEnregistrerMail() &&
      Confirmer(QStringLiteral("Voulez vous enregistrer ce mail pour le responsable de l'individu ?")))
    mail.SetMailIndividu(individu, adresse);
  // 7. Sent; the row takes the address after a successful send only.
  mail.AdressTo = QStringList{adresse};
  try {
    mail.Envoyer();
  } catch (const std::exception&) {
    // The error stops here: the caller gets false, and the row is not touched by this method.
    AfficheMessage(QStringLiteral("Echec envoi du mail à ") + adresse);
    return false;
  }
  QString archive;
  if (adresse != mailStocke) {
    try {
      // Caught separately because the mail has already gone; letting the error out would report a
      // failed send and invite a second one.
      dm.ModifierMail(id, adresse);
    } catch (const std::exception& e) {
      // The letter left: the row keeps its former address, and the user hears it.
      archive = QStringLiteral("\rL'adresse n'a pas été enregistrée dans l'archive du courrier : ") + MessageException(e);
    }
  }
  AfficheMessage(QStringLiteral("Mail envoyé à ") + adresse + archive);
  return true;
}
