/*
 * Runs deletions and repairs over whole sets of rows through the dataset the caller passes in. A
 * function takes selection text or a period, asks for confirmation where it deletes or resets
 * figures, runs its statements and shows a closing message. Apart from the definitive deletion of
 * individuals, which calls ExecuteSQL directly, the writes go through InWriteTransaction, and the
 * message comes after it returns, so an exception skips the success text. The dataset is shared
 * between reading and writing: rows are copied into a list and the dataset closed before it runs
 * the updates.
 */
#include "admin/outils_maintenance.h"
#include "admin/editeurs_regles.h"
#include "admin/outils_sql.h"
#include "foundation/common/messages.h"
#include "foundation/data/sans_triggers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include <QtCore/QSet>

using namespace OutilsSql;

namespace {

// Cuts the time off, so that a period starts at midnight whatever hour the caller's value carries.
QVariant date(DateTime d) { return QVariant::fromValue(d.datePart()); }
// Exclusive upper bound of a period: the day after its last day. For 1 to 31 January the
// statements test >= 1 January and < 1 February, so a row stamped on the 31st at 18:00 is still
// inside.
QVariant lendemain(DateTime d) { return QVariant::fromValue(d.datePart().addDays(1)); }

// The statements of `body` in one transaction, past the user triggers.
void sansTriggers(TZylClientDataSet& requete, const std::function<void()>& body) {
  requete.InWriteTransaction([&] {
    // SansTriggers works on a transaction, not on a dataset, so the one InWriteTransaction opened
    // is fetched here. Without it the body must not run: the exception leaves before any
    // statement.
    SqlConnection* connexion = requete.BoundSQLConnection();
    if (!connexion || !connexion->ActiveTransaction()) throw Error(S("Aucune transaction pour la suppression"));
    // Lives until the lambda returns, so body() runs entirely within its lifetime and inside the
    // same transaction.
    SansTriggers sans(*connexion->ActiveTransaction());
    body();
  });
}

}  // namespace

bool SupprimerIndividusDefinitivement(TZylClientDataSet& requete, const QString& condition) {
  // Nobody picked: said at once (the statement would have no condition).
  if (condition.trimmed().isEmpty()) {
    AfficheMessage(S("Aucun individu sélectionné"));
    return false;
  }
  if (!DemandeOuiNon(S("Attention, vous allez supprimer définitivement les individus sélectionnés. \r\rConfirmez ?"),
                     false)) {
    AfficheMessage(S("Suppression annulée"));
    return false;
  }
  // The condition is pasted as it stands after "where", so it must be a complete SQL condition on
  // INDIVIDU. SansTriggers is not used here, unlike for the movements and passages.
  requete.ExecuteSQL(S("delete from individu where ") + condition);
  AfficheMessage(S("Suppression terminée"));
  return true;
}

QString NoteSuppressionMouvements() {
  return S("Attention : La suppression des mouvements se fait sans mise à jour \r\ndes porte-monnaie");
}

QString NoteSuppressionPassages() {
  return S("Attention : La suppression des passages se fait sans mise à jour \r\ndes porte-monnaie");
}

bool SupprimerMouvementsPeriode(TZylClientDataSet& requete, const QString& textePeriode, DateTime debut,
                                DateTime fin) {
  // A refusal returns before any transaction is opened and shows no message, unlike the deletion
  // of individuals, which announces the cancellation.
  if (!Confirmer(S("Confirmer la suppression des mouvements : ") + textePeriode)) return false;
  sansTriggers(requete, [&] {
    // Their lines go with them (the schema's cascade).
    Executer(requete, S("delete from FINANCES where date_encaissement >= :DEBUT and date_encaissement < :FIN"),
             {date(debut), lendemain(fin)});
  });
  AfficheMessage(S("Les mouvements ont été supprimés"));
  return true;
}

bool SupprimerPassagesPeriode(TZylClientDataSet& requete, const QString& textePeriode, DateTime debut, DateTime fin) {
  if (!Confirmer(S("Confirmer la suppression des passages : ") + textePeriode)) return false;
  sansTriggers(requete, [&] {
    // Both statements must keep the same bounds: the rows that lose their PORTE_MONNAIE here are
    // exactly those deleted next. In one transaction, a failed delete also brings the links back.
    Executer(requete, S("update PASSAGE set PORTE_MONNAIE = null where jour >= :DEBUT and jour < :FIN"),
             {date(debut), lendemain(fin)});
    Executer(requete, S("delete from PASSAGE where jour >= :DEBUT and jour < :FIN"), {date(debut), lendemain(fin)});
  });
  AfficheMessage(S("Les passages ont été supprimés. \r Il est vivement conseillé d'effectuer une réindexation de la "
                   "base si le nombre de passages supprimés est important."));
  return true;
}

