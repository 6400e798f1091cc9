/*
 * Edits the key-fob numbers of the individuals and writes the badge files for a door controller
 * and for a virtual card service. The key-fob export and the Dialog 900 export each build a query
 * with the same column names and share one writer, which leaves out unusable rows and returns the
 * reasons. The virtual card export checks its settings, reads the individuals, then writes the
 * cards into BADGE and the file as one unit; mailing that file is a separate step afterwards.
 * Filters reach the queries as pieces of SQL beginning with "and", so every query they join
 * already has a where clause.
 */
#include "terminals/badges/exports_badges.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/dataset_export.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "letters/send_mail.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/message_exception.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/db/colonne_existe.h"
#include "terminals/badges/codage_badge.h"
#include "terminals/badges/requetes_liees.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace {

// Creates a dataset bound to the connection and owned by the caller, ready to run statements.
std::unique_ptr<TZylClientDataSet> lie(QObject* connection) {
  auto ds = std::make_unique<TZylClientDataSet>();
  LierDataset(*ds, connection);
  return ds;
}

// A column absent from the query and a null value both read as an empty text, so callers test for
// emptiness only.
QString texte(DataSet& ds, const QString& champ) {
  const Field* f = ds.FindField(champ);
  return f && !f->IsNull() ? f->AsString() : QString();
}

}  // namespace

// Returns nothing without a condition, even if joins are set. Otherwise the text begins with "and"
// and has to follow an existing where. With alias i, the condition INDIVIDU.STATUT = 2 gives: and
// i.ID in (select INDIVIDU.ID from INDIVIDU where INDIVIDU.STATUT = 2).
QString SelectionExport::Restriction(const QString& alias) const {
  if (Condition.trimmed().isEmpty()) return QString();
  const QString colonne = alias.isEmpty() ? QStringLiteral("ID") : alias + QStringLiteral(".ID");
  // The frames name INDIVIDU by its name, which a statement with an alias
  // may not: their condition is read in a statement of its own.
  return QStringLiteral(" and ") + colonne + QStringLiteral(" in (select INDIVIDU.ID from INDIVIDU ") + Jointures +
         QStringLiteral(" where ") + Condition + QStringLiteral(") ");
}

// ---------------------------------------------------------------- key-fob badges

TBadgePorteCle::TBadgePorteCle(QObject* connection) : ds_(lie(connection)) {}
TBadgePorteCle::~TBadgePorteCle() = default;

// Tries the column with a read of at most one row: an unknown column makes the statement fail even
// if the table is empty. The answer is a message to show, or an empty text when the read succeeds.
QString TBadgePorteCle::ColonneManquante() {
  try {
    ds_->OpenSQL(QStringLiteral("select first 1 BADGE2 from INDIVIDU"));
    ds_->Close();
    return QString();
  } catch (const std::exception&) {
    // Closed on this path too, because the same dataset serves the other methods.
    ds_->Close();
    return S("Le champ \"BADGE2\" n'existe pas dans la table INDIVIDU");
  }
}

QString TBadgePorteCle::RequeteListe(const FiltresBadge2& f) {
  // The condition 1 = 1 lets each filter below add its own "and" whether or not another one came
  // before. The left join keeps individuals without a group.
  QString sql = QStringLiteral("select i.id, i.badge, i.BADGE2, i.nom, i.prenom,  i.groupe , g.designation groupe_designation "
                               " from INDIVIDU i  left join GROUPE g on g.id = i.groupe  where 1 = 1 ");
  if (f.Commensaux) sql += QStringLiteral(" and statut = 2 ");
  if (f.AvecGroupe) sql += QStringLiteral(" and i.groupe is not null ");
  sql += FiltreListe(f);
  return sql + QStringLiteral(" order by nom, prenom");
}

// Holds the one condition on the presence of a key-fob number; RequeteListe places it after its
// other filters.
QString TBadgePorteCle::FiltreListe(const FiltresBadge2& f) {
  return f.AvecBadge2 ? QStringLiteral(" and BADGE2 is not null ") : QString();
}

