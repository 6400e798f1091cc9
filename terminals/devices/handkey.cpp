/*
 * Edits the hand readers and hand templates, archives and restores templates, and builds the query
 * of the scores. Edits gather in client datasets as pending changes until AppliquerOuLever sends
 * them to the database. Operations of several steps run inside InWriteTransaction, so that they
 * are kept or undone as a whole. Templates travel between the current table, the archive and a
 * file through copierChamps, which matches fields by name. The score query depends on its filter
 * alone and shares no state with the rest.
 */
#include "terminals/devices/handkey.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/server_rdm.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include <exception>

namespace {

// The fields that make up a template wherever it is stored. What belongs to one side only, such as
// the archive's DATE_TIME or the joined name, is left out and must be set separately.
const QStringList ChampsEmpreinte = {
    QStringLiteral("ID"), QStringLiteral("INDIVIDU"), QStringLiteral("AUTHORITYLEVEL"),
    QStringLiteral("REJECTTHRESHOLD"), QStringLiteral("T0"), QStringLiteral("T1"), QStringLiteral("T2"),
    QStringLiteral("T3"), QStringLiteral("T4"), QStringLiteral("T5"), QStringLiteral("T6"), QStringLiteral("T7"),
    QStringLiteral("T8")};

// The template's values by name, where both sides have the field.
void copierChamps(DataSet& source, DataSet& cible) {
  for (const QString& nom : ChampsEmpreinte) {
    Field* s = source.FindField(nom);
    Field* c = cible.FindField(nom);
    // A field missing on either side is skipped without error, so the target keeps whatever it had
    // there.
    if (s && c) c->SetValue(s->Value());
  }
}

// Makes a condition fit to follow "where 1=1". "badge>0" becomes " and badge>0", "AND badge>0"
// keeps its own AND, and a blank condition adds nothing.
QString avecEt(const QString& condition) {
  const QString c = condition.trimmed();
  if (c.isEmpty()) return QString();
  if (c.startsWith(QLatin1String("and "), Qt::CaseInsensitive)) return QLatin1Char(' ') + c;
  return QStringLiteral(" and ") + c;
}

// To be called before a dataset runs its first query, since this gives it the connection. The
// in-memory datasets used for template files do without it.
void lier(TZylClientDataSet& ds) {
  BindToGlobalConnection(ds);
  ds.SetReconcileErrorMode(3);
}

}  // namespace

void AppliquerOuLever(TZylClientDataSet& dataset, int maxErreurs) {
  // Posted first because a record still being edited is not yet among the changes counted on the
  // next line.
  if (dataset.State() != DataSetState::Browse && dataset.Active()) dataset.Post();
  if (dataset.ChangeCount() == 0) return;
  // With maxErreurs at 0 a refused record becomes an exception, which also makes the surrounding
  // transaction fail. With -1 refusals are tolerated and the caller is not told of them.
  if (dataset.ApplyUpdates(maxErreurs) > 0 && maxErreurs == 0) throw Error(dataset.LastReconcileError());
}

// ------------------------------------------------------------------ readers

const QStringList TLecteursHandKey::ColonnesOptionnelles = {QStringLiteral("COMNUM"),
                                                            QStringLiteral("NO_CONTROL_CREDIT"),
                                                            QStringLiteral("NO_CONTROL_ACCES"),
                                                            QStringLiteral("NO_CONTROL")};

TLecteursHandKey::TLecteursHandKey() {
  lier(lecteurs_);
  lier(handkey_);
  lier(services_);
  lecteurs_.SetIdKeyOnly(true);
  handkey_.SetIdKeyOnly(true);
}

void TLecteursHandKey::Ouvrir() {
  handkey_.OpenSQL(QStringLiteral("select * from LECTEUR_HANDKEY"));
  // The columns are read from the table itself, in capitals, because some of them are optional and
  // Ajouter may only set those that exist.
  colonnes_.clear();
  for (int i = 0; i < handkey_.FieldCount(); ++i) colonnes_ << handkey_.Fields(i).FieldName().toUpper();
  services_.OpenSQL(QStringLiteral(" select * from SERVICE where ID<>2"));
  lecteurs_.OpenSQL(QStringLiteral("select * from LECTEUR where id in(select id from LECTEUR_HANDKEY)"));
  // Comes last, as it needs both lists open to put the detail on the current reader.
  Suivre();
}