// Joins the non-blank frame conditions with AND, adds the status and ends on the service test. The
// conditions are not put in parentheses, so one that contains OR must bring its own. The result
// relies on the aliases of the query in ResetPorteMonnaieCafeteria: pm is PORTE_MONNAIE, i is
// individu.
QString WhereResetCafeteria(const QStringList& conditionsCadres, bool eleve, bool commensal) {
  QString condition;
  for (const QString& c : conditionsCadres) {
    if (c.trimmed().isEmpty()) continue;
    if (!condition.isEmpty()) condition += S(" AND ");
    condition += c;
  }
  // Both boxes ticked or both clear means no filter on the status. With just one ticked, commensal
  // gives 2 and eleve gives 1.
  if (commensal != eleve) {
    if (!condition.isEmpty()) condition += S(" AND ");
    condition += S(" statut =") + (commensal ? S("2") : S("1"));
  }
  if (condition.isEmpty()) return S(" where ") + S(" pm.service=5 ");
  return S(" where ") + condition + S(" and ") + S(" pm.service=5 ");
}

// `where` must come from WhereResetCafeteria or have its form: it starts with " where " and is
// closed here by the parenthesis of the subquery. The left join keeps wallets without an
// individual while no condition bears on the individual; a comparison on an individu column drops
// them, since it meets null there.
bool ResetPorteMonnaieCafeteria(TZylClientDataSet& requete, const QString& where) {
  if (!Confirmer(S("Confirmer la remise à zéro des comptes de cafétéria pour les individus sélectionnés ?")))
    return false;
  {
    // The enclosing braces end the progress display before the closing message is shown.
    ProgressionEnCours attente(S("Traitement en cours ..."));
    requete.InWriteTransaction([&] {
      requete.ExecuteSQL(S("update PORTE_MONNAIE set consomme=0, paye=0 where id in  (select pm.id from PORTE_MONNAIE "
                           "pm left join individu i on pm.individu=i.id ") +
                         where + S(")"));
    });
  }
  AfficheMessage(S("Traitement terminé"));
  return true;
}

// ---------------------------------------------------------------- photos

namespace {
QString sansDernierDossier(const QString& chemin) {
  const qsizetype n = std::max(chemin.lastIndexOf(QLatin1Char('\\')), chemin.lastIndexOf(QLatin1Char('/')));
  return n < 0 ? QString() : chemin.left(n);
}
}  // namespace

// The first call removes the file name, the second the folder holding it. "D:\P\x.jpg" gives
// "D:\P", then "D:"; a bare "x.jpg" gives an empty text at both steps.
QString DossierPhotoCandidat(const QString& fichier) { return sansDernierDossier(sansDernierDossier(fichier)); }

QStringList DossiersPhotosCandidats(TZylClientDataSet& requete) {
  Preparer(requete, S("select id,photo_filename from INDIVIDU where photo_filename is not null and photo_filename<>''"),
           {});
  requete.Open();
  QStringList dossiers;
  // The set answers "already met?" while the list keeps the order of the rows. The comparison is
  // exact, so two spellings of a folder that differ in case are both listed.
  QSet<QString> vus;
  const int total = requete.RecordCount();
  // The range is a tenth longer than the row count: 200 rows give 220, so the bar is not full when
  // the loop ends.
  ProgressionEnCours progression(S("Traitement en cours ..."), total + total / 10);
  int n = 0;
  for (requete.First(); !requete.Eof(); requete.Next()) {
    const QString dossier = DossierPhotoCandidat(requete.Fields(1).AsString());
    if (!vus.contains(dossier)) {
      vus.insert(dossier);
      dossiers << dossier;
    }
    // The bar moves at rows 100, 200 and so on; with fewer than 100 rows it stays where it began.
    if (++n % 100 == 0) progression.Position(n);
  }
  requete.Close();
  return dossiers;
}

QString RemplacerDossierPhoto(const QString& fichier, const QString& ancien, const QString& nouveau) {
  // indexOf finds an empty text at position 0, so without this test `nouveau` would be put in
  // front of every path.
  if (ancien.isEmpty()) return fichier;
  const qsizetype n = fichier.indexOf(ancien, 0, Qt::CaseInsensitive);
  if (n < 0) return fichier;
  // The match may lie anywhere in the path, not just at its start. The cut uses the length of
  // `ancien`, and what follows keeps its own case.
  return fichier.left(n) + nouveau + fichier.mid(n + ancien.size());
}