// Zero is not checked and may be shared. The individual's own row is excluded by its id, so saving
// an unchanged number again is not a duplicate. Throws if another individual has the number,
// otherwise returns silently.
void TBadgePorteCle::VerifierDoublon(int individu, int badge2) {
  if (badge2 == 0) return;
  OuvrirLie(*ds_, QStringLiteral("select count(*) as n from individu where badge2 = :BADGE2 and id <> :ID"),
            {{QStringLiteral("BADGE2"), badge2}, {QStringLiteral("ID"), individu}});
  const int n = ds_->Fields(0).AsInteger();
  // Closed before the count is acted on, so the dataset is free again even when the error is
  // thrown.
  ds_->Close();
  if (n > 0) throw Error(QStringLiteral("Le badge ") + QString::number(badge2) + S(" est déjà attribué"));
}

// Without a value the column is set to null, which takes the key fob away. The check comes first
// because its message can name the number; the unique key still catches a number taken between the
// check and the update.
void TBadgePorteCle::Enregistrer(int individu, std::optional<int> badge2) {
  if (badge2) VerifierDoublon(individu, *badge2);
  try {
    ExecuterLie(*ds_, QStringLiteral("update INDIVIDU set BADGE2 = :BADGE2 where ID = :ID"),
                {{QStringLiteral("BADGE2"), badge2 ? QVariant(*badge2) : QVariant()}, {QStringLiteral("ID"), individu}});
  } catch (const std::exception& e) {
    // The engine's error is recognised by its wording, in lower case. Anything else is passed on
    // unchanged, so a lost connection is not reported as a duplicate number.
    if (MessageException(e).toLower().contains(QStringLiteral("unique key")))
      throw Error(S("le numéro de clé existe déjà"));
    throw;
  }
}

QString TBadgePorteCle::RequeteExport(const FiltresBadge2& f) {
  // The aliases are what EcrireFichier looks up: the key-fob number has to come out as matricule
  // and the group's name as nom_profil_acces. The id serves the refusal messages.
  QString sql = QStringLiteral(" select i.id, i.nom nom, i.prenom prenom  , g.designation nom_profil_acces , i.BADGE2 as "
                               "matricule  from INDIVIDU i  left join ETABLISSEMENT e on i.etablissement=e.id  left "
                               "join DIVISION d on d.id=i.division  left join REGIME r on r.id=i.regime  left join "
                               "GROUPE g on g.id = i.groupe  where 1 = 1 ");
  if (f.AvecGroupe) sql += QStringLiteral(" and i.groupe is not null ");
  if (f.AvecBadge2) sql += QStringLiteral(" and i.BADGE2 is not null ");
  if (f.Commensaux) sql += QStringLiteral(" and i.statut = 2 ");
  // The id settles the order between namesakes, so the same data gives the same sequence of rows.
  return sql + QStringLiteral(" order by i.nom, i.prenom, i.id");
}

QStringList TBadgePorteCle::Exporter(const FiltresBadge2& f, const QString& fichier) {
  ds_->OpenSQL(RequeteExport(f));
  // The rows here are key fobs, hence true: the writer also works out the identifiant column. The
  // refused individuals go back to the caller, and the file is written without them.
  const QStringList refus = TExportDialog900::EcrireFichier(*ds_, true, fichier);
  ds_->Close();
  return refus;
}

// ---------------------------------------------------------------- Dialog 900

QString TExportDialog900::Requete(const OptionsDialog900& o) {
  QString sql = QStringLiteral(" select i.id, i.nom nom, i.prenom prenom  ");
  // Without groups a null column takes the place of the group's name, so the query has the same
  // columns in both cases.
  sql += o.Groupe ? QStringLiteral(", g.designation nom_profil_acces ") : QStringLiteral(", null as nom_profil_acces ");
  // The matricule is either the key-fob number or the ordinary badge; the rest of the export does
  // not need to know which.
  sql += o.PorteCle ? QStringLiteral(", i.BADGE2 as matricule ") : QStringLiteral(", i.badge matricule ");
  sql += QStringLiteral(" from INDIVIDU i  left join ETABLISSEMENT e on i.etablissement=e.id  left join DIVISION d on "
                        "d.id=i.division  left join REGIME r on r.id=i.regime ");
  // Joined on the same option as the column that uses g above: one without the other would be an
  // invalid statement.
  if (o.Groupe) sql += QStringLiteral(" left join GROUPE g on g.id = i.groupe ");
  sql += QStringLiteral(" where 1 = 1 ") + o.Selection.Restriction(QStringLiteral("i"));
  if (o.Groupe) sql += QStringLiteral(" and i.groupe is not null ");
  // Individuals without a key fob are dropped here silently. For ordinary badges there is no such
  // filter: a missing number reaches EcrireFichier, which reports it as a refusal.
  if (o.PorteCle) sql += QStringLiteral(" and i.BADGE2 is not null ");
  // In a stable order, so that two exports of the same school compare.
  return sql + QStringLiteral(" order by i.nom, i.prenom, i.id");
}