// Keeps handkey_ on the row with the same ID as the current reader. To be called after the cursor
// of lecteurs_ has moved, otherwise the details shown would be another reader's.
void TLecteursHandKey::Suivre() {
  if (!lecteurs_.Active() || !handkey_.Active() || lecteurs_.IsEmpty()) return;
  // Details being typed are posted before the cursor leaves their row.
  if (handkey_.State() != DataSetState::Browse) handkey_.Post();
  handkey_.Locate(QStringLiteral("ID"), lecteurs_.FieldByName(QStringLiteral("ID")).Value());
}

int TLecteursHandKey::Ajouter() {
  if (lecteurs_.State() != DataSetState::Browse) lecteurs_.Post();
  if (handkey_.State() != DataSetState::Browse) handkey_.Post();
  TServeurRDM* serveur = ServeurRDM();
  // Checked before either Append, so a missing server leaves no half-added reader.
  if (!serveur) throw Error(QStringLiteral("Le module serveur n'est pas démarré"));
  // One ID serves both rows: it is the only link between a reader and its details.
  const int id = serveur->GetNewId(QStringLiteral("LECTEUR")).toInt();
  lecteurs_.Append();
  lecteurs_.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
  lecteurs_.FieldByName(QStringLiteral("SERVICE")).SetAsInteger(1);
  lecteurs_.Post();
  handkey_.Append();
  handkey_.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
  handkey_.FieldByName(QStringLiteral("ACTIF")).SetAsInteger(1);
  // The flags start at 0 where the table has them. COMNUM is not a flag and stays unset for the
  // user to fill in.
  for (const QString& c : ColonnesOptionnelles)
    if (c != QLatin1String("COMNUM") && ColonneExiste(c)) handkey_.FieldByName(c).SetAsInteger(0);
  handkey_.Post();
  lecteurs_.Locate(QStringLiteral("ID"), id);
  return id;
}

void TLecteursHandKey::Supprimer() {
  if (!lecteurs_.Active() || lecteurs_.IsEmpty()) return;
  // Cancelled and not posted: edits on a row about to be deleted need not pass validation.
  if (lecteurs_.State() != DataSetState::Browse) lecteurs_.Cancel();
  if (handkey_.State() != DataSetState::Browse) handkey_.Cancel();
  // Read before Delete, which moves the cursor to another reader and would give the wrong ID for
  // the details.
  const QVariant id = lecteurs_.FieldByName(QStringLiteral("ID")).Value();
  lecteurs_.Delete();
  if (handkey_.Locate(QStringLiteral("ID"), id)) handkey_.Delete();
  Suivre();
}

bool TLecteursHandKey::Modifie() const {
  // The states are tested as well as the counts, since a record being typed has not yet become a
  // pending change.
  return lecteurs_.ChangeCount() > 0 || handkey_.ChangeCount() > 0 ||
         lecteurs_.State() != DataSetState::Browse || handkey_.State() != DataSetState::Browse;
}

void TLecteursHandKey::Valider() {
  if (lecteurs_.State() != DataSetState::Browse) lecteurs_.Post();
  if (handkey_.State() != DataSetState::Browse) handkey_.Post();
  // Both tables go in one transaction: if the details are refused, the reader's row is not kept
  // without them.
  lecteurs_.InWriteTransaction([&] {
    AppliquerOuLever(lecteurs_);
    AppliquerOuLever(handkey_);
  });
}

// ------------------------------------------------------------------ templates

// INDIVIDU keeps its own name: the selection's joins and conditions name it
// so, and Firebird refuses a table's name once it is given an alias.
const QString THandKeyUsers::Requete = QStringLiteral(
    "select HU.*,INDIVIDU.nom,INDIVIDU.prenom from HANDKEY_USERS HU  left join INDIVIDU on INDIVIDU.badge=HU.id ");

THandKeyUsers::THandKeyUsers() {
  lier(empreintes_);
  empreintes_.SetIdKeyOnly(true);
}

void THandKeyUsers::Charger() {
  // A sort left from an earlier display would take precedence over the order by of the query.
  empreintes_.SetIndexFieldNames(QString());
  empreintes_.OpenSQL(Requete + QStringLiteral("order by HU.id"));
  appliquerFiltres();
}

void THandKeyUsers::ChargerSelection(const QString& jointures, const QString& condition) {
  // The filter on templates without a person is dropped, as a selection is made through INDIVIDU.
  // The administrators' filter stays in force.
  filtreSansIndividu_.clear();
  empreintes_.SetIndexFieldNames(QString());
  empreintes_.OpenSQL(Requete + jointures + QStringLiteral(" where 1=1 ") + avecEt(condition));
  appliquerFiltres();
}