int ReecrireDossierPhotos(TZylClientDataSet& requete, const QString& ancien, const QString& nouveau) {
  Preparer(requete, S("select id,photo_filename from INDIVIDU where photo_filename is not null and photo_filename<>''"),
           {});
  requete.Open();
  QList<QPair<int, QString>> changements;
  for (requete.First(); !requete.Eof(); requete.Next()) {
    const QString avant = requete.Fields(1).AsString();
    const QString apres = RemplacerDossierPhoto(avant, ancien, nouveau);
    // Only paths whose text really changes are kept, so the returned count leaves out those
    // without a match and those where the replacement gives the same text.
    if (apres != avant) changements.append({requete.Fields(0).AsInteger(), apres});
  }
  requete.Close();
  // INDIVIDU.PHOTO_FILENAME holds 255 characters: a path the new folder
  // makes longer is said before any is rewritten, never cut.
  constexpr int largeurChemin = 255;
  // The whole list is checked before the transaction opens, so one path of 256 characters stops
  // the rewrite of all the others. Exactly 255 is accepted.
  for (const auto& [id, chemin] : changements)
    if (chemin.size() > largeurChemin)
      throw Error(S("Le chemin de la photo de l'individu ") + QString::number(id) + S(" deviendrait « ") + chemin +
                  S(" » de ") + QString::number(chemin.size()) + S(" caractères, ") + QString::number(largeurChemin) +
                  S(" au plus : aucun chemin n'a été changé."));
  requete.InWriteTransaction([&] {
    for (const auto& [id, chemin] : changements)
      Executer(requete, S("update INDIVIDU set PHOTO_FILENAME = :P where ID = :ID"), {chemin, id});
  });
  AfficheMessage(S("Traitement terminé"));
  // With nothing to change the transaction runs no update, the message is still shown and the
  // result is 0.
  return int(changements.size());
}

// ---------------------------------------------------------------- homonyms

QStringList FusionnerDivisionsHomonymes(TZylClientDataSet& requete) {
  QStringList memo;
  // Everything from the empty divisions to the last delete shares this transaction, so a refusal
  // at the end also restores the divisions and links changed earlier.
  requete.InWriteTransaction([&] {
    // 1. Without individuals (NOT EXISTS: an individual without division
    // must not make the statement delete nothing), each with its access
    // rules, suspensions and fees, as its window deletes one.
    for (const QString& vide : requete.GetSQLStringList(
             S("select ID from division d where not exists(select 1 from individu i where i.division = d.id)")))
      SupprimerDivision(requete, vide.toInt());
    // 2.
    Preparer(requete, S("select ID, DESIGNATION, CYCLE, PRIMEENTREE from DIVISION order by DESIGNATION, CYCLE desc, "
                        "PRIMEENTREE desc"),
             {});
    requete.Open();
    struct Ligne {
      int id;
      QString designation;
    };
    // Read after the empty divisions are gone, so none of them can be chosen as the one kept. The
    // sort puts equal designations side by side, which the loop needs since it compares a row with
    // the current group only.
    QList<Ligne> lignes;
    for (requete.First(); !requete.Eof(); requete.Next())
      lignes.append({requete.Fields(0).AsInteger(), requete.Fields(1).AsString()});
    requete.Close();
    ProgressionEnCours progression(S("Traitement en cours ..."), int(lignes.size()));
    // 3.
    QList<int> fusionnees;
    int gardee = 0;
    QString precedente;
    // Needed because a null QString equals an empty one: without the flag, a first division with
    // an empty designation would be merged into id 0.
    bool premiere = true;
    for (int n = 0; n < lignes.size(); ++n) {
      const Ligne& l = lignes[n];
      // A new designation opens a group and its first row is kept. For three "6A" sorted as
      // cycle/primeentree 2/1, 2/0, 1/0, the 2/1 is kept and the other two are moved onto it, so
      // the memo receives "6A" twice.
      if (premiere || l.designation != precedente) {
        gardee = l.id;
        precedente = l.designation;
        premiere = false;
      } else {
        Executer(requete, S("update INDIVIDU set DIVISION = :GARDEE where DIVISION = :FUSION"), {gardee, l.id});
        // In these tables `valeur` is a division id only where regroupement = 2. Without that
        // test, rows of another grouping with the same number would be redirected too.
        for (const char* table : {"ACCES", "SUSPENSION", "FRAIS_LIEN"})
          Executer(requete,
                   S("update ") + S(table) + S(" set valeur = :GARDEE where regroupement = 2 and valeur = :FUSION"),
                   {gardee, l.id});
        fusionnees << l.id;
        memo << l.designation;
      }
      progression.Position(n + 1);
    }
    // 4.
    if (!fusionnees.isEmpty()) requete.ExecuteSQL(S("delete from DIVISION where ") + ConditionIds(S("id"), fusionnees));
  });
  AfficheMessage(S("Traitement terminé\rVérifier les propriétés des divisions restantes"));
  return memo;
}