// The column names joined by the file's separator; identifiant is added at the end, leaving the
// places of the others unchanged.
QString TExportDialog900::Colonnes(bool identifiant) {
  return identifiant ? QStringLiteral("matricule;nom;prenom;nom_profil_acces;identifiant")
                     : QStringLiteral("matricule;nom;prenom;nom_profil_acces");
}

QStringList TExportDialog900::Exporter(const OptionsDialog900& o, const QString& fichier, QObject* connection) {
  auto ds = lie(connection);
  ds->OpenSQL(Requete(o));
  // The key-fob option doubles as the request for the identifiant, so an export of ordinary badges
  // leaves that column empty.
  return EcrireFichier(*ds, o.PorteCle, fichier);
}

// An empty text means that nothing was refused. Otherwise there is one individual per line,
// separated by carriage returns.
QString TExportDialog900::MessageRefus(const QStringList& refus) {
  if (refus.isEmpty()) return QString();
  return S("Individus non exportés (le contrôleur ne peut pas les lire) :\r") + refus.join(S("\r"));
}

// Copies the usable rows into a dataset in memory, saves it with semicolons and returns one
// sentence for each row left out. A refused row does not stop the export.
QStringList TExportDialog900::EcrireFichier(DataSet& lignes, bool identifiant, const QString& fichier) {
  QStringList refus;
  ClientDataSet sortie;
  // The sizes given here are the limits to which the values are cut further down; change both
  // together.
  sortie.FieldDefs().Add(QStringLiteral("nom"), FieldType::String, 50);
  sortie.FieldDefs().Add(QStringLiteral("prenom"), FieldType::String, 100);
  sortie.FieldDefs().Add(QStringLiteral("matricule"), FieldType::String, 20);
  sortie.FieldDefs().Add(QStringLiteral("nom_profil_acces"), FieldType::String, 100);
  sortie.FieldDefs().Add(QStringLiteral("identifiant"), FieldType::String, 20);
  sortie.CreateDataSet();
  for (lignes.First(); !lignes.Eof(); lignes.Next()) {
    const QString matricule = texte(lignes, QStringLiteral("MATRICULE")).trimmed();
    const QString nom = texte(lignes, QStringLiteral("NOM")).trimmed();
    // A row the door controller cannot use (no name, or no number to read
    // on the badge) is left out, naming the individual.
    if (nom.isEmpty() || matricule.isEmpty()) {
      // Either name may be missing: the outer trim removes the space left between them, and a row
      // with neither is called "individu". The id in brackets still identifies it. When both the
      // name and the number are missing, the name is the reason given.
      const QString qui = (nom + S(" ") + texte(lignes, QStringLiteral("PRENOM")).trimmed()).trimmed();
      refus << (qui.isEmpty() ? S("individu") : qui) + S(" (n° ") + texte(lignes, QStringLiteral("ID")) + S(") : ") +
                   (nom.isEmpty() ? S("nom vide") : S("numéro de badge vide"));
      continue;
    }
    // The file has no quoting: a separator inside a value would shift the
    // controller's columns.
    QStringList separateur;
    if (nom.contains(QLatin1Char(';'))) separateur << S("le nom");
    // Looks at the first 100 characters because only those are written: a semicolon beyond them is
    // cut off and does no harm.
    if (texte(lignes, QStringLiteral("PRENOM")).left(100).contains(QLatin1Char(';'))) separateur << S("le prénom");
    if (texte(lignes, QStringLiteral("NOM_PROFIL_ACCES")).left(100).contains(QLatin1Char(';')))
      separateur << S("le profil d'accès");
    // All the fields concerned are gathered first, so one message tells the user everything to
    // correct for this individual.
    if (!separateur.isEmpty()) {
      refus << (nom + S(" ") + texte(lignes, QStringLiteral("PRENOM")).trimmed()).trimmed() + S(" (n° ") +
                   texte(lignes, QStringLiteral("ID")) + S(") : « ; » dans ") + separateur.join(S(", "));
      continue;
    }
    sortie.Append();
    sortie.FieldByName(QStringLiteral("nom")).SetAsString(texte(lignes, QStringLiteral("NOM")).left(50));
    sortie.FieldByName(QStringLiteral("prenom")).SetAsString(texte(lignes, QStringLiteral("PRENOM")).left(100));
    sortie.FieldByName(QStringLiteral("matricule")).SetAsString(matricule);
    sortie.FieldByName(QStringLiteral("nom_profil_acces"))
        .SetAsString(texte(lignes, QStringLiteral("NOM_PROFIL_ACCES")).left(100));
    // toInt gives 0 for a text that is not a number, so a matricule with letters is still
    // exported, with its identifiant left empty.
    if (identifiant && !matricule.isEmpty() && matricule.toInt() != 0)
      sortie.FieldByName(QStringLiteral("identifiant")).SetAsString(QString::number(IdentifiantDialog900(matricule.toInt())));
    sortie.Post();
  }
  // Saved once, after the loop, with the same separator as the one refused inside the values.
  SaveDataSetToDelimitedFile(sortie, fichier, QLatin1Char(';'));
  return refus;
}