// Proposes one more than the highest stored ID, for instance 42 after 41. Templates added but not
// yet applied are not seen, which is one reason why verifierIdLibre looks in both places.
int THandKeyUsers::IdPropose() {
  TZylClientDataSet q;
  lier(q);
  return q.GetSQLInteger(QStringLiteral("select max(id)+1 as maxid from HANDKEY_USERS"));
}

void THandKeyUsers::verifierIdLibre(int id) {
  TZylClientDataSet q;
  lier(q);
  const bool pris = q.GetSQLInteger(QStringLiteral("select count(*) from HANDKEY_USERS where ID = ") + IntToSQL(id)) > 0;
  // The Locate catches an ID added in memory and not yet written. When it finds one, the cursor
  // stays on that template.
  if (pris || empreintes_.Locate(QStringLiteral("ID"), id))
    throw Error(QStringLiteral("L'empreinte %1 existe déjà").arg(id));
}

void THandKeyUsers::Ajouter(int id) {
  verifierIdLibre(id);
  empreintes_.Append();
  empreintes_.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
  // A new template starts without administrator rights; the administrators' filter keeps levels
  // above 0.
  empreintes_.FieldByName(QStringLiteral("AUTHORITYLEVEL")).SetAsInteger(0);
  empreintes_.Post();
}

void THandKeyUsers::Copier(int id) {
  if (!empreintes_.Active() || empreintes_.IsEmpty()) throw Error(QStringLiteral("Aucune empreinte sélectionnée"));
  QVariantList valeurs;
  static const QStringList copies = {QStringLiteral("T0"), QStringLiteral("T1"), QStringLiteral("T2"),
                                     QStringLiteral("T3"), QStringLiteral("T4"), QStringLiteral("T5"),
                                     QStringLiteral("T6"), QStringLiteral("T7"), QStringLiteral("T8"),
                                     QStringLiteral("REJECTTHRESHOLD")};
  // The values are taken before the check and the Append, both of which can leave the source
  // record.
  for (const QString& c : copies) valeurs << empreintes_.FieldByName(c).Value();
  verifierIdLibre(id);
  empreintes_.Append();
  try {
    empreintes_.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
    for (int i = 0; i < copies.size(); ++i) empreintes_.FieldByName(copies[i]).SetValue(valeurs[i]);
    // The authority level is not inherited: the copy of an administrator's template starts at 0.
    empreintes_.FieldByName(QStringLiteral("AUTHORITYLEVEL")).SetAsInteger(0);
    empreintes_.Post();
  } catch (...) {
    // Leaves insert mode, so that the failed copy does not remain as an open record, then lets the
    // error through.
    empreintes_.Cancel();
    throw;
  }
}

void THandKeyUsers::Valider() { AppliquerOuLever(empreintes_); }

// Joins the filters in force, for example "AUTHORITYLEVEL>0 and NOM is null". With the dataset
// closed nothing is applied, but the texts are kept and take effect at the next load.
void THandKeyUsers::appliquerFiltres() {
  QStringList f;
  if (!filtreAdmin_.isEmpty()) f << filtreAdmin_;
  if (!filtreSansIndividu_.isEmpty()) f << filtreSansIndividu_;
  if (!empreintes_.Active()) return;
  empreintes_.SetFilter(f.join(QStringLiteral(" and ")));
  empreintes_.SetFiltered(!f.isEmpty());
}

void THandKeyUsers::FiltrerAdministrateurs(bool oui) {
  filtreAdmin_ = oui ? QStringLiteral("AUTHORITYLEVEL>0") : QString();
  appliquerFiltres();
}

void THandKeyUsers::FiltrerSansIndividu(bool oui) {
  // NOM comes from a left join on the badge, so it is null when no person carries the template's
  // number.
  filtreSansIndividu_ = oui ? QStringLiteral("NOM is null") : QString();
  appliquerFiltres();
}

bool THandKeyUsers::AllerANom(const QString& debut) {
  if (!empreintes_.Active() || debut.isEmpty()) return false;
  // The first letters are enough and capitals do not matter.
  return empreintes_.Locate(QStringLiteral("NOM"), debut, LocateOption::CaseInsensitive | LocateOption::PartialKey);
}