// ---------------------------------------------------------------- scholarships

bool AnnulerTraitementBourses(TZylClientDataSet& requete, const QString& condition, DateTime debut, DateTime fin) {
  if (!Confirmer(S("Confirmer la suppression du traitement des bourses"))) return false;
  // Empty for everyone, otherwise a test on INDIVIDU with a leading space, to be set after either
  // "where" or "and". Both statements share it, so they cover the same individuals.
  const QString individus =
      condition.trimmed().isEmpty() ? QString() : S(" INDIVIDU in (select id from individu where ") + condition + S(")");
  try {
    ProgressionEnCours attente(S("Traitement en cours ..."));
    requete.InWriteTransaction([&] {
      // The period does not apply here: the selected individuals' BOURSES rows are reset whatever
      // their date, while the delete below is bounded by it.
      requete.ExecuteSQL(S(" Update BOURSES set traiter = 0, DATE_TRAITEMENT = null ") +
                         (individus.isEmpty() ? QString() : S(" where") + individus));
      Executer(requete,
               S(" delete from FINANCES where TYPE_ENREG in (5,8) and DATE_ENCAISSEMENT >= :DEBUT and "
                 "DATE_ENCAISSEMENT < :FIN") +
                   (individus.isEmpty() ? QString() : S(" and") + individus),
               {date(debut), lendemain(fin)});
    });
  } catch (const std::exception& e) {
    AfficheMessage(S("Erreur, suppression annulée (") + MessageException(e) + S(")"));
    return false;
  }
  AfficheMessage(S("Suppression terminée"));
  return true;
}

// ---------------------------------------------------------------- guardians

namespace {

// Gives each individual with a guardian a filled row behind `colonne`: the existing target is
// overwritten, or a new RESPONSABLE row is inserted and linked. `colonne` is pasted into the SQL,
// so it must be a column name of INDIVIDU, never user text.
void copierColonne(TZylClientDataSet& requete, const QString& colonne, bool nonRenseignes) {
  // The columns come from the database's own catalogue, so a column added to RESPONSABLE is copied
  // without a change here. The trim removes the blanks that pad catalogue names.
  const QStringList colonnes = requete.GetSQLStringList(
      S("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = 'RESPONSABLE' and "
        "trim(rdb$field_name) <> 'ID' order by rdb$field_position"));
  QStringList affectations;
  for (const QString& c : colonnes) affectations << S("t.") + c + S(" = s.") + c;
  // The values are passed in the order the names appear in the text: SOURCE then CIBLE here,
  // NOUVEAU then SOURCE in the insertion.
  const QString miseAJour = S("merge into RESPONSABLE t using (select * from RESPONSABLE where ID = :SOURCE) s on t.ID "
                              "= :CIBLE when matched then update set ") +
                            affectations.join(S(", "));
  const QString insertion = S("insert into RESPONSABLE (ID, ") + colonnes.join(S(", ")) + S(") select :NOUVEAU, ") +
                            colonnes.join(S(", ")) + S(" from RESPONSABLE where ID = :SOURCE");
  // 1. The sources: every individual with a guardian, and his target.
  Preparer(requete,
           S("select i.id, i.responsable, i.") + colonne +
               S(" from individu i join responsable r on i.responsable = r.id order by i.id"),
           {});
  requete.Open();
  struct Source {
    int individu, responsable;
    QVariant cible;
  };
  // The inner join leaves out individuals without a guardian. Two individuals may share a target:
  // they are handled in id order, so in a full copy the last one's guardian stays in it.
  QList<Source> sources;
  for (requete.First(); !requete.Eof(); requete.Next())
    sources.append({requete.Fields(0).AsInteger(), requete.Fields(1).AsInteger(),
                    requete.Fields(2).IsNull() ? QVariant() : QVariant(requete.Fields(2).AsInteger())});
  requete.Close();
  ProgressionEnCours progression(S("Traitement en cours ..."), int(sources.size()));
  // 2 and 3 together.
  requete.InWriteTransaction([&] {
    int n = 0;
    for (const Source& s : sources) {
      progression.Position(++n);
      // A null column becomes 0, which counts as "no target" and leads to an insertion.
      const int cible = s.cible.isValid() ? s.cible.toInt() : 0;
      bool existe = false;
      bool vide = false;
      if (cible) {
        Preparer(requete, S("select coalesce(RESPONSABLE, '') from RESPONSABLE where ID = :ID"), {cible});
        requete.Open();
        // An id that matches no row is treated like a missing target: a new row is created and the
        // column redirected to it.
        existe = !requete.IsEmpty();
        vide = existe && requete.Fields(0).AsString().trimmed().isEmpty();
        requete.Close();
      }
      if (existe) {
        if (nonRenseignes && !vide) continue;
        // A target that is the guardian himself already holds the right data, so nothing is
        // written.
        if (cible != s.responsable) Executer(requete, miseAJour, {s.responsable, cible});
      } else {
        // The number comes from the generator, which a rollback does not wind back: a failed copy
        // leaves a gap in the ids.
        const int nouveau = requete.GetSQLInteger(S("select gen_id(responsable,1) from rdb$database"));
        Executer(requete, insertion, {nouveau, s.responsable});
        Executer(requete, S("update INDIVIDU set ") + colonne + S(" = :R where ID = :ID"), {nouveau, s.individu});
      }
    }
  });
}

}  // namespace

