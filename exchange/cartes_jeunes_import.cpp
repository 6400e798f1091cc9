/*
 * Imports pupils' youth-card files into the INDIVIDU table for three regions, giving each matched
 * person the card number read from the file. For Occitanie and Auvergne-Rhône-Alpes, Importer
 * reads the file into the Fichier dataset, then per row finds the person, lets the region's
 * overrides update or create them, and writes a history row; the dataset's current record carries
 * the result from one step to the next. Grand Est stands apart: ChargerLignes fills its own
 * dataset and Executer then matches and updates, leaving the outcome in NFind for Filtrer to sort.
 * In both flows one transaction covers the file and each row is a unit of its own, so a refused
 * row does not undo its neighbours.
 */
#include "exchange/cartes_jeunes_import.h"
#include "platform/base/fichier_prive.h"
#include "app/data/listes_references.h"
#include "exchange/import_simple.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/ini_file.h"
#include "foundation/common/text_files.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/valeur_trop_longue.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/user_interaction.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {
// Empty text is stored as NULL, so an absent first name or card id does not end up as an empty
// string.
QVariant nulSiVide(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// Ids of 0 or below mean "none chosen" here and are written as NULL.
QVariant nulSiZero(int v) { return v > 0 ? QVariant(v) : QVariant(); }

// A value read from the database as shown in a grid.
QVariant affichable(const QVariant& v) {
  // canConvert alone would also accept other types that merely convert to DateTime; the exact type
  // test keeps those unformatted.
  if (v.canConvert<DateTime>() && v.userType() == qMetaTypeId<DateTime>()) {
    const DateTime d = v.value<DateTime>();
    return d.toQDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
  }
  return v;
}

// Reads the whole result into memory and ends its transaction before returning, so the caller
// holds no open cursor. A NULL becomes an invalid QVariant, and callers index the cells in the
// order of the select list.
TableCartesJeunes lireTable(SqlConnection& c, const QString& sql, const QVariantList& params = {}) {
  TableCartesJeunes t;
  WriteGuard guard(c);
  Statement st(guard.transaction(), sql);
  for (int i = 0; i < params.size(); ++i) st.setParam(i, params.at(i));
  st.open();
  for (const ColumnInfo& col : st.columns()) t.colonnes << col.alias;
  while (st.next()) {
    QVariantList l;
    for (int i = 0; i < st.columnCount(); ++i) l << (st.isNull(i) ? QVariant() : affichable(st.value(i)));
    t.lignes << l;
  }
  st.close();
  guard.commit();
  return t;
}

// "Tous les statuts" (id 0) then the rows of the status table.
TableCartesJeunes lireStatuts(SqlConnection& c, const QString& table) {
  TableCartesJeunes t = lireTable(c, RequeteListeReference(table, QString(), QStringLiteral("ID")));
  t.lignes.prepend({0, S("Tous les statuts")});
  return t;
}

// A history statement whose "where" ends with the day's condition (one
// parameter), narrowed to one status when `statut` is above 0; `p` takes
// the parameters.
QString filtreStatut(const QString& sql, const QString& colonneStatut, const QDate& jour, int statut, QVariantList& p) {
  // The day must stay the first parameter: its "?" ends the incoming text and the status condition
  // is appended after it. For status 3 the list is day, 3; for 0 it is the day alone.
  p = QVariantList{QVariant::fromValue(DateTime::fromQDate(jour))};
  if (statut <= 0) return sql;
  p << statut;
  return sql + S(" and ") + colonneStatut + S(" = ?");
}

// The rows of a history (alias c) imported on a day, latest first.
TableCartesJeunes lireHistorique(SqlConnection& c, const QString& sql, const QDate& jour, int statut) {
  QVariantList p;
  const QString requete = filtreStatut(sql, S("c.statut"), jour, statut, p);
  return lireTable(c, requete + S(" order by c.id desc"), p);
}

// Reports one position in ten (10, 20, 30...) to keep the display cheap on long files, and does
// nothing when no user interface is registered.
void progression(int position) {
  if (position % 10 == 0 && UserInteraction::isRegistered()) UserInteraction::get().progressStep(position, QString());
}

int entier(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

// The card number of a history row: null when it is no number the column holds.
QVariant carteHistorique(const QString& badge) {
  // Numbers are parsed on 64 bits but the history keeps only 1 to 2147483647: "3000000000" is a
  // valid badge value and still gives NULL here, as do "0" and text that is no number.
  const QVariant carte = TImportCarteJeune::badgeValeur(badge);
  return carte.toLongLong() > 0 && carte.toLongLong() <= 2147483647LL ? carte : QVariant();
}
}  // namespace

// Ignores case, because the aliases of the select lists mix "Carte", "statut" and CARTE_UID. The
// first match wins, and -1 says that there is no such column.
int TableCartesJeunes::colonne(const QString& nom) const {
  for (int i = 0; i < colonnes.size(); ++i)
    if (colonnes.at(i).compare(nom, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// ---------------------------------------------------------------- shared

TImportCarteJeune::TImportCarteJeune(SqlConnection* connexion) : connexion_(connexion) {}
TImportCarteJeune::~TImportCarteJeune() = default;

// The connection given to the constructor comes first, the global one is the fallback, looked up
// at each call. Throws rather than return nothing, so callers can use the reference directly.
SqlConnection& TImportCarteJeune::connexion() const {
  SqlConnection* c = connexion_ ? connexion_ : GlobalSQLConnection();
  if (!c) throw Error(S("Aucune connexion à la base de données"));
  return *c;
}

QString TImportCarteJeune::LigneCarte(const QString& nom, const QString& prenom, const QString& badge) {
  return nom + S(" -") + prenom + S(" -") + badge;
}

// Gives NULL for empty text or anything that is not wholly a number, so callers must test for NULL
// before taking the result as a badge. Leading zeros are lost: "00123" gives 123.
QVariant TImportCarteJeune::badgeValeur(const QString& badge) {
  bool ok = false;
  const qint64 n = badge.toLongLong(&ok);
  return ok ? QVariant(n) : QVariant();
}

// Compares as numbers when both sides are numbers, so "00123" in the file equals 123 in the
// database and causes no update. Otherwise the texts are compared, which makes two empty badges
// equal.
bool TImportCarteJeune::MemeBadge(const QString& a, const QString& b) {
  const QVariant na = badgeValeur(a), nb = badgeValeur(b);
  if (!na.isNull() && !nb.isNull()) return na.toLongLong() == nb.toLongLong();
  return a == b;
}

// Looks for the number among both the permanent and the temporary badges of everyone but
// `individu`; pass 0 for a person not yet created. An empty answer lets the caller go on, and a
// null badge gives that answer without a query.
QString TImportCarteJeune::TitulaireBadge(Transaction& tr, const QVariant& badge, int individu) {
  if (badge.isNull()) return QString();
  Statement st(tr, S("select first 1 nom, prenom from INDIVIDU where (badge = ? or badge_tempo = ?) and id <> ?"));
  st.setParam(0, badge);
  st.setParam(1, badge);
  st.setParam(2, individu);
  st.open();
  QString nom;
  if (st.next()) nom = (st.value(0).toString() + S(" ") + st.value(1).toString()).trimmed();
  st.close();
  return nom;
}

QString TImportCarteJeune::MessageBadgeAttribue(const QString& nom, const QString& prenom, const QString& badge,
                                                const QString& titulaire) {
  // The opening words are a contract: Importer and Executer test for "Erreur individu : " to tell
  // a finished message from one they still have to prefix with the person's name.
  return S("Erreur individu : ") + nom + S(" ") + prenom + S(" : badge ") + badge + S(" déjà attribué à ") + titulaire;
}

// Asks the database once per run and keeps the answer; Importer resets it at the start. The row
// methods read dossierExiste_ with value_or(false), so without this call before the first row they
// would act as if the column were absent.
bool TImportCarteJeune::colonneDossier(Transaction& tr) {
  if (!dossierExiste_)
    dossierExiste_ = ColonneExiste(tr, S("INDIVIDU"), S("DOSSIER"));
  return *dossierExiste_;
}

// The line is kept in Rapport in every case; the live echo needs both a Journal callback and the
// consent of echoJournal().
void TImportCarteJeune::rapport(const QString& ligne) {
  Rapport << ligne;
  if (Journal && echoJournal()) Journal(ligne);
}

// The file number is tried first and the name only when it gave 0. The matcher's id is recoded in
// nfind: 0 gives 0 (unknown), a positive id gives 1, a negative one gives 2 (several people). So
// -1 ends with nfind at 2 and traiterLigne reports a duplicate.
int TImportCarteJeune::chercher(int dossier, const QString& nom, const QString& prenom, int& nfind) {
  int id = 0;
  if (dossier > 0) {
    try {
      id = matcher_->ChercherParDossier(dossier);
    } catch (const std::exception&) {
      // A failed search by file number counts as not found, which leaves the search by name its
      // chance.
      id = 0;
    }
  }
  if (id == 0) id = matcher_->ChercherIndividu(nom, prenom);
  nfind = id == 0 ? 0 : (id < 0 ? 2 : 1);
  return id;
}

TImportCarteJeune::LigneFichier TImportCarteJeune::lireLigne() {
  ClientDataSet& cds = Fichier.CDS();
  LigneFichier l;
  l.nom = cds.FieldByName(S("nom")).AsString();
  l.prenom = cds.FieldByName(S("prenom")).AsString();
  l.badge = cds.FieldByName(S("badge")).AsString();
  // A NULL file number becomes 0, which the tests on dossier > 0 treat as none given.
  l.dossier = entier(cds.FieldByName(S("dossier")).Value());
  l.uid = cds.FieldByName(S("UID")).AsString();
  l.opposition = cds.FieldByName(S("opposition")).AsBoolean();
  l.texte = LigneCarte(l.nom, l.prenom, l.badge);
  return l;
}

// Throws instead of returning a flag: the exception leaves the row's unit, so whatever the row had
// already written goes with it. Call it before writing the badge.
void TImportCarteJeune::verifierBadgeLibre(Transaction& tr, const LigneFichier& l, int individu) {
  const QString titulaire = TitulaireBadge(tr, badgeValeur(l.badge), individu);
  if (!titulaire.isEmpty()) throw Error(MessageBadgeAttribue(l.nom, l.prenom, l.badge, titulaire));
}

// Handles the current record, which Importer has already put in edit mode. NFind, individu and
// statut are left in the dataset because enregistrerStatut takes its values from there and not
// from arguments.
void TImportCarteJeune::traiterLigne(Transaction& tr) {
  ClientDataSet& cds = Fichier.CDS();
  const LigneFichier l = lireLigne();
  int nfind = 0;
  const int id = chercher(l.dossier, l.nom, l.prenom, nfind);
  cds.FieldByName(S("NFind")).SetValue(nfind);
  // Cleared first so that an unknown or duplicate person leaves no id behind; traiterNouveau fills
  // it again when it creates someone.
  cds.FieldByName(S("individu")).Clear();
  int statut = 0;
  if (id > 0) {
    cds.FieldByName(S("individu")).SetValue(id);
    statut = traiterExistant(tr, l, id);
  } else if (id == 0) {
    statut = traiterNouveau(tr, l);
  } else {
    rapport(S("-Individu en doublon non traité : ") + l.texte);
    statut = StatutCarteJeune::Doublon;
  }
  cds.FieldByName(S("statut")).SetValue(statut);
}

// Builds the insert piece by piece: each optional column adds its name, its "?" and its value
// together, and the three must stay in step. The badge is checked before an id is drawn, with 0 as
// the person since nobody has to be excluded.
int TImportCarteJeune::traiterNouveau(Transaction& tr, const LigneFichier& l) {
  if (!CreerIndividus) {
    rapport(S("-Nouvel individu non créé : ") + l.texte);
    return StatutCarteJeune::NonTrouveNonCree;
  }
  verifierBadgeLibre(tr, l, 0);
  // The id is drawn from the generator beforehand, because the dataset and individuCree need it
  // after the insert.
  const int nouveau = selectValue(tr, S("select gen_id(INDIVIDU, 1) from rdb$database")).toInt();
  QString colonnes = S("id, ") + ColonneBadge() + S(", nom, prenom, etablissement");
  QString valeurs = S("?, ?, ?, ?, ?");
  QVariantList p{nouveau, badgeValeur(l.badge), l.nom, nulSiVide(l.prenom), nulSiZero(Etablissement)};
  // Two levels of absence: an empty optional leaves the division column out of the statement,
  // while an optional holding a null QVariant names the column and writes NULL.
  if (const std::optional<QVariant> division = divisionNouveaux()) {
    colonnes += S(", division");
    valeurs += S(", ?");
    p << *division;
  }
  colonnes += S(", date_create");
  // The creation date comes from the server's clock and adds no "?", so p gets no value for it.
  valeurs += S(", current_timestamp");
  if (dossierExiste_.value_or(false) && l.dossier > 0) {
    colonnes += S(", dossier");
    valeurs += S(", ?");
    p << l.dossier;
  }
  executeSql(tr, S("insert into INDIVIDU (") + colonnes + S(") values (") + valeurs + S(")"), p);
  // Gives the history row the id of the person just created; traiterLigne had cleared this field.
  Fichier.CDS().FieldByName(S("individu")).SetValue(nouveau);
  individuCree(tr, l, nouveau);
  rapport(S("-Création de l'individu : ") + l.texte);
  return StatutCarteJeune::Cree;
}

// An establishment is required only when the run may create people; a run that only updates passes
// without one.
void TImportCarteJeune::verifier() const {
  if (CreerIndividus && Etablissement <= 0)
    throw Error(S("Vous devez choisir un établissement pour les nouveaux individus"));
}

// Runs in a fixed order: state reset, settings checked, file read, rows handled in one
// transaction, then the list of unchanged people. A bad setting or an unreadable file throws
// before the write transaction opens.
void TImportCarteJeune::Importer(const QString& fichier) {
  SqlConnection& c = connexion();
  // Each run starts from what the database holds now: the individuals an
  // earlier run of the window created (or anyone since) are found by name,
  // and nothing of that run's report or lists is this run's.
  Debut = QDateTime::currentDateTime();
  Rapport.clear();
  inchanges_.clear();
  dossierExiste_.reset();
  matcher_ = std::make_unique<TDataModGetIndividu>(&c);
  // The matcher is given a callback that does nothing when there is no Journal, so it can be
  // handed on without a test.
  matcher_->PreparerTable(Journal ? Journal : [](const QString&) {});
  verifier();
  rapport(S("****** Importation des fiches le : ") + Debut.toString(S("dd/MM/yyyy hh:mm:ss")) + S(" ******"));
  rapport(QString());
  const bool interaction = UserInteraction::isRegistered();
  if (interaction) UserInteraction::get().progressBegin(QString(), S("Chargement fichier, Veuillez patienter..."), 0, 0, false);
  try {
    Fichier.Lire(fichier);
  } catch (...) {
    // The progress display must be closed on the way out as well, or it would stay open after the
    // failure.
    if (interaction) UserInteraction::get().progressEnd();
    throw;
  }
  // The reader's own messages go straight into Rapport, not through rapport(), so this code does
  // not echo them to Journal.
  Rapport << Fichier.Rapport;
  ClientDataSet& cds = Fichier.CDS();
  if (interaction) {
    UserInteraction::get().progressEnd();
    UserInteraction::get().progressBegin(QString(), S("Traitement individu, veuillez patienter..."), 0, cds.RecordCount(), false);
  }
  try {
    // One transaction for all rows, committed only after the loop. An exception that gets past the
    // row handlers skips the commit.
    WriteGuard guard(c);
    Transaction& tr = guard.transaction();
    // Must come before the loop: it fills dossierExiste_, on which the row methods rely.
    colonneDossier(tr);
    SqlQuery unite;
    unite.SetConnection(&c);
    int n = 0;
    for (cds.First(); !cds.Eof(); cds.Next()) {
      progression(++n);
      const QString nom = cds.FieldByName(S("nom")).AsString();
      // A row without a name is passed over entirely: no search, no status and no history row,
      // though it counts in the progress.
      if (nom.isEmpty()) continue;
      cds.Edit();
      // Tells whether the history was already attempted inside the row's unit. It stays false when
      // traiterLigne throws, and only then does the second unit below write the history.
      bool historique = false;
      try {
        unite.RunAsUnit([&](Transaction& t) {
          traiterLigne(t);
          // The history row with the row's writes, in the same savepoint. A
          // statement the database refuses is undone by itself: the row's
          // writes stay and the failure is reported.
          try {
            enregistrerStatut(t);
            historique = true;
          } catch (const Error& e) {
            rapport(S("Erreur enregistrement statut import : ") + e.message());
            historique = true;
          }
          return true;
        });
      } catch (const std::exception& ex) {
        const QString texte = MessageException(ex);
        // A badge conflict already names the person and is reported as it stands; any other error
        // gets the prefix and the name from here.
        if (texte.startsWith(S("Erreur individu : "))) rapport(texte);
        else rapport(S("Erreur individu : ") + nom + S(" ") + cds.FieldByName(S("prenom")).AsString() + S(" : ") + texte);
        // Replaces whatever status the row had, so the history written afterwards shows the
        // failure.
        cds.FieldByName(S("statut")).SetValue(StatutCarteJeune::Erreur);
      }
      cds.Post();
      if (historique) continue;
      try {
        // The first unit was undone with the failed row, so the history needs a new one; otherwise
        // a refused row would leave no trace. A failure here is reported and the loop goes on.
        unite.RunAsUnit([&](Transaction& t) {
          enregistrerStatut(t);
          return true;
        });
      } catch (const Error& e) {
        rapport(S("Erreur enregistrement statut import : ") + e.message());
      }
    }
    guard.commit();
  } catch (...) {
    if (interaction) UserInteraction::get().progressEnd();
    throw;
  }
  if (interaction) UserInteraction::get().progressEnd();
  // Unchanged people are gathered during the run and listed together here, which keeps them from
  // drowning the changes in the report.
  if (!inchanges_.isEmpty()) {
    rapport(QString());
    rapport(S("INDIVIDUS EXISTANTS et non modifiés  (même badge, division, régime)"));
    rapport(QString(66, QLatin1Char('-')));
    for (const QString& l : inchanges_) rapport(l);
  }
  rapport(QString());
  rapport(S("******** Fin de l'importation *************"));
  rapport(QString());
}

// ---------------------------------------------------------------- Occitanie

void TImportCarteJeuneOccitanie::verifier() const {
  // The establishment selected in the list is the one of new individuals,
  // whether or not one was stored before.
  TImportCarteJeune::verifier();
}

// Takes the settings row with the lowest ID. Only the text "1", once trimmed, switches an option
// on; NULL or anything else leaves it off. A NULL establishment is returned as -1, the same value
// EcrireParametres stores for none.
TImportCarteJeuneOccitanie::Parametres TImportCarteJeuneOccitanie::LireParametres() const {
  Parametres p;
  try {
    const TableCartesJeunes t = lireTable(connexion(), S("select MAJ_INDIV_STATUT, CREATE_INDIVIDU_NOT_EXITS, ETAB_DEFAUT from CARTE_JEUNE_OCC_FTP order by ID"));
    if (!t.lignes.isEmpty()) {
      const QVariantList& l = t.lignes.first();
      p.majIndivStatut = l.at(0).toString().trimmed() == S("1");
      p.creerIndividus = l.at(1).toString().trimmed() == S("1");
      p.etabDefaut = l.at(2).isNull() ? -1 : l.at(2).toInt();
    }
  } catch (const std::exception&) {
    // An older database without the settings: the defaults.
  }
  return p;
}

void TImportCarteJeuneOccitanie::EcrireParametres(int etablissement, bool creer) const {
  WriteGuard guard(connexion());
  Transaction& tr = guard.transaction();
  // The update below has no row to change in an empty table, so one is created first.
  if (selectValue(tr, S("select count(*) from CARTE_JEUNE_OCC_FTP")).toInt() == 0)
    executeSql(tr, S("insert into CARTE_JEUNE_OCC_FTP (ID) values (1)"));
  // Has no where clause, so it sets every row of the table. MAJ_INDIV_STATUT is not among the
  // columns written; LireParametres only reads it.
  executeSql(tr, S("update CARTE_JEUNE_OCC_FTP set ETAB_DEFAUT = ?, CREATE_INDIVIDU_NOT_EXITS = ?"),
             {etablissement > 0 ? etablissement : -1, creer ? S("1") : S("0")});
  guard.commit();
}

TableCartesJeunes TImportCarteJeuneOccitanie::Etablissements() const {
  return lireTable(connexion(), S("select id, designation from etablissement where numero is not null order by designation"));
}

TableCartesJeunes TImportCarteJeuneOccitanie::Statuts() const {
  return lireStatuts(connexion(), S("CARTE_JEUNE_OCCITANIE_STATUT"));
}

// The statement has to end on the day's condition, because lireHistorique appends the status
// filter and the sort order to it. The individual is joined on the left, so a row whose person is
// unknown or no longer exists is still shown, with an empty id.
TableCartesJeunes TImportCarteJeuneOccitanie::Historique(const QDate& jour, int statut) const {
  const QString sql = S("select c.id, c.nom, c.prenom, c.dossier as \"Dossier\", c.carte as \"Carte\", c.date_attrib as \"date carte\", "
                        "c.date_import as \"date import\", s.designation as statut, i.id individu "
                        "from CARTE_JEUNE_OCCITANIE_IMPORT c join CARTE_JEUNE_OCCITANIE_STATUT s on s.id = c.STATUT "
                        "left join individu i on i.id = c.INDIVIDU_ID where cast(c.DATE_IMPORT as date) = ?");
  return lireHistorique(connexion(), sql, jour, statut);
}

// Answers NULL both for an unknown person and for one without a file number.
QVariant TImportCarteJeuneOccitanie::DossierIndividu(int individu) const {
  const TableCartesJeunes t = lireTable(connexion(), S("select dossier from individu where id = ?"), {individu});
  return t.lignes.isEmpty() ? QVariant() : t.lignes.first().at(0);
}

// Links a history row by hand to the chosen person. The card number is checked against other
// holders first; then the person and the history row change in the same transaction, so neither
// can be committed without the other.
void TImportCarteJeuneOccitanie::Associer(int ligneHistorique, int individu) const {
  WriteGuard guard(connexion());
  Transaction& tr = guard.transaction();
  Statement st(tr, S("select nom, prenom, dossier, carte from CARTE_JEUNE_OCCITANIE_IMPORT where id = ?"));
  st.setParam(0, ligneHistorique);
  st.open();
  if (!st.next()) throw Error(S("Ligne d'importation introuvable"));
  // The values are copied out before the statement is closed; the queries that follow no longer
  // depend on the cursor.
  const QVariant dossier = st.isNull(2) ? QVariant() : st.value(2);
  const QVariant carte = st.isNull(3) ? QVariant() : st.value(3);
  const QString nom = st.value(0).toString(), prenom = st.value(1).toString();
  st.close();
  const QString titulaire = TitulaireBadge(tr, carte, individu);
  if (!titulaire.isEmpty()) throw Error(MessageBadgeAttribue(nom, prenom, carte.toString(), titulaire));
  executeSql(tr, S("update individu set dossier = ?, badge = ? where id = ?"), {dossier, carte, individu});
  executeSql(tr, S("update CARTE_JEUNE_OCCITANIE_IMPORT set individu_id = ?, statut = 1 where id = ?"), {individu, ligneHistorique});
  guard.commit();
}

// Compares badges before anything else: an identical one ends the row at once, without touching
// the file number. Otherwise the new number must be free before the update, and the old text is
// kept for the report.
int TImportCarteJeuneOccitanie::traiterExistant(Transaction& tr, const LigneFichier& l, int id) {
  const QVariant ancien = selectValue(tr, S("select badge from INDIVIDU where id = ?"), {id});
  const QString ancienTexte = ancien.isNull() ? QString() : ancien.toString();
  if (MemeBadge(ancienTexte, l.badge)) {
    inchanges_ << l.texte;
    return StatutCarteJeune::BadgeIdentique;
  }
  verifierBadgeLibre(tr, l, id);
  // A row without a file number takes the other branch, so the one already stored is not
  // overwritten with 0.
  if (dossierExiste_.value_or(false) && l.dossier > 0)
    executeSql(tr, S("update INDIVIDU set badge = ?, dossier = ? where id = ?"), {badgeValeur(l.badge), l.dossier, id});
  else
    executeSql(tr, S("update INDIVIDU set badge = ? where id = ?"), {badgeValeur(l.badge), id});
  rapport(S("-Modification de l'individu : ") + l.nom + S(" ") + l.prenom);
  rapport(S("    -Badge : Nouveau : ") + l.badge + S(". Ancien :") + ancienTexte);
  return StatutCarteJeune::BadgeModifie;
}

// Adds a history row, or, with MajIndivStatut set and the person known, keeps a single row per
// person. In that mode the latest row is rewritten under a new id and the others are deleted: with
// rows 12 and 40 and new id 51, row 40 becomes 51 and row 12 goes.
void TImportCarteJeuneOccitanie::enregistrerStatut(Transaction& tr) {
  ClientDataSet& cds = Fichier.CDS();
  const int individu = entier(cds.FieldByName(S("individu")).Value());
  const QVariant dossier = cds.FieldByName(S("dossier")).Value();
  // Both statements below share this list, so its order must match their columns from statut to
  // individu_id. Debut is the start of the run, which gives all its rows the same import date.
  const QVariantList valeurs{cds.FieldByName(S("statut")).Value(), cds.FieldByName(S("nom")).AsString(),
                             nulSiVide(cds.FieldByName(S("prenom")).AsString()),
                             carteHistorique(cds.FieldByName(S("badge")).AsString()),
                             dossier.isNull() ? QVariant() : dossier, QVariant::fromValue(DateTime::fromQDateTime(Debut)),
                             nulSiZero(individu)};
  // Drawn in both cases: lireHistorique sorts on the id, so a rewritten row also needs a fresh one
  // to come out among the latest.
  const int id = selectValue(tr, S("select gen_id(CARTE_JEUNE_OCCITANIE_IMPORT, 1) from rdb$database")).toInt();
  QVariant existant;
  if (MajIndivStatut && individu > 0)
    existant = selectValue(tr, S("select first 1 id from CARTE_JEUNE_OCCITANIE_IMPORT where individu_id = ? order by id desc"), {individu});
  if (!existant.isNull()) {
    // The individual's one row, taking the new id.
    QVariantList p{id};
    // The old id goes last, for the "where id = ?"; code_etab is set to null in the text and takes
    // no parameter.
    p << valeurs << existant;
    executeSql(tr, S("update CARTE_JEUNE_OCCITANIE_IMPORT set id = ?, statut = ?, nom = ?, prenom = ?, carte = ?, dossier = ?, "
                     "code_etab = null, date_import = ?, individu_id = ? where id = ?"),
               p);
    // Runs after the renumbering, so the id to spare is the new one.
    executeSql(tr, S("delete from CARTE_JEUNE_OCCITANIE_IMPORT where individu_id = ? and id <> ?"), {individu, id});
  } else {
    QVariantList p{id};
    p << valeurs;
    executeSql(tr, S("insert into CARTE_JEUNE_OCCITANIE_IMPORT (id, statut, nom, prenom, carte, dossier, date_import, individu_id) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?)"),
               p);
  }
}

// ---------------------------------------------------------------- Auvergne-Rhône-Alpes

TImportCarteJeuneRhonesAlpes::TImportCarteJeuneRhonesAlpes(SqlConnection* connexion) : TImportCarteJeune(connexion) {
  // The reader belongs to the base class, so the file format has to be chosen here, before
  // Importer calls Lire.
  Fichier.Format = FormatCarteJeune::RhonesAlpes;
}

// Only answers what the database offers; synchroniserBadge goes by the BadgeIndividu field and
// does not call this.
bool TImportCarteJeuneRhonesAlpes::BadgeAColonneIndividu() const {
  return ColonneExiste(connexion().attachment(), S("BADGE"), S("INDIVIDU"));
}

TableCartesJeunes TImportCarteJeuneRhonesAlpes::Etablissements() const {
  return lireTable(connexion(), RequeteListeReference(QStringLiteral("ETABLISSEMENT")));
}

TableCartesJeunes TImportCarteJeuneRhonesAlpes::Divisions() const {
  TableCartesJeunes t = lireTable(connexion(), RequeteListeReference(QStringLiteral("DIVISION")));
  // The blank entry has id 0, which divisionNouveaux turns into NULL: choosing it creates people
  // without a division.
  t.lignes.prepend({0, QString()});
  return t;
}

TableCartesJeunes TImportCarteJeuneRhonesAlpes::Statuts() const {
  return lireStatuts(connexion(), S("CARTE_STATUT_IMPORT"));
}

// Division, regime and establishment come from the person's present record, not from the import,
// so an old day shows today's values. As for Occitanie, the text must end on the day's condition.
TableCartesJeunes TImportCarteJeuneRhonesAlpes::Historique(const QDate& jour, int statut) const {
  const QString sql = S("select c.id, c.nom, c.prenom, c.dossier as \"Dossier\", c.carte as \"Carte\", c.carte_uid as CARTE_UID, "
                        "c.date_import as \"date import\", s.designation as statut, d.designation division, r.designation regime, "
                        "e.designation etablissement, i.id individu "
                        "from CARTE_JEUNE_RHONESALPES_IMPORT c join CARTE_STATUT_IMPORT s on s.id = c.STATUT "
                        "left join individu i on i.id = c.INDIVIDU_ID left join division d on d.id = i.division "
                        "left join etablissement e on e.id = i.etablissement left join regime r on r.id = i.regime "
                        "where cast(c.DATE_IMPORT as date) = ?");
  return lireHistorique(connexion(), sql, jour, statut);
}

// Uses the same day and status filter as the history display and returns the number of rows
// deleted. A status of 0 or less removes the whole day.
int TImportCarteJeuneRhonesAlpes::SupprimerHistorique(const QDate& jour, int statut) const {
  WriteGuard guard(connexion());
  QVariantList p;
  const QString sql =
      filtreStatut(S("delete from CARTE_JEUNE_RHONESALPES_IMPORT where cast(DATE_IMPORT as date) = ?"), S("STATUT"), jour, statut, p);
  const int n = int(executeSql(guard.transaction(), sql, p));
  guard.commit();
  return n;
}

// Wraps Importer so that the report reaches disk whether the run succeeds or throws. The folder is
// the one set by the caller, else the install path of the ini file, else the workstation's
// default.
void TImportCarteJeuneRhonesAlpes::ImporterAvecLog(const QString& fichier) {
  QString dossier = DossierInstallation;
  if (dossier.isEmpty()) {
    if (TVarnokeCSv2Ini* ini = GlobalIni()) dossier = ini->InstallPath();
    if (dossier.isEmpty()) dossier = WorkstationPaths::DefaultInstallFolder();
  }
  const QString dossierLog = QDir(dossier).filePath(S("logImportCarteJeuneRhonesAlpes"));
  QDir().mkpath(dossierLog);
  // A log of its own, to the second: an earlier run's is never replaced.
  FichierLog = NomFichierHorodate(dossierLog, QString(), DateTime::now(), S(".log"), S("yyyy.MM.dd_hh'H'mm'm'ss's'"));
  ErreurLog.clear();
  // Lets no std::exception out: called while an import error is on its way, it must not replace
  // that error with one about the log.
  auto sauver = [this] {
    try {
      EcrireLignesFichier(FichierLog, Rapport, EncodageFichier::Utf8, AccesFichier::ProprietaireSeul);
    } catch (const std::exception& e) {
      // The log is a help; the run stands without it, but is not told saved.
      ErreurLog = MessageException(e);
    }
  };
  try {
    Importer(fichier);
  } catch (...) {
    sauver();
    throw;
  }
  sauver();
}

// Keeps the BADGE table in line with the chip id. Returns true only when a card was inserted or
// its number changed, and the caller then sets the status to BadgeModifie. A blocked card is
// deleted and returns false, so its Opposition status stands.
bool TImportCarteJeuneRhonesAlpes::synchroniserBadge(Transaction& tr, const QString& badge, const QString& uid, int individu,
                                                     bool opposition) {
  if (uid.isEmpty()) return false;
  const QVariant carte = badgeValeur(badge);
  // The coalesce separates two cases: a card stored without a number reads as -1, so NULL is left
  // to mean that no card has this chip id.
  const QVariant actuel = selectValue(tr, S("select first 1 coalesce(BADGE, -1) from BADGE where BADGE_NUM = ?"), {uid});
  if (!actuel.isNull()) {
    if (opposition) {
      executeSql(tr, S("delete from BADGE where BADGE_NUM = ?"), {uid});
      return false;
    }
    if (actuel.toLongLong() == carte.toLongLong()) return false;
    if (BadgeIndividu)
      executeSql(tr, S("update BADGE set BADGE = ?, INDIVIDU = ? where BADGE_NUM = ?"), {carte, nulSiZero(individu), uid});
    else
      executeSql(tr, S("update BADGE set BADGE = ? where BADGE_NUM = ?"), {carte, uid});
    return true;
  }
  // A blocked card that is not in the table must not be added to it.
  if (opposition) return false;
  if (BadgeIndividu)
    executeSql(tr, S("insert into BADGE (BADGE, BADGE_NUM, INDIVIDU) values (?, ?, ?)"), {carte, uid, nulSiZero(individu)});
  else
    executeSql(tr, S("insert into BADGE (BADGE, BADGE_NUM) values (?, ?)"), {carte, uid});
  return true;
}

TImportCarteJeune::LigneFichier TImportCarteJeuneRhonesAlpes::lireLigne() {
  LigneFichier l = TImportCarteJeune::lireLigne();
  // Without the column, a number from the file must not be used: at 0 the search by file number is
  // skipped, and so is the update in traiterExistant, which tests only l.dossier > 0.
  if (!dossierExiste_.value_or(false)) l.dossier = 0;
  return l;
}

// The optional is filled in every case, so the insert names the division column even when the
// value is NULL.
std::optional<QVariant> TImportCarteJeuneRhonesAlpes::divisionNouveaux() const { return nulSiZero(Division); }

// Reads the person's present badges once, then settles the file number, the badge and the BADGE
// table in that order. The file number is updated even when the badge turns out to be the same.
int TImportCarteJeuneRhonesAlpes::traiterExistant(Transaction& tr, const LigneFichier& l, int id) {
  const bool dossierExiste = dossierExiste_.value_or(false);
  const QString col = ColonneBadge();
  // The file number is selected last and only when the column exists, so index 3 below may be read
  // only under the same condition.
  Statement st(tr, S("select ") + col + S(", badge_tempo, badge_save") + (dossierExiste ? S(", dossier") : QString()) +
                       S(" from INDIVIDU where id = ?"));
  st.setParam(0, id);
  st.open();
  if (!st.next()) throw Error(S("Individu introuvable"));
  const QString ancien = st.isNull(0) ? QString() : st.value(0).toString();
  // Noted before any update, since they decide further down whether the old number may be stored
  // in these columns.
  const bool tempoVide = st.isNull(1), saveVide = st.isNull(2);
  const int dossierIndividu = dossierExiste && !st.isNull(3) ? st.value(3).toInt() : 0;
  st.close();
  if (l.dossier > 0 && l.dossier != dossierIndividu)
    executeSql(tr, S("update INDIVIDU set dossier = ? where id = ?"), {l.dossier, id});
  int statut = 0;
  if (l.opposition) {
    statut = StatutCarteJeune::Opposition;
    rapport(S("-Suppression du badge en opposition de l'individu : ") + l.nom + S(" ") + l.prenom + S(" - Badge : ") +
            l.badge + S(" - UID : ") + l.uid);
    // Only the blocked card itself is withdrawn: if the person already carries another number,
    // that one stays in place.
    if (MemeBadge(ancien, l.badge)) executeSql(tr, S("update INDIVIDU set ") + col + S(" = null where id = ?"), {id});
  } else if (!MemeBadge(ancien, l.badge)) {
    verifierBadgeLibre(tr, l, id);
    statut = StatutCarteJeune::BadgeModifie;
    executeSql(tr, S("update INDIVIDU set ") + col + S(" = ? where id = ?"), {badgeValeur(l.badge), id});
    rapport(S("-Modification du ") + col + S(" de l'individu : ") + l.nom + S(" ") + l.prenom + S(" - ") + col +
            S(" : Nouveau : ") + l.badge + S(". Ancien :") + ancien + S(" -Badge Myfare UID : ") + l.uid);
    if (!BadgeTempo) {
      // The old number stays the temporary and the saved badge when those are free.
      if (tempoVide) executeSql(tr, S("update INDIVIDU set badge_tempo = ? where id = ?"), {badgeValeur(ancien), id});
      if (saveVide) executeSql(tr, S("update INDIVIDU set badge_save = ? where id = ?"), {badgeValeur(ancien), id});
    }
  } else {
    inchanges_ << l.texte;
    statut = StatutCarteJeune::BadgeIdentique;
  }
  // Can turn BadgeIdentique into BadgeModifie: the person's number is unchanged, but the chip id
  // was new or was stored with another number.
  if (synchroniserBadge(tr, l.badge, l.uid, id, l.opposition)) statut = StatutCarteJeune::BadgeModifie;
  return statut;
}

int TImportCarteJeuneRhonesAlpes::traiterNouveau(Transaction& tr, const LigneFichier& l) {
  // Refuses to create someone for a blocked card. With creation switched off, the base method
  // gives the same status with its own message, so the test covers only the other case.
  if (CreerIndividus && l.opposition) {
    rapport(S("-Nouvel individu en opposition non créé : ") + l.texte);
    return StatutCarteJeune::NonTrouveNonCree;
  }
  return TImportCarteJeune::traiterNouveau(tr, l);
}

void TImportCarteJeuneRhonesAlpes::individuCree(Transaction& tr, const LigneFichier& l, int individu) {
  // The false is certain at this point: traiterNouveau has already turned away blocked cards when
  // creation is on.
  synchroniserBadge(tr, l.badge, l.uid, individu, false);
}

// Adds a row at each run, without looking for earlier ones, unlike Occitanie's MajIndivStatut
// mode. The values are read from the current record, so traiterLigne or the error handler must
// have set the status before.
void TImportCarteJeuneRhonesAlpes::enregistrerStatut(Transaction& tr) {
  ClientDataSet& cds = Fichier.CDS();
  const int statut = entier(cds.FieldByName(S("statut")).Value());
  const QVariant dossier = cds.FieldByName(S("dossier")).Value();
  const int id = selectValue(tr, S("select gen_id(CARTE_JEUNE_RHONESALPES_IMPORT, 1) from rdb$database")).toInt();
  executeSql(tr, S("insert into CARTE_JEUNE_RHONESALPES_IMPORT (id, statut, nom, prenom, carte, carte_uid, dossier, date_import, individu_id) "
                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {id, nulSiZero(statut), cds.FieldByName(S("nom")).AsString(), nulSiVide(cds.FieldByName(S("prenom")).AsString()),
              carteHistorique(cds.FieldByName(S("badge")).AsString()), nulSiVide(cds.FieldByName(S("UID")).AsString()),
              dossier.isNull() ? QVariant() : dossier, QVariant::fromValue(DateTime::fromQDateTime(Debut)),
              nulSiZero(entier(cds.FieldByName(S("individu")).Value()))});
}

// ---------------------------------------------------------------- Grand Est

TImportCarteJeuneGrandEst::TImportCarteJeuneGrandEst(SqlConnection* connexion, const QString& dossierInstallation)
    : connexion_(connexion), dossierInstallation_(dossierInstallation) {
  // The folder is settled once, here; the ini file and the saved result are both located from it.
  if (dossierInstallation_.isEmpty()) {
    if (TVarnokeCSv2Ini* ini = GlobalIni()) dossierInstallation_ = ini->InstallPath();
    if (dossierInstallation_.isEmpty()) dossierInstallation_ = WorkstationPaths::DefaultInstallFolder();
  }
  creerCDS();
}

// Empties the dataset and defines it afresh, sorted by name. The widths 30, 30, 12 and 10 are the
// limits ChargerLignes checks before filling the fields, so change both together.
void TImportCarteJeuneGrandEst::creerCDS() {
  cds_.Close();
  cds_.FieldDefs().Clear();
  cds_.FieldDefs().Add(S("nom"), FieldType::String, 30);
  cds_.FieldDefs().Add(S("prenom"), FieldType::String, 30);
  cds_.FieldDefs().Add(S("badge"), FieldType::String, 12);
  cds_.FieldDefs().Add(S("idmifare"), FieldType::String, 10);
  cds_.FieldDefs().Add(S("NFind"), FieldType::Integer);
  cds_.IndexDefs().Clear();
  cds_.IndexDefs().Add(S("CDSIndexNom"), S("nom"));
  cds_.CreateDataSet();
  cds_.SetIndexName(S("CDSIndexNom"));
}

QString TImportCarteJeuneGrandEst::FichierIni() const {
  return QDir(dossierInstallation_).filePath(S("ImportCarteJeuneGrandEst.ini"));
}

QString TImportCarteJeuneGrandEst::FichierResultat() const { return QDir(dossierInstallation_).filePath(S("resultat")); }

void TImportCarteJeuneGrandEst::LireIni() {
  QDir().mkpath(dossierInstallation_);
  IniFile ini(FichierIni());
  // A value that is missing or not a number falls back to the default, so a damaged ini file still
  // gives usable columns.
  auto lire = [&](const char* cle, int defaut) {
    bool ok = false;
    const int v = LireIniDefaut(ini, S("general"), S(cle), QString::number(defaut)).trimmed().toInt(&ok);
    return ok ? v : defaut;
  };
  Col.nom = lire("ColNom", 0);
  Col.prenom = lire("ColPrenom", 1);
  Col.badge = lire("ColBadge", 2);
  Col.idMifare = lire("ColidMifare", 3);
  // Lines count from 0, so the default of 1 starts at the second line of the file.
  Col.premiereLigne = lire("PremiereLigne", 1);
  ModeleBadge = lire("modeleBadgeApplicam", -1);
}

void TImportCarteJeuneGrandEst::EcrireModeleBadge(int modele) {
  ModeleBadge = modele;
  EcrireFichierIni(FichierIni(), S("general"), S("modeleBadgeApplicam"), QString::number(modele));
}

// Replaces the dataset's rows with the valid lines and adds the refused ones to Memo. Executer
// starts Memo anew, so messages from the load have to be read before it runs.
void TImportCarteJeuneGrandEst::ChargerLignes(const QStringList& lignes) {
  creerCDS();
  // The index is set aside while rows are appended and selected again at the end, when the cursor
  // also returns to the first row.
  cds_.SetIndexName(QString());
  // A negative first line from the ini file is taken as 0.
  for (int i = qMax(0, Col.premiereLigne); i < lignes.size(); ++i) {
    progression(i);
    const QString& ligne = lignes.at(i);
    if (ligne.trimmed().isEmpty()) continue;  // a blank line (the file's last) is no card
    const QStringList p = ligne.split(QLatin1Char(';'));
    // Name, first name and badge are required, so their columns must lie within the line: with
    // badge at column 2, "A;B" has two parts and is refused.
    if (Col.nom >= p.size() || Col.prenom >= p.size() || Col.badge >= p.size() || Col.nom < 0 || Col.prenom < 0 ||
        Col.badge < 0) {
      Memo << S("Erreur ") + ligne;
      continue;
    }
    // The name and first name find the pupil, the badge and the chip's id
    // are his cards: none of them is cut, a line with one too long is
    // refused, named.
    const QString nom = MajusculeSansAccent(p.at(Col.nom));
    const QString prenom = TFichierCarteJeune::PremierPrenomCarte(p.at(Col.prenom));
    const QString badge = p.at(Col.badge);
    // A missing chip id column does not refuse the line; the field simply stays empty.
    const bool uid = ImporterUID && Col.idMifare >= 0 && Col.idMifare < p.size();
    const QString idmifare = uid ? p.at(Col.idMifare) : QString();
    // i + 1 numbers the lines from 1 in the message.
    const ValeurTropLongue valeurs[] = {{i + 1, S("nom"), nom, 30}, {i + 1, S("prénom"), prenom, 30},
                                        {i + 1, S("badge"), badge, 12}, {i + 1, S("identifiant Mifare"), idmifare, 10}};
    // Stops at the first value too long, so only that one is named. A name of 30 characters
    // passes, one of 31 is refused.
    const auto tropLongue = std::find_if(std::begin(valeurs), std::end(valeurs),
                                         [](const ValeurTropLongue& v) { return v.valeur.size() > v.largeur; });
    if (tropLongue != std::end(valeurs)) {
      Memo << LigneRefusee(*tropLongue);
      continue;
    }
    cds_.Append();
    cds_.FieldByName(S("nom")).SetValue(nom);
    cds_.FieldByName(S("prenom")).SetValue(prenom);
    cds_.FieldByName(S("badge")).SetValue(badge);
    if (uid) cds_.FieldByName(S("idmifare")).SetValue(idmifare);
    cds_.FieldByName(S("NFind")).SetValue(0);
    cds_.Post();
  }
  cds_.SetIndexName(S("CDSIndexNom"));
  cds_.First();
}

void TImportCarteJeuneGrandEst::ChargerFichier(const QString& fichier) {
  ChargerLignes(TImportSimple::LignesFichier(fichier));
}

// Matches each row by name and first name and updates only when exactly one person fits. NFind
// then tells the outcome: 0 for nobody, 1 for handled, 2 or more for several people, -1 for an
// error.
void TImportCarteJeuneGrandEst::Executer() {
  SqlConnection* c = connexion_ ? connexion_ : GlobalSQLConnection();
  if (!c) throw Error(S("Aucune connexion à la base de données"));
  Memo = QStringList{S("Erreurs d'importation"), QString(33, QLatin1Char('-'))};
  QStringList maj;
  // With a filter left from an earlier run, the loop would see only part of the rows, and rows
  // could drop out of view as their NFind changes.
  cds_.SetFiltered(false);
  const bool interaction = UserInteraction::isRegistered();
  if (interaction) UserInteraction::get().progressBegin(QString(), S("Veuillez patienter..."), 0, cds_.RecordCount(), false);
  try {
    WriteGuard guard(*c);
    SqlQuery unite;
    unite.SetConnection(c);
    int n = 0;
    for (cds_.First(); !cds_.Eof(); cds_.Next()) {
      progression(++n);
      const QString nom = cds_.FieldByName(S("nom")).AsString();
      const QString prenom = cds_.FieldByName(S("prenom")).AsString();
      const QString badge = cds_.FieldByName(S("badge")).AsString();
      const QString idmifare = cds_.FieldByName(S("idmifare")).AsString();
      // Such a row is not searched for and keeps the NFind it had, 0 after a load.
      if (nom.isEmpty() || badge.isEmpty()) continue;
      int nfind = 0;
      // Kept apart from maj and added only once the unit has succeeded, so the result does not
      // announce updates that were undone.
      QStringList majLigne;
      try {
        unite.RunAsUnit([&](Transaction& tr) {
          nfind = 0;
          int id = 0;
          QString badgeIndividu;
          Statement st(tr, S("select id, prenom, badge from INDIVIDU where upper(nom) = ?"));
          st.setParam(0, nom);
          st.open();
          const QString cle = TFichierCarteJeune::PremierPrenomCarte(prenom);
          while (st.next()) {
            // Both first names go through the same reduction before they are compared, which is
            // why this test is done here and not in the query.
            if (TFichierCarteJeune::PremierPrenomCarte(st.value(1).toString()) != cle) continue;
            ++nfind;
            // Holds the last match found, which is of use only because the code goes on just when
            // nfind is 1.
            id = st.value(0).toInt();
            badgeIndividu = st.isNull(2) ? QString() : st.value(2).toString();
          }
          st.close();
          if (nfind != 1) return true;
          if (!TImportCarteJeune::MemeBadge(badge, badgeIndividu)) {
            const QVariant carte = TImportCarteJeune::badgeValeur(badge);
            // A badge that is no number has to stop here: TitulaireBadge would answer nobody for a
            // null, and the update would then erase the person's badge.
            if (carte.isNull()) throw Error(S("Numéro de badge incorrect : ") + badge);
            const QString titulaire = TImportCarteJeune::TitulaireBadge(tr, carte, id);
            if (!titulaire.isEmpty()) throw Error(TImportCarteJeune::MessageBadgeAttribue(nom, prenom, badge, titulaire));
            // The stored model is 1 only when ModeleBadge is 1; any other setting, the default -1
            // included, writes 0.
            executeSql(tr, S("update INDIVIDU set badge = ?, modelebadge = ? where id = ?"), {carte, ModeleBadge == 1 ? 1 : 0, id});
            majLigne << S("MAJ individu : ") + nom + S(" ") + prenom + S(" ") + badge;
          }
          // Outside the badge test on purpose: a person whose number is already right can still
          // receive the chip id.
          if (ImporterUID && !idmifare.isEmpty()) majIdMifare(tr, id, nom, prenom, badge, idmifare, majLigne);
          return true;
        });
        maj << majLigne;
      } catch (const Error& e) {
        Memo << (e.message().startsWith(S("Erreur individu : "))
                     ? e.message()
                     : S("Erreur ") + nom + S(" ") + prenom + S(" ") + badge + S("(") + e.message() + S(")"));
        // Overrides the count reached before the failure, so the row shows among the errors and
        // not as handled.
        nfind = -1;
      }
      cds_.Edit();
      cds_.FieldByName(S("NFind")).SetValue(nfind);
      cds_.Post();
    }
    guard.commit();
  } catch (...) {
    if (interaction) UserInteraction::get().progressEnd();
    throw;
  }
  if (interaction) UserInteraction::get().progressEnd();
  Memo << QString(29, QLatin1Char('-')) << S("Resultat de l'importation") << QString(29, QLatin1Char('-')) << maj;
  // Ends on the rows that were not handled, the ones left for the user to look at.
  Filtrer(0);
}

// Gives the chip id to a card that already has this number, or inserts a card when none fits. It
// catches its own database errors, so the caller's unit carries on and the person's new badge is
// kept.
void TImportCarteJeuneGrandEst::majIdMifare(Transaction& tr, int individu, const QString& nom, const QString& prenom,
                                            const QString& badge, const QString& idmifare, QStringList& maj) {
  const QString ligne = nom + S(" ") + prenom + S(" ") + badge + S(" ") + idmifare;
  try {
    // A chip id already in the table is left alone, whatever number it is stored with.
    if (selectValue(tr, S("select count(*) from BADGE where BADGE_NUM = ?"), {idmifare}).toInt() > 0) return;
    const QVariant carte = TImportCarteJeune::badgeValeur(badge);
    // Several cards may carry one number (a Korrigo card, another
    // individual's former card): one card is meant, never theirs.
    QString condition = S(" where BADGE = ?");
    // The values must follow the order of the "?" marks: new chip id, number, then the person
    // twice, once for the condition and once for the sort.
    QVariantList valeurs{idmifare, carte};
    QString ordre;
    if (ColonneExiste(tr, S("BADGE"), S("KORRIGO"))) condition += S(" and coalesce(KORRIGO, 0) = 0");
    if (ColonneExiste(tr, S("BADGE"), S("INDIVIDU"))) {
      condition += S(" and (INDIVIDU is null or INDIVIDU = ?)");
      // Puts the person's own card ahead of one without an owner, and "rows 1" keeps the first.
      // For person 7, with one card owned by 7 and one by nobody, the first is updated.
      ordre = S(" order by case when INDIVIDU = ? then 0 else 1 end");
      valeurs << individu << individu;
    }
    // The count of changed rows decides: 0 means that no card met the condition, and one is
    // inserted instead.
    if (executeSql(tr, S("update BADGE set BADGE_NUM = ?") + condition + ordre + S(" rows 1"), valeurs) > 0) {
      maj << S("MAJ badge idMifare individu : ") + ligne;
    } else {
      executeSql(tr, S("insert into BADGE (BADGE, BADGE_NUM) values (?, ?)"), {carte, idmifare});
      maj << S("Insertion badge idMifare individu : ") + ligne;
    }
  } catch (const Error& e) {
    // The failed statement is undone by itself: the badge written stays.
    Memo << S("Erreur maj idMifare : ") + ligne + S(" (") + e.message() + S(")");
  }
}

// The three filters follow the outcomes Executer stores in NFind: nobody or several people,
// handled, error. The numbers 0, 1 and 2 are shared with TitreFiltre and TexteCompte, so the order
// must agree in all three.
void TImportCarteJeuneGrandEst::Filtrer(int filtre) {
  filtre_ = filtre;
  static const char* const filtres[] = {"NFind = 0 or NFind > 1", "NFind = 1", "NFind < 0"};
  // The bound keeps the index inside the table; filtre_ keeps the value as it was given.
  cds_.SetFilter(S(filtres[qBound(0, filtre, 2)]));
  cds_.SetFiltered(true);
  cds_.First();
}

QString TImportCarteJeuneGrandEst::TitreFiltre(int filtre) {
  switch (filtre) {
    case 1: return S("Individus traités");
    case 2: return S("Individus en erreur");
    default: return S("Individus non traités");
  }
}

QString TImportCarteJeuneGrandEst::TexteCompte(int filtre, int nombre) {
  switch (filtre) {
    case 1: return QString::number(nombre) + S(" individus traités ");
    case 2: return QString::number(nombre) + S(" individus en erreur ");
    default: return QString::number(nombre) + S(" individus non traités");
  }
}

// The filter is lifted during the save so that the file holds the rows of all three outcomes, then
// put back as it was.
void TImportCarteJeuneGrandEst::Sauver() {
  QDir().mkpath(dossierInstallation_);
  const bool filtre = cds_.Filtered();
  cds_.SetFiltered(false);
  cds_.SaveToFile(FichierResultat());
  cds_.SetFiltered(filtre);
}

// Brings back a saved result, NFind included, and shows it under the filter last chosen. The name
// index is declared again after the load, before it is selected.
void TImportCarteJeuneGrandEst::Recharger() {
  if (!QFileInfo::exists(FichierResultat())) throw Error(S("Fichier introuvable : ") + FichierResultat());
  cds_.LoadFromFile(FichierResultat());
  cds_.IndexDefs().Clear();
  cds_.IndexDefs().Add(S("CDSIndexNom"), S("nom"));
  cds_.SetIndexName(S("CDSIndexNom"));
  Filtrer(filtre_);
}