bool THandKeyUsers::AllerAId(const QString& texte) {
  if (!empreintes_.Active() || texte.trimmed().isEmpty()) return false;
  bool ok = false;
  const int id = texte.trimmed().toInt(&ok);
  // Text that is not a number, or is too large for an int, is logged and treated as not found,
  // without an error for the user.
  if (!ok) {
    LogDiagnostic(QStringLiteral("'%1' n'est pas un numéro d'empreinte").arg(texte));
    return false;
  }
  return empreintes_.Locate(QStringLiteral("ID"), id);
}

int THandKeyUsers::SupprimerSansIndividu() {
  TZylClientDataSet q;
  lier(q);
  // Counted before the delete with the same condition, since afterwards there is nothing left to
  // count.
  const int n = q.GetSQLInteger(QStringLiteral(
      "select count(*) from HANDKEY_USERS HU where not exists (select badge from individu where badge=HU.ID)"));
  q.ExecSQL(QStringLiteral(
      "delete from HANDKEY_USERS  HU where not exists (select badge from individu where badge=HU.ID)"));
  // The delete went straight to the database, so an open list must be read again to lose the rows;
  // the current ID is kept where possible.
  if (empreintes_.Active()) ReopenKeepingId(empreintes_);
  return n;
}

// Deletes the templates the filter lets through; those it hides stay. The deletions and the
// optional badge setting share one transaction.
void THandKeyUsers::SupprimerAffichees(bool effacerBadges) {
  if (!empreintes_.Active()) return;
  if (empreintes_.State() != DataSetState::Browse) empreintes_.Post();
  try {
    empreintes_.InWriteTransaction([&] {
      if (effacerBadges) {
        TZylClientDataSet q;
        lier(q);
        // A USER_TRANSACTION variable in Firebird lasts as long as its transaction. It is
        // therefore set inside it and before the deletes are applied; set outside, it would be
        // gone when they run.
        q.GetSQLValue(QStringLiteral(
            "select rdb$set_context('USER_TRANSACTION', 'HANDKEY_BADGE_NULL', '1') from rdb$database"));
      }
      // After each deletion the next record becomes the current one, which is why the loop has no
      // Next.
      empreintes_.First();
      while (!empreintes_.Eof() && !empreintes_.IsEmpty()) empreintes_.DeleteCurrent();
      // A template gone meanwhile is refused by the apply and passed over;
      // the others are deleted.
      AppliquerOuLever(empreintes_, -1);
    });
  } catch (...) {
    // Puts the rows back in the list when the transaction fails, otherwise they would look deleted
    // and be sent again later.
    empreintes_.CancelUpdates();
    throw;
  }
  // Reloads the whole table under the filters in force, even if a selection was displayed before.
  Charger();
}

void THandKeyUsers::SupprimerSelection(const QString& jointures, const QString& condition) {
  TZylClientDataSet q;
  lier(q);
  // Both statements use the same text, so they address the same persons.
  const QString ou = jointures + QStringLiteral(" where 1=1 ") + avecEt(condition);
  try {
    // The order matters: the templates are found through INDIVIDU.badge, which the second
    // statement empties. One transaction keeps a badge from being cleared when the other step
    // fails.
    q.InWriteTransaction([&] {
      // The columns are named by their table: the selection's joins bring
      // other tables with an ID.
      q.ExecSQL(QStringLiteral("delete from HANDKEY_USERS where ID in (select INDIVIDU.badge from INDIVIDU ") + ou +
                QLatin1Char(')'));
      q.ExecSQL(QStringLiteral("update INDIVIDU set BADGE=null where id in (select INDIVIDU.id from INDIVIDU ") + ou +
                QLatin1Char(')'));
    });
  } catch (const std::exception& e) {
    throw Error(QStringLiteral("Mise à jour impossible : ") + MessageException(e));
  }
}

void THandKeyUsers::SauvegarderFichier(const QString& chemin) {
  if (!empreintes_.Active()) throw Error(QStringLiteral("Aucune empreinte affichée"));
  if (empreintes_.State() != DataSetState::Browse) empreintes_.Post();
  // The displayed rows are copied to a plain dataset, so the file holds what the filter shows,
  // without pending changes. The cursor ends on the last template.
  TZylClientDataSet copie;
  for (int i = 0; i < empreintes_.FieldCount(); ++i) {
    const Field& f = empreintes_.Fields(i);
    copie.FieldDefs().Add(f.FieldName(), f.DataType(), f.Size());
  }
  copie.CreateDataSet();
  for (empreintes_.First(); !empreintes_.Eof(); empreintes_.Next()) {
    copie.Append();
    for (int i = 0; i < empreintes_.FieldCount(); ++i) copie.Fields(i).SetValue(empreintes_.Fields(i).Value());
    copie.Post();
  }
  copie.SaveToFile(chemin);
}