void CopierResponsables(TZylClientDataSet& requete, bool prelevement, bool bourse, bool nonRenseignes) {
  if (!prelevement && !bourse) throw Error(S("Sélectionner Bourses ou/et prélèvement"));
  // The two copies are separate transactions: if the second fails, the first stays done and
  // "terminé" is not shown.
  if (prelevement) copierColonne(requete, S("RESPONSABLE_PRELEV"), nonRenseignes);
  if (bourse) copierColonne(requete, S("RESPONSABLE_BOURSE"), nonRenseignes);
  AfficheMessage(S("terminé"));
}

// ---------------------------------------------------------------- history

const QList<TTableHistorique>& TablesHistorique() {
  static const QList<TTableHistorique> tables{
      {S("Historique des accès"), S("delete from H_ACCES where jour <= "), S("H_ACCES")},
      {S("Historique des modifications ou suppressions de mouvements"), S("delete from H_FINANCE where DATE_MODIF <= "),
       S("H_FINANCE")},
      {S("Historique de suppression des individus"), S("delete from H_INDIVIDU where DATE_DELETE <= "),
       S("H_INDIVIDU")},
      {S("Historique de modification des individus"), S("delete from HM_INDIVIDU where DATE_MODIF <= "),
       S("HM_INDIVIDU")},
      {S("Historique de modification des portes monnaies (par menu accès compte)"),
       S("delete from MODIF_PORTEMONNAIE where DATE_MODIF <= "), S("MODIF_PORTEMONNAIE")},
      {S("Historique des absences"), S("delete from ABSENCES where jour <= "), S("ABSENCES")},
  };
  return tables;
}

QString CompterTableHistorique(TZylClientDataSet& requete, const QString& table) {
  try {
    return QString::number(requete.GetSQLInteger(S("select count(*) from ") + table));
  } catch (const std::exception&) {
    // Closes the dataset after the failed count so that the next one can use it. A "0" therefore
    // does not prove that the table exists.
    requete.Close();
    return S("0");
  }
}

bool TableHistoriqueExiste(TZylClientDataSet& requete, const QString& table) {
  // The catalogue holds names declared without quotes in capitals, so `table` must be given in
  // capitals to be found.
  return requete.GetSQLInteger(S("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ") + QuotedStr(table)) > 0;
}

void ViderTablesHistorique(TZylClientDataSet& requete, const QList<int>& cochees, DateTime date) {
  const QList<TTableHistorique>& tables = TablesHistorique();
  // A first pass over the ticked boxes, before the transaction, so that a missing table is named
  // while nothing has been deleted. Numbers outside the list match no table and are ignored.
  for (int n = 0; n < tables.size(); ++n)
    if (cochees.contains(n) && !TableHistoriqueExiste(requete, tables[n].Table))
      throw Error(S("La table ") + tables[n].Table + S(" n'existe pas dans cette base : elle ne peut être vidée"));
  // The ticked tables go as one: a refusal on one leaves the others whole.
  requete.InWriteTransaction([&] {
    for (int n = 0; n < tables.size(); ++n)
      if (cochees.contains(n)) Executer(requete, tables[n].Requete + S(":JOUR"), {::date(date)});
  });
}