// ---------------------------------------------------------------- STID Mobile ID

ReglagesSTID ReglagesSTID::Lire() {
  // The first two defaults are the very texts that Erreur refuses, so settings never filled in
  // load without a failure but stop the export. The recipient is empty by default.
  ReglagesSTID r;
  r.Configuration = LireRegistreProgramme(true, QStringLiteral("STIDMobileIDConfiguration"), QStringLiteral("myConfigName"));
  r.Design = LireRegistreProgramme(true, QStringLiteral("STIDMobileIDDesign"), QStringLiteral("Zyl TEST"));
  r.Destinataire = LireRegistreProgramme(true, QStringLiteral("STIDMobileIDDestinataire"), QString());
  return r;
}

// The three names must stay the same as in Lire, or a saved value would be read back as its
// default.
void ReglagesSTID::Sauver() const {
  EcrireRegistreProgramme(true, QStringLiteral("STIDMobileIDConfiguration"), Configuration);
  EcrireRegistreProgramme(true, QStringLiteral("STIDMobileIDDesign"), Design);
  EcrireRegistreProgramme(true, QStringLiteral("STIDMobileIDDestinataire"), Destinataire);
}

// Two datasets on the same connection: ds_ reads the individuals and the establishment's name,
// ecriture_ runs the transaction.
TExportSTIDMobileID::TExportSTIDMobileID(QObject* connection) : ds_(lie(connection)), ecriture_(lie(connection)) {}
TExportSTIDMobileID::~TExportSTIDMobileID() = default;

// Exporter reads these columns by position: 0 is the first name, 1 the surname, 2 the mail, 5 the
// badge. Inserting or moving a column here means changing those numbers. Individuals without a
// mail or a badge are already excluded by the query.
QString TExportSTIDMobileID::Requete(const ReglagesSTID& r, const SelectionExport& s) {
  // Names and mail are shortened to fit the width they are cast to, since a longer value would
  // make the cast fail.
  return S("select  cast(substring(prenom from 1 for 29) as varchar(30)) as \"Prénom\",  cast(substring(nom from 1 for "
           "29) as varchar(30)) as \"Nom de famille\", cast(substring(mail from 1 for 49) as varchar(50)) as \"Email\", "
           "null as \"Numéro de téléphone\" , ") +
         QuotedStr(r.Configuration) +
         S(" as \"Configuration de Blue Mobile ID\", cast(badge as varchar(12)) as \"Identifiant privé / CSN\", ") +
         QuotedStr(r.Design) +
         S(" as \"Design de carte\",  null as \"Photo\", 'Oui' as \"Transférable\" , null as \"Date de début Heure\", "
           "null as \"Date de fin Heure\", null as \"Fuseau horaire\"  from individu  where mail is not null and badge "
           "is not null") +
         s.Restriction(QString()) + QStringLiteral(" order by nom ");
}