void THandKeyUsers::ChargerFichier(const QString& chemin) {
  TZylClientDataSet fichier;
  fichier.LoadFromFile(chemin);
  // Checked before the table is emptied, so a file of another kind is refused with the templates
  // still in place.
  for (const QString& c : {QStringLiteral("ID"), QStringLiteral("T0"), QStringLiteral("T8")})
    if (!fichier.FindField(c))
      throw Error(QStringLiteral("Le fichier %1 ne contient pas d'empreintes").arg(chemin));
  TZylClientDataSet cible;
  lier(cible);
  cible.SetIdKeyOnly(true);
  // The delete and the inserts stand or fall together: if one record is refused, the former
  // templates remain.
  cible.InWriteTransaction([&] {
    cible.ExecSQL(QStringLiteral("delete from HANDKEY_USERS"));
    cible.OpenSQL(QStringLiteral("select * from HANDKEY_USERS"));
    for (fichier.First(); !fichier.Eof(); fichier.Next()) {
      cible.Append();
      // The file may also carry the joined names; they are not template fields and are left
      // behind.
      copierChamps(fichier, cible);
      cible.Post();
    }
    AppliquerOuLever(cible);
  });
  Charger();
}

// ------------------------------------------------------------------ archive

THandKeyArchive::THandKeyArchive() {
  lier(archives_);
  lier(lecteurs_);
  // Opened as soon as the object is built, so the global connection must be ready by then.
  lecteurs_.OpenSQL(QStringLiteral("select lh.id,l.designation from LECTEUR_HANDKEY lh  join lecteur l on l.id=lh.id"));
}

namespace {
const QString RequeteArchive = QStringLiteral(
    "select INDIVIDU.nom,INDIVIDU.prenom, l.designation as lecteurDes, HU.* from HANDKEY_USERS_ARCHIVE HU  left join "
    "INDIVIDU on INDIVIDU.badge=HU.id  left join lecteur l on l.id=hu.lecteur ");

// A reader of 0 or less means all readers and adds no condition.
QString conditionLecteur(int lecteur) {
  return lecteur > 0 ? QStringLiteral(" and hu.lecteur = ") + IntToSQL(lecteur) : QString();
}
}  // namespace

void THandKeyArchive::Afficher(DateTime jour, int numero, int lecteur) {
  QString sql = RequeteArchive + QStringLiteral(" where 1=1 ");
  if (numero > 0) sql += QStringLiteral(" and  hu.id = ") + IntToSQL(numero);
  // DATE_TIME holds the hour too; the cast makes each moment of the day match.
  sql += QStringLiteral(" and cast(DATE_TIME as date) = ") + DateToSQL(jour) + conditionLecteur(lecteur) +
         QStringLiteral(" order by LECTEUR, DATE_TIME desc ");
  archives_.SetIndexFieldNames(QString());
  archives_.OpenSQL(sql);
}

void THandKeyArchive::AfficherSelection(const QString& jointures, const QString& condition, int lecteur) {
  archives_.SetIndexFieldNames(QString());
  archives_.OpenSQL(RequeteArchive + jointures + QStringLiteral(" where 1=1 ") + avecEt(condition) +
                    conditionLecteur(lecteur) + QStringLiteral(" order by HU.id, LECTEUR, DATE_TIME desc "));
}

int THandKeyArchive::archiver(const QString& condition) {
  // Taken once, so all the templates of one archiving carry the same moment and can be recognised
  // as a set.
  const DateTime moment = DateTime::now();
  TZylClientDataSet courantes, archive;
  lier(courantes);
  lier(archive);
  int n = 0;
  archive.InWriteTransaction([&] {
    courantes.OpenSQL(QStringLiteral("select * from HANDKEY_USERS ") + condition + QStringLiteral(" order by id"));
    // The condition is never true: it opens the archive with its fields but no rows, which is all
    // that appending needs.
    archive.OpenSQL(QStringLiteral("select * from HANDKEY_USERS_ARCHIVE where 1=2"));
    for (courantes.First(); !courantes.Eof(); courantes.Next()) {
      archive.Append();
      copierChamps(courantes, archive);
      archive.FieldByName(QStringLiteral("DATE_TIME")).SetAsDateTime(moment);
      archive.Post();
      ++n;
    }
    AppliquerOuLever(archive);
  });
  return n;
}

int THandKeyArchive::Archiver() { return archiver(QString()); }

void THandKeyArchive::remplacerCourante(TZylClientDataSet& courantes) {
  const QVariant id = archives_.FieldByName(QStringLiteral("ID")).Value();
  // Edits the current template with the archived ID, or adds it if it has since been deleted.
  // Locating first avoids a second row with the same ID.
  if (courantes.Locate(QStringLiteral("ID"), id))
    courantes.Edit();
  else
    courantes.Append();
  copierChamps(archives_, courantes);
  courantes.Post();
}

void THandKeyArchive::RemplacerAffichees(bool archiverAvant, ProgressionEnCours* progression) {
  if (!archives_.Active()) return;
  TZylClientDataSet courantes;
  lier(courantes);
  courantes.SetIdKeyOnly(true);
  courantes.InWriteTransaction([&] {
    // Done before the current templates are read and changed, so the archive receives the values
    // about to be replaced.
    if (archiverAvant) archiver(QString());
    courantes.OpenSQL(QStringLiteral("select * from HANDKEY_USERS "));
    int n = 0;
    for (archives_.First(); !archives_.Eof(); archives_.Next()) {
      remplacerCourante(courantes);
      // Reports at every 13th template (13, 26, 39), which spares the display an update per row.
      // Without a progression n is not counted, and nothing else uses it.
      if (progression && ++n % 13 == 0) progression->Position(n);
    }
    AppliquerOuLever(courantes);
  });
}

void THandKeyArchive::RemplacerSelectionnee(bool archiverAvant) {
  if (!archives_.Active() || archives_.IsEmpty()) throw Error(QStringLiteral("Aucune empreinte archivée sélectionnée"));
  const qint64 id = archives_.FieldByName(QStringLiteral("ID")).AsLargeInt();
  TZylClientDataSet courantes;
  lier(courantes);
  courantes.SetIdKeyOnly(true);
  courantes.InWriteTransaction([&] {
    // Archives just the template being replaced, unlike RemplacerAffichees, which archives the
    // whole table.
    if (archiverAvant) archiver(QStringLiteral("where id = ") + IntToSQL(id));
    courantes.OpenSQL(QStringLiteral("select * from HANDKEY_USERS "));
    remplacerCourante(courantes);
    AppliquerOuLever(courantes);
  });
}

void THandKeyArchive::PasserSansControle() {
  TZylClientDataSet q;
  lier(q);
  // There is no where clause, so each template loses its T1 to T8, while T0 and the threshold
  // stay. The former values can be had back only from an archive or a saved file, and an open list
  // shows the change once reloaded.
  q.ExecSQL(QStringLiteral(
      "update HANDKEY_USERS set t1=255, t2=255, t3=255, t4=255, t5=255, t6=255, t7=255, t8=255"));
}

// ------------------------------------------------------------------ scores

QString THandKeyScore::Requete(const TFiltreScore& f) {
  QString sql = QStringLiteral(
      " select s.HANDKEY_USERS as Badge,s.JOURHEURE as Jour,s.SCORE as score, h.designation as acces,i.nom,i.prenom "
      "from HANDKEYUSER_SCORE S  left join INDIVIDU i on i.badge=s.HANDKEY_USERS  left join HAND_ACCES H on "
      "h.id=s.HAND_ACCES  where  ");
  // The text above ends on "where", so the date range must come first; the optional conditions
  // after it each begin with "and".
  sql += SQLDateBetween(QStringLiteral("s.JOURHEURE"), f.Debut, f.Fin);
  // 0 counts as an access like the others; a negative value means no choice.
  if (f.Acces >= 0) sql += QStringLiteral(" and s.HAND_ACCES = ") + QString::number(f.Acces);
  // Strictly above: with a minimum of 50, a score of 50 is left out. 0 turns the condition off.
  if (f.ScoreMinimum != 0) sql += QStringLiteral(" and SCORE>") + QString::number(f.ScoreMinimum);
  const QString numero = f.Numero.trimmed();
  if (!numero.isEmpty()) {
    bool ok = false;
    // The query gets the parsed number and not the typed text: " 12 " becomes 12, while "12a"
    // raises the error and no query is built.
    const qint64 n = numero.toLongLong(&ok);
    if (!ok) throw Error(QStringLiteral("'%1' n'est pas un numéro d'empreinte").arg(numero));
    sql += QStringLiteral(" and s.HANDKEY_USERS=") + QString::number(n);
  }
  return sql + QStringLiteral(" order by s.ID ");
}