QString TExportSTIDMobileID::RetablirEntete(const QString& entete) {
  // Whether the name arrives whole or cut, it leaves whole (and once).
  static const QRegularExpression coupe(QStringLiteral("Configuration de Blue Mobile ID?"),
                                        QRegularExpression::CaseInsensitiveOption);
  // The D is optional in the pattern, and taken when present: "Configuration de Blue Mobile I" is
  // completed, while the whole name is replaced by itself and does not end in IDD. The copy is
  // needed because replace works in place.
  QString resultat = entete;
  return resultat.replace(coupe, QStringLiteral("Configuration de Blue Mobile ID"));
}

// An empty result means the settings can be used. The default texts count as not filled in, and
// the configuration is reported before the design. The recipient is not examined here, since the
// file can be produced without one.
QString ReglagesSTID::Erreur() const {
  if (Configuration.trimmed().isEmpty() || Configuration.trimmed() == S("myConfigName"))
    return S("Le nom de la configuration STID Mobile ID n'est pas renseigné : saisissez celui que STID a donné à "
             "l'établissement (bouton « ... »)");
  if (Design.trimmed().isEmpty() || Design.trimmed() == S("Zyl TEST"))
    return S("Le design de carte STID Mobile ID n'est pas renseigné : saisissez celui que STID a donné à "
             "l'établissement (bouton « ... »)");
  return QString();
}

// Requires a single @ and a dot in the domain with something after it. Spaces, commas, semicolons,
// quotes and angle brackets are refused, which also rules out several addresses typed in one
// field.
bool TExportSTIDMobileID::MailValide(const QString& mail) {
  static const QRegularExpression forme(QStringLiteral("^[^@\\s,;\"<>]+@[^@\\s,;\"<>]+\\.[^@\\s,;\"<>.]+$"));
  return forme.match(mail).hasMatch();
}

QString TExportSTIDMobileID::Exporter(const ReglagesSTID& r, const SelectionExport& s, const QString& dossier,
                                      DateTime quand) {
  // Checked before anything is read or written, so unusable settings leave neither cards nor a
  // file.
  const QString erreurReglages = r.Erreur();
  if (!erreurReglages.isEmpty()) throw Error(erreurReglages);
  TZylClientDataSet& ds = *ds_;
  ds.OpenSQL(Requete(r, s));
  // No individual matches at all; the case where some match but all are refused is told apart
  // further down.
  if (ds.IsEmpty()) {
    ds.Close();
    throw Error(S("Aucun individu à exporter"));
  }
  ClientDataSet sortie;
  for (int i = 0; i < ds.FieldCount(); ++i)
    sortie.FieldDefs().Add(RetablirEntete(ds.Fields(i).FieldName()), FieldType::String, 60);
  sortie.CreateDataSet();
  // The cards are set aside during the reading and written only once it is over, when the complete
  // list is known.
  struct Carte {
    int badge;
    QString texte;
  };
  QList<Carte> cartes;
  // Refus is kept on the object and describes the latest export, so the entries of an earlier one
  // must go first.
  Refus.clear();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    // A card the service cannot send to its holder (no mail, or one that
    // is not an address) is left out, naming the individual.
    const QString mail = ds.Fields(2).AsString().trimmed();
    // The query has excluded null mails only: a blank one, or one with a typing error, is caught
    // here. The two get different wording.
    if (!MailValide(mail)) {
      const QString qui = (ds.Fields(1).AsString().trimmed() + S(" ") + ds.Fields(0).AsString().trimmed()).trimmed();
      Refus << qui + S(" : ") + (mail.isEmpty() ? S("adresse mail vide") : S("adresse mail incorrecte « ") + mail + S(" »"));
      continue;
    }
    sortie.Append();
    for (int i = 0; i < ds.FieldCount(); ++i) {
      // The badge number is replaced by the virtual card computed from it. The same text goes to
      // the file and to the list for the BADGE table, so the card handed over is the one the table
      // knows.
      if (i == 5) {
        const int badge = ds.Fields(i).AsString().toInt();
        cartes.append({badge, CarteVirtuelle(badge)});
        sortie.Fields(i).SetAsString(cartes.last().texte);
      } else if (!ds.Fields(i).IsNull()) {
        // A null is left unset in the output row, so the columns the service expects but the
        // school does not fill stay empty.
        sortie.Fields(i).SetAsString(ds.Fields(i).AsString());
      }
    }
    sortie.Post();
  }
  ds.Close();
  // Everyone was refused. Stopping here avoids an empty file, and the message carries the reasons
  // collected above.
  if (cartes.isEmpty()) throw Error(S("Aucun individu à exporter : ") + Refus.join(S(", ")));

  // Creates missing parent folders as well, and succeeds if the folder is already there.
  if (!QDir().mkpath(dossier)) throw Error(S("Impossible de créer le dossier ") + dossier);
  // A name of its own, to the second: an earlier export's file is never
  // replaced, nor removed when this one fails.
  const QString fichier = NomFichierHorodate(dossier, QStringLiteral("BadgesVirtuels."), quand, QStringLiteral(".csv"),
                                             QStringLiteral("yyyy.MM.dd_hh'H'mm'm'ss's'"));
  // The virtual cards stand only with the file that hands them over, and
  // the file only with its cards.
  // An older card table has no STIDModileID: the cards stand without their mark.
  const bool marque = ColonneExiste(BoundAttachment(*ecriture_), QStringLiteral("BADGE"), QStringLiteral("STIDMODILEID"));
  try {
  // An exception inside this function abandons the cards already inserted, so the table does not
  // keep part of an export.
  ecriture_->InWriteTransaction([&] {
    for (const Carte& c : cartes) {
      // A card exported before is already in the table under the same text. Removing it first
      // keeps a repeated export from adding a second row or meeting a duplicate.
      ExecuterLie(*ecriture_, QStringLiteral("delete from badge where badge_num = :CARTE"),
                  {{QStringLiteral("CARTE"), c.texte}});
      ExecuterLie(*ecriture_, QStringLiteral("insert into BADGE (badge,badge_num) values (:BADGE, :CARTE)"),
                  {{QStringLiteral("BADGE"), c.badge}, {QStringLiteral("CARTE"), c.texte}});
      if (marque)
        ExecuterLie(*ecriture_, QStringLiteral("update BADGE set STIDModileID = 1 where badge = :BADGE"),
                    {{QStringLiteral("BADGE"), c.badge}});
    }
    // The file is written last, but still inside the transaction: if the disk refuses it, the
    // cards are not kept either.
    SaveDataSetToDelimitedFile(sortie, fichier, QLatin1Char(','));
  });
  } catch (...) {
    // Covers a failure after the file was started or finished, such as a commit that does not go
    // through. If there is no file yet, remove just returns false. The error then goes on to the
    // caller.
    QFile::remove(fichier);
    throw;
  }
  return fichier;
}

// The name is that of the main establishment set in the general parameters. It is read through
// ds_, which Exporter has closed by the time it returns.
QString TExportSTIDMobileID::Sujet() {
  return QStringLiteral("Badges virtuels etablissement : ") +
         ds_->GetSQLString(QStringLiteral(
             "select designation from etablissement where id = (select MAIN_ETABLISSEMENT from parametres_generaux)"));
}

// Takes the path returned by Exporter, once the cards and the file are in place. A sending that
// fails undoes neither, so the same file can be sent again without a new export.
void TExportSTIDMobileID::Envoyer(const ReglagesSTID& r, const QString& fichier) {
  // Only this recipient and this file: the defaults of the settings are replaced.
  TSendMail mail;
  mail.AdressTo = QStringList{r.Destinataire};
  mail.Subject = Sujet();
  mail.Msg = QStringList{QStringLiteral("badges virtuels")};
  mail.Files = QStringList{fichier};
  mail.Envoyer();
}
