/*
 * Moves individuals' records between the database and ';'-separated text files. The export side
 * builds a query from chosen labels and writes its rows. The import side has two classes, one for
 * whole records and one for a single value per individual (mail, login, registration number, aid).
 * Both load the file before opening a WriteGuard, write each row as its own unit so that a bad row
 * undoes only itself, and commit at the end. An error for which EndsARun is true stops the run but
 * keeps the rows already written, and Log with the two counters tells the outcome.
 */
#include "exchange/fiches.h"
#include "exchange/references_import.h"
#include "foundation/common/montant_saisi.h"
#include "app/data/cdm.h"
#include "app/session/login_vrk.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/common/text_files.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/valeur_trop_longue.h"
#include "foundation/data/dataset_export.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/money.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/user_interaction.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/write_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <algorithm>

namespace Fiches {

namespace {
// Blank lines are dropped only at the end of the file. Those in the middle stay, so that an index
// plus one is still the line number shown in messages.
QStringList lignesFichier(const QString& fichier) {
  // "\r\n" must be tried first: "a\r\nb" then gives two lines, where taking each character alone
  // would put an empty one between them.
  QStringList lignes = LireFichierTexte(fichier).texte.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  while (!lignes.isEmpty() && lignes.last().trimmed().isEmpty()) lignes.removeLast();
  return lignes;
}

QString horodatage() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

// Turns a database value into export text: null gives an empty field, dates are day first, and
// amounts and reals take a decimal comma. Other types use their plain text.
QString texteValeur(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QString();
  if (v.userType() == qMetaTypeId<DateTime>()) {
    const DateTime d = v.value<DateTime>();
    QString t = d.toQDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The time is added only when it is not midnight, so a pure date stays "05/09/2024" without
    // "00:00:00".
    if (d.msOfDay() != 0) t += QLatin1Char(' ') + d.toQTime().toString(QStringLiteral("HH:mm:ss"));
    return t;
  }
  if (v.userType() == qMetaTypeId<Money>()) return v.value<Money>().toString().replace(QLatin1Char('.'), QLatin1Char(','));
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 comes out as "0,3" and not
  // "0,30000000000000004".
  if (v.userType() == QMetaType::Double || v.userType() == QMetaType::Float)
    return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
  return v.toString();
}

// The end of a run a database error stopped: the error, then the lines
// written and those not written (the rest of the file).
void JournaliserArret(QStringList& log, const QString& erreur, int enregistrees, int nonEnregistrees) {
  log << QString() << S("******** Importation arrêtée sur une erreur : ") + erreur
      << S("Lignes enregistrées : %1 - Lignes non enregistrées : %2").arg(enregistrees).arg(nonEnregistrees);
}

// Runs the progress callback, or the user's progress window.
struct Avancement {
  Progression cb;
  bool fenetre = false;
  QString etape;
  // Returns false when the user asks to stop; the callers turn that into an exception. A callback,
  // when set, replaces the window entirely, and with no interface registered the work simply goes
  // on.
  bool operator()(const QString& e, int position, int maximum) {
    if (cb) return cb(e, position, maximum);
    if (!UserInteraction::isRegistered()) return true;
    IUserInteraction& ui = UserInteraction::get();
    // A new step text needs a new window, with its own maximum. The previous one is ended first so
    // that begins and ends stay paired.
    if (!fenetre || e != etape) {
      if (fenetre) ui.progressEnd();
      ui.progressBegin(e, e, 0, maximum, true);
      fenetre = true;
      etape = e;
    }
    // The display moves one call in ten and on the last: with a maximum of 25, at 10, 20 and 25.
    // Cancelling is still looked at on each call.
    if (position % 10 == 0 || position == maximum) ui.progressStep(position, e);
    if (ui.progressCancelled()) {
      ui.progressStep(position, S("Annulation en cours..."));
      return false;
    }
    return true;
  }
  // Ends the window on every way out, an exception thrown by the import included.
  ~Avancement() {
    if (fenetre && UserInteraction::isRegistered()) UserInteraction::get().progressEnd();
  }
};

struct Arret {};

const QString FinImportation = S("******** Fin de l'importation *************");
}  // namespace

// ================================================================== keys

QString Lettres(const QString& texte) { return MajusculeSansAccent(texte.trimmed(), true); }

// Key on the first word of the first name, cut at a blank or a hyphen: "Jean-Pierre" and "Jean
// Marc" share one key. Two individuals of the same name with such first names therefore count as
// duplicates in the imports.
QString ClePrenom(const QString& prenom) {
  const QString p = MajusculeSansAccent(prenom.trimmed());
  int fin = 0;
  while (fin < p.size() && p[fin] != QLatin1Char(' ') && p[fin] != QLatin1Char('-')) ++fin;
  return MajusculeSansAccent(p.left(fin), true);
}

// ================================================================== export

const QList<ChampExportable>& ChampsExportables() {
  // The aliases used here must be joined by RequeteExport. The tables g and responsable are joined
  // there only when "groupe" or "mail responsable" is chosen, so another field taken from one of
  // them must set the same flag.
  static const QList<ChampExportable> champs{
      {S("badge"), S("i.badge")},
      {S("nom"), S("i.nom")},
      {S("prénoms"), S("i.prenom")},
      {S("matricule"), S("i.matricule")},
      {S("régime"), S("r.designation as regime")},
      {S("division"), S("d.designation as division")},
      {S("groupe"), S("g.designation as groupe")},
      {S("statut"), S("s.designation as statut")},
      {S("etablissement"), S("e.designation as etablissement")},
      {S("login"), S("i.\"SESSION\"")},
      {S("mot de passe"), S("i.mot_passe")},
      {S("mail responsable"), S("responsable.mail as mail")},
      {S("Date de naissance"), S("i.DATE_NAISSANCE")},
      {S("id varnoke"), S("i.ID")},
      {S("numéro interne"), S("i.NUM_INTERNE")},
  };
  return champs;
}

QStringList LibellesExportables() {
  QStringList l;
  for (const ChampExportable& c : ChampsExportables()) l << c.libelle;
  return l;
}

// The export queries know the table only as "i", so a condition written "INDIVIDU.NOM = ..."
// becomes "i.NOM = ...", in any letter case. The word boundary leaves a longer name ending in
// "_INDIVIDU." untouched.
QString ConditionSurAlias(const QString& condition) {
  QString c = condition;
  c.replace(QRegularExpression(QStringLiteral("\\bINDIVIDU\\."), QRegularExpression::CaseInsensitiveOption),
            QStringLiteral("i."));
  return c;
}

// Builds the export query with its columns in the order of the labels, which is also the order of
// the fields in the file. At least one label is needed for the select list to be valid. The
// caller's condition, if any, is appended as it stands apart from its alias.
QString RequeteExport(const QStringList& libelles, bool badgeLu, const QString& condition) {
  QStringList select;
  bool groupe = false, responsable = false;
  for (const QString& libelle : libelles) {
    const auto& champs = ChampsExportables();
    const auto it = std::find_if(champs.begin(), champs.end(), [&](const ChampExportable& c) {
      return c.libelle.compare(libelle, Qt::CaseInsensitive) == 0;
    });
    if (it == champs.end()) {
      // An unknown label (restored from an older list): a column of that name, empty.
      QString nom = MajusculeSansAccent(libelle, true, QLatin1Char('_'));
      // A label from which no usable character remains still needs an alias after "null as".
      if (nom.isEmpty()) nom = QStringLiteral("CHAMP");
      select << QStringLiteral("null as ") + nom;
      continue;
    }
    // The list's own label is compared, not the caller's: "GROUPE" is found whatever its case and
    // must bring its join too.
    if (it->libelle == S("groupe")) groupe = true;
    if (it->libelle == S("mail responsable")) responsable = true;
    select << it->expression;
  }
  QString sql = QStringLiteral("select ") + select.join(QLatin1Char(','));
  // The column and its join further down depend on the same flag; one without the other would
  // break the query or do nothing.
  if (badgeLu) sql += QStringLiteral(", BADGE.BADGE_NUM as BADGE_LU ");
  sql += QStringLiteral(" from INDIVIDU i "
                        " left join ETABLISSEMENT e on e.id = i.etablissement "
                        " left join DIVISION d on d.id = i.division "
                        " left join REGIME r on r.id = i.regime "
                        " left join STATUT s on s.id = i.statut ");
  if (groupe) sql += QStringLiteral(" left join GROUPE g on g.id = i.groupe ");
  if (responsable) sql += QStringLiteral(" left join RESPONSABLE on RESPONSABLE.id = i.responsable ");
  if (badgeLu) sql += QStringLiteral(" left join BADGE on BADGE.BADGE = i.BADGE ");
  // An always true start lets the condition be added with "and" without asking whether it is the
  // first.
  sql += QStringLiteral(" where 1 = 1 ");
  const QString c = ConditionSurAlias(condition).trimmed();
  if (!c.isEmpty()) sql += QStringLiteral(" and ") + c;
  return sql;
}

// The 34 titles stand in the order of the 34 columns of RequeteSiecle. EcrireExport does not
// compare the two, so a column added, removed or moved there must be changed here as well.
QStringList TitresSiecle() {
  return {S("NOM"),
          S("prénom 1"),
          S("Date de naissance"),
          S("INE"),
          S("Commune de naissance"),
          S("Pays de naissance"),
          S("SEXE"),
          S("DIVISION"),
          S("REGIME"),
          S("DOUBLEMENT"),
          S("Civilité resp. légal1"),
          S("Nom resp. légal1"),
          S("Prénom resp. légal1"),
          S("Ligne 1 Adresse légal1"),
          S("Ligne 2 Adresse légal1"),
          S("Commune resp. légal1"),
          S("Code postal resp. légal1"),
          S("Tel maison resp. légal1"),
          S("Tel mobile resp. légal1"),
          S("Courriel resp. légal1"),
          S("IBAN légal1"),
          S("BIC légal1"),
          S("Nom resp. financ."),
          S("Prénom resp. financ."),
          S("Ligne 1 Adresse financ."),
          S("Ligne 2 Adresse financ."),
          S("Commune resp. financ."),
          S("Code postal resp. financ."),
          S("Tel maison resp. financ."),
          S("Courriel resp. financ."),
          S("IBAN financ."),
          S("BIC financ."),
          S("Taux bourse clg."),
          S("Parts bourse nat.")};
}

// The columns that are a cast null have no source in this query but hold their place under their
// title. BOURSE_INDIV is left-joined: an individual with none has one line, with two he has two,
// and the final b.ID in the sort keeps those in a fixed order.
QString RequeteSiecle(const QString& condition) {
  QString sql = QStringLiteral(
      "select i.NOM, i.PRENOM, i.DATE_NAISSANCE, i.MATRICULE, i.LIEU_NAISSANCE, cast(null as varchar(1)) as PAYS, "
      "cast(null as varchar(1)) as SEXE, d.DESIGNATION as DIVISION, r.DESIGNATION as REGIME, "
      "cast(null as varchar(1)) as DOUBLEMENT, cast(null as varchar(1)) as CIVILITE1, rl.RESPONSABLE as NOM1, "
      "cast(null as varchar(1)) as PRENOM1, rl.ADRESSE1 as ADRESSE1_1, rl.ADRESSE2 as ADRESSE2_1, rl.VILLE as VILLE1, "
      "rl.CODE_POSTAL as CP1, rl.TELEPHONE as TEL1, cast(null as varchar(1)) as MOBILE1, rl.MAIL as MAIL1, "
      "rl.RIB as IBAN1, rl.BIC as BIC1, rf.RESPONSABLE as NOM2, cast(null as varchar(1)) as PRENOM2, "
      "rf.ADRESSE1 as ADRESSE1_2, rf.ADRESSE2 as ADRESSE2_2, rf.VILLE as VILLE2, rf.CODE_POSTAL as CP2, "
      "rf.TELEPHONE as TEL2, rf.MAIL as MAIL2, rf.RIB as IBAN2, rf.BIC as BIC2, b.TAUX, b.PART "
      " from INDIVIDU i "
      " left join DIVISION d on d.id = i.division "
      " left join REGIME r on r.id = i.regime "
      " left join RESPONSABLE rl on rl.id = i.responsable "
      " left join RESPONSABLE rf on rf.id = i.responsable_bourse "
      " left join BOURSE_INDIV b on b.individu = i.id ");
  const QString c = ConditionSurAlias(condition).trimmed();
  if (!c.isEmpty()) sql += QStringLiteral(" where ") + c;
  return sql + QStringLiteral(" order by i.NOM, i.PRENOM, i.ID, b.ID");
}

// Collects the whole result and writes the file only afterwards, so a query that throws leaves an
// earlier file as it was. Returns the number of data rows, the title line not counted.
int EcrireExport(SqlConnection& connexion, const QString& sql, const QString& chemin, const QStringList& titres) {
  QStringList lignes;
  SqlQuery q;
  q.SetConnection(&connexion);
  int n = 0;
  q.Fetch(sql, {}, [&](Statement& st) {
    // Without titles given, the column aliases make the first line. It is added before any row is
    // read, so an empty result still gives a file with its titles.
    if (titres.isEmpty()) {
      QStringList noms;
      for (const ColumnInfo& c : st.columns()) noms << c.alias;
      lignes << noms.join(QLatin1Char(';'));
    } else {
      lignes << titres.join(QLatin1Char(';'));
    }
    while (st.next()) {
      QStringList valeurs;
      for (int k = 0; k < st.columnCount(); ++k) valeurs << texteValeur(st.value(k));
      lignes << valeurs.join(QLatin1Char(';'));
      ++n;
    }
  });
  // The exported columns can include logins and passwords, hence the access restricted to the
  // owner.
  EcrireLignesFichier(chemin, lignes, EncodageFichier::Windows1252, AccesFichier::ProprietaireSeul);
  return n;
}

// ================================================================== records import

QString TImportFiches::Ligne::description() const {
  return nom + S(" -") + prenom + S(" -") + badge + S(" -") + division + S(" -") + regime;
}

// A null connection means the global one, looked up when Importer runs. CreerPorteMonnaies is only
// a default here: a caller may replace or empty it before the import, and it does nothing when
// there is no data module.
TImportFiches::TImportFiches(SqlConnection* connexion) : connexion_(connexion) {
  CreerPorteMonnaies = [] {
    if (Tcdm* c = cdm()) c->CreerPorteMonnaiesPeriodeCourante();
  };
}

// Gives the id of a designation, from the list in memory first, then through
// ReferenceTrouveeOuCreee. The id is put in the list either way, so the following rows with the
// same designation do not ask again. The list is found again only if CleReference builds the same
// keys as those loaded in Importer.
int TImportFiches::reference(Transaction& tr, const QString& table, QHash<QString, int>& liste,
                             const QString& designation, const QString& journal, int etablissement) {
  const QString cle = CleReference(etablissement, designation);
  if (const auto it = liste.constFind(cle); it != liste.constEnd()) return it.value();
  bool creee = false;
  ReferenceNommee r;
  r.table = table;
  r.designation = designation;
  r.etablissement = etablissement;
  const int id = ReferenceTrouveeOuCreee(tr.attachment(), r, idsVerifies_, &creee);
  if (creee) {
    Log << journal + designation;
    // Kept apart from Log, because Importer cuts the log lines of a failed row and must put these
    // back.
    creeesLigne_ << journal + designation;
  }
  liste.insert(cle, id);
  return id;
}

// Goes through loading, sorting, reading the references, writing the rows, making the wallets and
// committing, in that order. A row's own error is logged and the next row follows. A missing
// connection, a cancellation or a failed commit is thrown to the caller. Log and the counters are
// reset at the start, so they describe one run.
void TImportFiches::Importer(const QString& fichier, const OptionsFiches& options) {
  options_ = options;
  inchanges_.clear();
  Lignes.clear();
  idsVerifies_.clear();
  Arret.clear();
  Enregistrees = NonEnregistrees = 0;
  Log.clear();
  Log << S("****** Importation des fiches le : ") + horodatage() + S(" ******") << QString();
  SqlConnection* cx = connexion_ ? connexion_ : GlobalSQLConnection();
  if (!cx) throw Error(S("Aucune connexion à la base de données"));
  Avancement avancer{progression};

  // The whole file first: nothing is written when it cannot be read.
  const QStringList texte = lignesFichier(fichier);
  // The first line holds the titles and is not counted: four lines in the file are three
  // individuals. An empty file gives 0 and not -1.
  const int lignesDuFichier = std::max(0, int(texte.size()) - 1);
  const QString chargement = S("Chargement fichier, Veuillez patienter...");
  for (int n = 1; n < texte.size(); ++n) {
    if (!avancer(chargement, n, texte.size() - 1)) throw Error(S("Importation annulée"));
    const QStringList c = texte[n].split(QLatin1Char(';'));
    // A short line is not an error in itself: the columns missing at its end read as empty, which
    // later means "not given".
    auto champ = [&](int k) { return k < c.size() ? c[k].trimmed() : QString(); };
    if (c.size() <= 2 || champ(1).isEmpty()) {
      Log << S("Erreur : Ligne non importée : ") + texte[n];
      continue;
    }
    // The badge is a card: too long, the line is refused; a name or a
    // designation too long is kept cut, which the log says.
    const int ligne = n + 1;
    const QString badge = ChiffresSeuls(champ(0));
    if (badge.size() > 12) {
      Log << S("Erreur : ") + LigneRefusee({ligne, S("badge"), badge, 12});
      continue;
    }
    Ligne l;
    l.badge = badge;
    l.nom = CouperEtDire(ligne, S("nom"), champ(1), 50, Log);
    // The key, not the full first name, is kept. importerLigne compares it with the key of the
    // stored first names, and it is also what a newly created individual receives.
    l.prenom = CouperEtDire(ligne, S("prénom"), ClePrenom(champ(2)), 50, Log);
    l.division = CouperEtDire(ligne, S("division"), champ(3), 20, Log);
    // In upper case because the search by establishment compares it with upper(e.designation).
    l.etablissement = CouperEtDire(ligne, S("établissement"), champ(4).toUpper(), 30, Log);
    l.regime = CouperEtDire(ligne, S("régime"), champ(5), 20, Log);
    l.groupe = CouperEtDire(ligne, S("groupe"), champ(6).toUpper(), 30, Log);
    l.statut = CouperEtDire(ligne, S("statut"), champ(7).toUpper(), 20, Log);
    // Only the length is looked at here. Whether the text is a date is decided in importerLigne,
    // where a wrong one costs that row alone.
    if (champ(8).size() > 30) {
      Log << S("Erreur : ") + LigneRefusee({ligne, S("date de naissance"), champ(8), 30});
      continue;
    }
    l.dateNaissance = champ(8);
    Lignes << l;
  }
  // A stable sort leaves rows of the same name in the order of the file, so when one individual
  // appears twice the later line still has the last word.
  std::stable_sort(Lignes.begin(), Lignes.end(), [](const Ligne& a, const Ligne& b) { return a.nom < b.nom; });

  // Opened only now: a cancellation or an error while loading has touched nothing in the database.
  WriteGuard guard(*cx);
  Transaction& tr = guard.transaction();
  regimes_.clear();
  etablissements_.clear();
  divisions_.clear();
  groupes_.clear();
  // Loads one reference table as key to id, the key being the trimmed upper-case designation.
  // Divisions are told apart by establishment: "6a " in establishment 12 gives "12|6A", so two
  // establishments may each have their 6A.
  auto lire = [&](const QString& sql, QHash<QString, int>& liste, bool parEtab) {
    Statement st(tr, sql);
    st.open();
    while (st.next()) {
      const QString cle = (parEtab ? QString::number(st.value(2).toInt()) + QLatin1Char('|') : QString()) +
                          st.value(1).toString().trimmed().toUpper();
      // The rows come by ascending id and the first one wins: with the same regime stored under 3
      // and 8, the import uses 3.
      if (!liste.contains(cle)) liste.insert(cle, st.value(0).toInt());
    }
  };
  lire(S("select ID, DESIGNATION from REGIME order by ID"), regimes_, false);
  lire(S("select ID, DESIGNATION from ETABLISSEMENT order by ID"), etablissements_, false);
  lire(S("select ID, DESIGNATION, ETABLISSEMENT from DIVISION order by ID"), divisions_, true);
  lire(S("select ID, DESIGNATION from GROUPE order by ID"), groupes_, false);
  // Runs after the lists are in memory: a reference added to the tables from here is not in them,
  // and must be found by ReferenceTrouveeOuCreee.
  if (ApresLectureReferences) ApresLectureReferences();
  // Used for a division when neither the row nor the individual names an establishment. Without a
  // current one the smallest id serves.
  etablissementDefaut_ = options.etablissementCourant
                             ? options.etablissementCourant
                             : selectValue(tr, S("select min(ID) from ETABLISSEMENT")).toInt();
  {
    Statement st(tr, S("select ANNEECOURANTE, TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
    st.open();
    // Zeros stand for "no current period": importerLigne then makes no wallets for a new
    // individual.
    annee_ = trimestre_ = 0;
    if (st.next()) {
      annee_ = st.value(0).toInt();
      trimestre_ = st.value(1).toInt();
    }
  }

  SqlQuery unite;
  unite.SetConnection(cx);
  const QString traitement = S("Traitement individu, veuillez patienter...");
  for (int n = 0; n < Lignes.size() && Arret.isEmpty(); ++n) {
    // Cancelling here throws before guard.commit() is reached, so the rows already handled are not
    // committed, unlike after a stop on a database error.
    if (!avancer(traitement, n + 1, int(Lignes.size()))) throw Error(S("Importation annulée"));
    Ligne& l = Lignes[n];
    if (l.nom.isEmpty()) continue;
    // Marks where this row's log lines begin, so that a failure can take them out.
    const qsizetype avant = Log.size();
    creeesLigne_.clear();
    try {
      bool faite = false;
      unite.RunAsUnit([&](Transaction& t) {
        faite = importerLigne(t, l);
        return true;
      });
      // The count follows importerLigne's answer and not the mere absence of an error: a duplicate
      // throws nothing but is not recorded.
      if (faite) ++Enregistrees;
    } catch (const std::exception& e) {
      // The row is undone, and its log lines, but for the references it
      // made: committed at once, they stay (another workstation may have
      // found one meanwhile and written pupils with it).
      Log.resize(avant);
      Log << creeesLigne_;
      Log << S("Erreur individu : ") + l.nom + QLatin1Char(' ') + l.prenom + S(" : ") + MessageException(e);
      // The database itself failed (a full disk): the next rows would fail
      // alike, the run stops here and keeps the rows written before.
      if (EndsARun(e)) Arret = MessageException(e);
    }
  }

  if (Arret.isEmpty()) {
    // Every individual's wallets of the current period, the ones of the
    // individuals found in the file included.
    Log << S("Création des portes monnaies de restauration");
    try {
      if (CreerPorteMonnaies) CreerPorteMonnaies();
    } catch (const std::exception& e) {
      // The individuals of the file have theirs (made with each of them);
      // the step is told, and stops the run when the database failed.
      Log << S("Erreur : ") + MessageException(e);
      if (EndsARun(e)) Arret = MessageException(e);
    }
  }
  try {
    guard.commit();
  } catch (const std::exception& e) {
    Log << QString() << S("******** L'importation n'a pas été enregistrée : ") + MessageException(e)
        << S("Lignes enregistrées : 0 - Lignes non enregistrées : %1").arg(lignesDuFichier);
    // The counters are put right before rethrowing, since the caller may still read them: nothing
    // was kept, whatever the rows had reported.
    Enregistrees = 0;
    NonEnregistrees = lignesDuFichier;
    throw;
  }
  // Lines refused while loading are included: of ten lines with one refused and one duplicate, 8
  // are recorded and 2 are not.
  NonEnregistrees = lignesDuFichier - Enregistrees;
  // Gathered during the run and listed together at the end, apart from the changes.
  if (!inchanges_.isEmpty()) {
    Log << QString() << S("INDIVIDUS EXISTANTS et non modifiés  (même badge, division, régime)")
        << S("------------------------------------------------------------------") << inchanges_;
  }
  if (!Arret.isEmpty()) JournaliserArret(Log, Arret, Enregistrees, NonEnregistrees);
  Log << QString() << FinImportation << QString();
}

// Finds the individual of a row, then updates the one match, creates him when there is none, or
// reports several and leaves them alone. Returns false only for several matches; an unchanged
// individual counts as done. It runs inside the row's unit, so anything thrown undoes the row's
// writes. References come before the individual because their ids go into his record.
bool TImportFiches::importerLigne(Transaction& tr, Ligne& l) {
  const OptionsFiches& o = options_;
  // Candidates by name (and establishment), matched on the first-name key.
  QString sql = S("select i.id, i.prenom, i.badge, i.regime, i.division, i.etablissement, i.groupe, i.statut, "
                  "i.DATE_NAISSANCE from INDIVIDU i left join ETABLISSEMENT e on i.etablissement = e.id where i.nom = ?");
  QVariantList params{l.nom};
  if (o.memeEtablissement) {
    sql += S(" and upper(e.designation) = ?");
    params << l.etablissement;
  }
  // Holds the stored values of the last match. They are compared with the row only when there is
  // exactly one; with none they stay at zero and empty.
  struct Courant {
    int id = 0, regime = 0, division = 0, etablissement = 0, groupe = 0, statut = 0;
    QString badge, date;
  } cur;
  int n = 0;
  {
    Statement st(tr, sql);
    for (int k = 0; k < params.size(); ++k) st.setParam(k, params[k]);
    st.open();
    while (st.next()) {
      // The first name is compared here rather than in the query because its key is computed by
      // ClePrenom.
      if (ClePrenom(st.value(1).toString()) != l.prenom) continue;
      ++n;
      cur.id = st.value(0).toInt();
      cur.badge = st.value(2).isNull() ? QString() : st.value(2).toString();
      cur.regime = st.value(3).toInt();
      cur.division = st.value(4).toInt();
      cur.etablissement = st.value(5).toInt();
      cur.groupe = st.value(6).toInt();
      cur.statut = st.value(7).toInt();
      // Same format as the row's date below, so the two can be compared as text.
      cur.date = st.value(8).isNull() ? QString()
                                      : st.value(8).value<DateTime>().toQDate().toString(QStringLiteral("dd.MM.yyyy"));
    }
  }
  l.nFind = n;

  int regime = 0, etablissement = 0, division = 0, groupe = 0;
  // A row matching several individuals is not written, so it brings no regime and no establishment
  // into being.
  if (n <= 1) {
    if (o.regime && !l.regime.isEmpty())
      regime = reference(tr, S("REGIME"), regimes_, l.regime, S("-Création du régime :"));
    if (!l.etablissement.isEmpty())
      etablissement = reference(tr, S("ETABLISSEMENT"), etablissements_, l.etablissement, S("-Création de l'établissement :"));
  }
  if (o.division && !l.division.isEmpty()) {
    // In the row's establishment, else the matched individual's, else the current one.
    const int etab = etablissement ? etablissement : cur.etablissement ? cur.etablissement : etablissementDefaut_;
    division = reference(tr, S("DIVISION"), divisions_, l.division, S("-Création de la division :"), etab);
  }
  if (o.groupe && !l.groupe.isEmpty()) groupe = reference(tr, S("GROUPE"), groupes_, l.groupe, S("-Création du groupe :"));
  QString statut;
  // Only two values come out: a text containing "COM" gives 2, as "COMMENSAL" does, and any other
  // gives 1. An empty text stays empty, so an existing individual keeps his statut.
  if (!l.statut.isEmpty()) statut = l.statut.contains(S("COM"), Qt::CaseInsensitive) ? S("2") : S("1");
  // Slashes and dots are both accepted: "01/02/2010" becomes "01.02.2010" before it is read.
  const QString date = QString(l.dateNaissance).replace(QLatin1Char('/'), QLatin1Char('.'));
  QVariant dateSql;
  if (!date.isEmpty()) {
    const QDate d = QDate::fromString(date, QStringLiteral("dd.MM.yyyy"));
    // Thrown before the individual is written. Importer catches it, logs it for this row and goes
    // on.
    if (!d.isValid()) throw Error(S("Date de naissance incorrecte : ") + l.dateNaissance);
    dateSql = QVariant::fromValue(DateTime::fromQDate(d));
  }
  // "0" in the file means no badge, just like an empty field.
  const QString badge = l.badge == S("0") ? QString() : l.badge;
  // Tells whether another individual holds the badge. A new individual has no id yet and passes 0,
  // which excludes nobody as long as ids are not 0.
  auto badgeAilleurs = [&](int id) {
    if (badge.isEmpty()) return false;
    return selectValue(tr, S("select count(*) as n from individu where badge = ? and id <> ?"), {badge.toLongLong(), id}).toInt() > 0;
  };

  if (n == 1) {
    // The badge differs from the other fields: an empty one is a value and, with the option on,
    // takes the stored badge away. For the others, empty or 0 means "not given" and changes
    // nothing.
    const bool badgeChange = o.badge && badge != cur.badge;
    const bool divChange = o.division && division && division != cur.division;
    const bool regChange = o.regime && regime && regime != cur.regime;
    const bool grpChange = o.groupe && groupe && groupe != cur.groupe;
    const bool statChange = o.statut && !statut.isEmpty() && statut.toInt() != cur.statut;
    // The date has no option of its own: given and different, it is written.
    const bool dateChange = !date.isEmpty() && date != cur.date;
    if (!badgeChange && !divChange && !regChange && !grpChange && !statChange && !dateChange) {
      inchanges_ << l.description();
      return true;
    }
    // Each entry of parts has its value at the same rank in valeurs, as the parameters go by
    // position. The individual's id must come last, for the where clause.
    QStringList parts;
    QVariantList valeurs;
    QStringList journal{S("-Modification de l'individu : ") + l.nom + QLatin1Char(' ') + l.prenom};
    if (badgeChange) {
      if (badgeAilleurs(cur.id)) {
        // The badge alone is left out; the other changes of the row are still made.
        journal << S("    - ATTENTION : Badge ") + badge + S(" est déjà attribué, il n'est pas renseigné");
      } else {
        parts << S("badge = ?");
        // An empty badge is written as null, since it is no number.
        valeurs << (badge.isEmpty() ? QVariant() : QVariant(badge.toLongLong()));
        journal << S("    -Badge : Nouveau : ") + badge + S(". Ancien :") + cur.badge;
      }
    }
    if (divChange) {
      parts << S("division = ?");
      valeurs << division;
      journal << S("    -Division : Nouvelle :") + l.division;
    }
    if (regChange) {
      parts << S("regime = ?");
      valeurs << regime;
      journal << S("    -Régime :  Nouveau :") + l.regime;
    }
    if (statChange) {
      parts << S("statut = ?");
      valeurs << statut.toInt();
      journal << S("   -Statut :  Nouveau :") + statut;
    }
    if (grpChange) {
      parts << S("groupe = ?");
      valeurs << groupe;
      journal << S("    -Groupe :  Nouveau :") + l.groupe;
    }
    if (dateChange) {
      parts << S("date_naissance = ?");
      valeurs << dateSql;
      journal << S("    -Date naissance :  Nouveau :") + date;
    }
    // Changes nothing, but keeps the set list from being empty when the only difference was a
    // badge already given to someone else.
    parts << S("matricule = matricule");
    valeurs << cur.id;
    executeSql(tr, S("update INDIVIDU set ") + parts.join(S(", ")) + S(" where id = ?"), valeurs);
    // Logged after the update, so a change that failed is not told as made.
    Log << journal;
  } else if (n == 0) {
    // Without a statut, the division decides: a new individual with none gets 2, one with a
    // division gets 1.
    if (statut.isEmpty()) statut = l.division.isEmpty() ? S("2") : S("1");
    QString b = badge;
    // The individual is still created, only without the badge. Clearing b rather than refusing the
    // row keeps one badge for one person.
    if (badgeAilleurs(0)) {
      Log << S("-Attention : le badge de l'individu : ") + l.description() + S(" existe déjà. Il n'est pas renseigné. Badge : ") + b;
      b.clear();
    }
    const int id = NouvelIdDuRun(tr, S("INDIVIDU"), idsVerifies_);
    // An id of 0 means "no reference" in this code; the column must then be null, as 0 would point
    // to a row that does not exist.
    auto ouNull = [](int v) { return v ? QVariant(v) : QVariant(); };
    executeSql(tr,
               S("insert into INDIVIDU (id,badge,nom,prenom,division,regime,etablissement,statut,groupe,date_naissance,"
                 "date_create) values (?,?,?,?,?,?,?,?,?,?,current_timestamp)"),
               {id, b.isEmpty() || b == S("0") ? QVariant() : QVariant(b.toLongLong()), l.nom, l.prenom, ouNull(division),
                ouNull(regime), ouNull(etablissement), statut.toInt(), ouNull(groupe), dateSql});
    // His wallets of the current period with him: an individual is written
    // with them or not at all.
    if (annee_ && trimestre_)
      for (const int sousService : {1, 2})
        executeSql(tr,
                   S("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, RESPECT_REGIME, "
                     "PREPAIEMENT) values (?, ?, 1, ?, ?, ?, 1, 1)"),
                   {NouvelIdDuRun(tr, S("PORTE_MONNAIE"), idsVerifies_), id, sousService, trimestre_, annee_});
    Log << S("-Création de l'individu : ") + l.description();
  } else {
    // Several individuals share this name and first-name key, and nothing tells which one is
    // meant, so none is changed.
    Log << S("-Individu en doublon non traité : ") + l.description();
    return false;
  }
  return true;
}

// ================================================================== one value per individual

QList<QPair<int, QString>> AidesImportables(SqlConnection& connexion) {
  QList<QPair<int, QString>> aides;
  SqlQuery q;
  q.SetConnection(&connexion);
  q.Fetch(S("select id, designation from AIDES order by designation"), {}, [&](Statement& st) {
    while (st.next()) aides.append({st.value(0).toInt(), st.value(1).toString()});
  });
  return aides;
}

TImportDonneesIndividus::TImportDonneesIndividus(SqlConnection* connexion) : connexion_(connexion) {}

// Chosen at each use: the connection given at construction, else the global one. Throws when there
// is neither, so the callers never test for null.
SqlConnection& TImportDonneesIndividus::cx() {
  SqlConnection* c = connexion_ ? connexion_ : GlobalSQLConnection();
  if (!c) throw Error(S("Aucune connexion à la base de données"));
  return *c;
}

// Reads the individuals once and serves them from memory until Importer resets them. Each has two
// keys: his name with the whole first name, and his name with its first word only. The list is
// filled aside and stored when complete, so a read that throws leaves nothing half loaded.
const QList<TImportDonneesIndividus::Individu>& TImportDonneesIndividus::Individus() {
  if (!individus_) {
    QList<Individu> liste;
    SqlQuery q;
    q.SetConnection(&cx());
    q.Fetch(S("select id, nom, prenom from individu "), {}, [&](Statement& st) {
      while (st.next()) {
        Individu i;
        i.id = st.value(0).toInt();
        const QString nom = Lettres(st.value(1).toString());
        i.nomprenom = nom + Lettres(st.value(2).toString());
        i.nomFirstprenom = nom + ClePrenom(st.value(2).toString());
        liste << i;
      }
    });
    individus_ = liste;
    parNomprenom_.clear();
    parNomFirst_.clear();
    for (const Individu& i : liste) {
      // Each key leads to a list of ids, not to one, so that namesakes show up as a list longer
      // than one.
      parNomprenom_[i.nomprenom] << i.id;
      parNomFirst_[i.nomFirstprenom] << i.id;
    }
  }
  return *individus_;
}

// Loads the logins in use once per run, in two directions: from the login's key to its holder, and
// from the individual to his login. Individuals without a login are not in either.
void TImportDonneesIndividus::chargerLogins(Transaction& tr) {
  if (logins_) return;
  Logins l;
  Statement st(tr, S("select id, \"SESSION\", mot_passe, nom || ' ' || coalesce(prenom, '') as nomprenom from individu "
                     "where \"SESSION\" is not null"));
  st.open();
  while (st.next()) {
    const int id = st.value(0).toInt();
    const QString login = st.value(1).toString();
    // Keyed as the portal compares them: letter case and surrounding spaces aside.
    l.parLogin.insert(TLoginVRK::CleLogin(login), id);
    l.parId.insert(id, login);
  }
  logins_ = l;
}

// Gives a login no other individual holds, or nothing when none is found. Suffixes add up: if
// "dupont" is taken it tries "dupont1", then "dupont12", up to "dupont1234567". The individual's
// own login does not count as taken. On success the maps are changed at once, before the database
// is, so a caller whose update fails must put them back.
std::optional<QString> TImportDonneesIndividus::loginUnique(Transaction& tr, int id, const QString& login) {
  chargerLogins(tr);
  auto prisParAutre = [&](const QString& x) {
    const auto it = logins_->parLogin.constFind(TLoginVRK::CleLogin(x));
    return it != logins_->parLogin.constEnd() && it.value() != id;
  };
  QString l = login;
  int suffixe = 0;
  while (prisParAutre(l)) {
    if (++suffixe > 7) return std::nullopt;
    l += QString::number(suffixe);
    // No room left in the column for the suffix: the login is taken.
    if (l.size() > LongueurLogin) return std::nullopt;
  }
  // Later lines of this window see it as taken; the individual's former login is free.
  if (const auto ancien = logins_->parId.constFind(id); ancien != logins_->parId.constEnd())
    logins_->parLogin.remove(TLoginVRK::CleLogin(ancien.value()));
  // Done after the former login is removed: when both have the same key, for instance after a
  // change of case, the reverse order would lose the entry.
  logins_->parLogin.insert(TLoginVRK::CleLogin(l), id);
  logins_->parId.insert(id, l);
  return l;
}

// Lists the individuals of that name whose first-name key is the line's. The query must take the
// name as its only parameter, give the id first and have a PRENOM column. dernier receives the
// columns of the last match, so it describes the individual only when a single id is returned.
QList<int> TImportDonneesIndividus::candidats(Transaction& tr, const QString& sql, const Ligne& l,
                                              QHash<QString, QVariant>& dernier) {
  QList<int> ids;
  Statement st(tr, sql);
  st.setParam(0, l.nom);
  st.open();
  while (st.next()) {
    if (ClePrenom(st.value(QStringLiteral("PRENOM")).toString()) != l.cle) continue;
    ids << st.value(0).toInt();
    dernier.clear();
    // Stored under upper-case names, which is how the callers ask for them: "SESSION",
    // "MOT_PASSE", "MAIL", "RID".
    for (int k = 0; k < st.columnCount(); ++k) dernier.insert(st.columns()[k].alias.toUpper(), st.value(k));
  }
  return ids;
}

// Runs f on each named line and counts those for which it returns true. f has to deal with its
// line's own errors and let through only those that end the run.
template <class F> void TImportDonneesIndividus::parLigne(QList<Ligne>& lignes, const QString& etape, F&& f) {
  Avancement avancer{progression};
  SqlQuery unite;
  unite.SetConnection(&cx());
  for (int n = 0; n < lignes.size(); ++n) {
    if (!avancer(etape, n + 1, int(lignes.size()))) throw Error(S("Importation annulée"));
    if (lignes[n].nom.isEmpty()) continue;
    try {
      if (f(unite, lignes[n])) ++Enregistrees;
    } catch (const std::exception& e) {
      // Only the database's own failure reaches here (a line's error is the
      // line's): the run stops and keeps the lines written before.
      if (!EndsARun(e)) throw;
      Log << S("Erreur individu : ") + lignes[n].nom + QLatin1Char(' ') + lignes[n].cle + S(" : ") + MessageException(e);
      // Returns normally after noting the stop, so that Importer still reaches its commit and
      // keeps the earlier lines.
      Arret = MessageException(e);
      return;
    }
  }
}

// Loads the file according to the mode, refuses the lines that cannot fit, then hands the rest to
// the method of that mode under one guard. Aids go another way because their file is read by
// column name, not by position. Lines with too little in them are passed over without a message
// but still count as not recorded.
void TImportDonneesIndividus::Importer(ModeDonnees mode, const QString& fichier, const OptionsDonnees& o) {
  static const QHash<int, QString> entetes{{int(ModeDonnees::Mails), S("****** Importation des mails le : ")},
                                           {int(ModeDonnees::Logins), S("****** Importation des logins/ passes le : ")},
                                           {int(ModeDonnees::Immatriculations), S("****** Importation des immatriculations le : ")},
                                           {int(ModeDonnees::Aides), S("****** Importation des aides le : ")}};
  // Checked before anything is reset, so a forgotten choice leaves the previous run's log and
  // counters in place.
  if (mode == ModeDonnees::Aides && o.aide == 0) throw Error(S("Vous devez choisir une aide"));
  Arret.clear();
  Enregistrees = NonEnregistrees = lignesLues_ = 0;
  idsVerifies_.clear();
  // Each run reads the individuals and the logins as they are now: those
  // an earlier run of the window wrote, or one rolled back, or anyone since.
  individus_.reset();
  logins_.reset();
  Log.clear();
  Log << entetes.value(int(mode)) + horodatage() + S(" ******") << QString();
  // Mails are matched by the query alone and never use the list in memory, so it is not read for
  // them.
  if (mode != ModeDonnees::Mails) Individus();

  QStringList nonTraites;
  if (mode == ModeDonnees::Aides) {
    WriteGuard guard(cx());
    aides(guard.transaction(), fichier, o, nonTraites);
    guard.commit();
  } else {
    const QStringList texte = lignesFichier(fichier);
    // All lines count, from the first one: no title line is skipped in these modes.
    lignesLues_ = int(texte.size());
    Avancement avancer{progression};
    QList<Ligne> lignes;
    for (int n = 0; n < texte.size(); ++n) {
      if (!avancer(S("Chargement fichier, Veuillez patienter..."), n + 1, int(texte.size())))
        throw Error(S("Importation annulée"));
      const QString& brute = texte[n];
      const QStringList c = brute.split(QLatin1Char(';'));
      auto champ = [&](int k) { return k < c.size() ? c[k].trimmed() : QString(); };
      Ligne l;
      l.nom = champ(0);
      l.cle = ClePrenom(champ(1));
      l.prenom = champ(1);
      if (mode == ModeDonnees::Logins) {
        // "Login seules" asks for three columns, otherwise the password makes a fourth. That
        // column must be there but may be empty.
        if (c.size() < (o.loginSeules ? 3 : 4) || l.nom.isEmpty() || champ(2).isEmpty()) continue;
        if (!o.loginSeules && champ(3).size() > LongueurMotPasse) {
          Log << S("Erreur : Ligne non importée : Le mot de passe dépasse %1 caractères. ").arg(LongueurMotPasse) + brute;
          continue;
        }
        if (champ(2).size() > LongueurLogin) {
          Log << S("Erreur : Ligne non importée : Le login dépasse 30 caractères. ") + brute;
          continue;
        }
        l.valeur = champ(2);
        if (!o.loginSeules) l.motPasse = champ(3);
      } else if (mode == ModeDonnees::Mails) {
        const QString m = champ(2);
        const bool valide = m.indexOf(QLatin1Char('@')) > 0 && m.indexOf(QLatin1Char('.')) > 0 && m.size() > 4;
        if (c.size() <= 2 || l.nom.isEmpty() || !valide) continue;
        // A mail cut is another address: the line is refused, named.
        if (m.size() > 200) {
          Log << S("Erreur : ") + LigneRefusee({n + 1, S("mail"), m, 200});
          continue;
        }
        l.valeur = m;
      } else {
        const QString immat = AlphaNumOuCar(champ(2), QChar(0));
        if (c.size() <= 2 || l.nom.isEmpty() || immat.isEmpty()) continue;
        // So is a registration number.
        if (immat.size() > 30) {
          Log << S("Erreur : ") + LigneRefusee({n + 1, S("immatriculation"), immat, 30});
          continue;
        }
        l.valeur = immat;
      }
      lignes << l;
    }
    std::stable_sort(lignes.begin(), lignes.end(), [](const Ligne& a, const Ligne& b) { return a.nom < b.nom; });
    // Opened after the file has been read and checked, so a cancellation until then has nothing to
    // undo.
    WriteGuard guard(cx());
    Transaction& tr = guard.transaction();
    if (mode == ModeDonnees::Logins) logins(tr, lignes, o, nonTraites);
    else if (mode == ModeDonnees::Mails) mails(tr, lignes, o);
    else immatriculations(tr, lignes, nonTraites);
    guard.commit();
  }
  // Lines that matched nobody, or that could not be settled, are gathered during the run and shown
  // as one block after the changes.
  if (!nonTraites.isEmpty()) {
    const QString barre = S("==============================================");
    Log << barre << S("INDIVIDUS NON TRAITES") << nonTraites << barre;
  }
  // The difference also covers lines refused or skipped while loading, and those after a stop.
  NonEnregistrees = lignesLues_ - Enregistrees;
  if (!Arret.isEmpty()) JournaliserArret(Log, Arret, Enregistrees, NonEnregistrees);
  Log << QString() << FinImportation << QString();
}

// Gives each individual the login of his line, made unique if needed, and his password unless only
// logins are wanted. Each line works on the database and on the logins in memory together, so both
// must be undone when it fails.
void TImportDonneesIndividus::logins(Transaction&, QList<Ligne>& lignes, const OptionsDonnees& o, QStringList& nonTraites) {
  parLigne(lignes, S("Traitement en cours, veuillez patienter..."), [&](SqlQuery& unite, Ligne& l) {
    // A copy taken before the line touches the maps, for the catch below.
    const auto loginsAvant = logins_;
    QStringList journal;
    bool faite = false;
    try {
      unite.RunAsUnit([&](Transaction& t) {
        QHash<QString, QVariant> d;
        QList<int> ids = candidats(
            t, S("select i.id as individu, i.prenom, i.etablissement, i.\"SESSION\" as SESSION, i.mot_passe from INDIVIDU i where nom = ?"),
            l, d);
        if (ids.isEmpty()) {
          Individus();
          // Second try, on the keys in memory: Lettres of the name plus the short first name. As
          // these keys hold the whole stored first name, it reaches individuals whose first name
          // comes down to that one word.
          const QList<int> second = parNomprenom_.value(Lettres(l.nom) + l.cle);
          if (!second.isEmpty()) {
            ids << second.first();
            d.clear();
          }
        }
        l.nFind = int(ids.size());
        if (ids.size() > 1) {
          nonTraites << S("- Individu en doublon non traité : ") + l.nom + QLatin1Char(' ') + l.cle;
          return true;
        }
        if (ids.isEmpty()) {
          nonTraites << S("- l'individu n'existe pas : ") + l.nom + QLatin1Char(' ') + l.cle;
          return true;
        }
        const int id = ids.first();
        const QString ancienLogin = d.value(S("SESSION")).toString();
        const QString ancienPasse = d.value(S("MOT_PASSE")).toString();
        const bool differe = ancienLogin != l.valeur || (!o.loginSeules && ancienPasse != l.motPasse);
        faite = true;  // the individual keeps his login, or gets the file's
        // An individual without a login always gets one. One who has a login is changed only with
        // the option on, and only if the login or, when imported, the password differs.
        if (!(ancienLogin.isEmpty() || (o.modifierExistants && differe))) return true;
        const std::optional<QString> login = loginUnique(t, id, l.valeur);
        if (!login) {
          nonTraites << S("- Login déjà attribué : ") + l.nom + QLatin1Char(' ') + l.cle + S(" - ") + l.valeur;
          // Takes back the count set above: no free login was found, so nothing was written for
          // him.
          faite = false;
          return true;
        }
        // "Login seules": the passwords already given stay.
        const QString passe = o.loginSeules ? ancienPasse : l.motPasse;
        if (o.loginSeules)
          executeSql(t, S("update INDIVIDU set \"SESSION\" = ? where id = ?"), {*login, id});
        else
          executeSql(t, S("update INDIVIDU set \"SESSION\" = ?, mot_passe = ? where id = ?"), {*login, l.motPasse, id});
        journal << S("- Modification : ") + l.nom + QLatin1Char(' ') + l.cle + S(" - login / pass : Nouveau (") + *login +
                       S(" / ") + passe + S(")  Ancien (") + ancienLogin + S(" / ") + ancienPasse + S(")");
        if (*login != l.valeur) {
          const QString avantDernier = login->left(login->size() - 1);
          journal << S("     - ATTENTION le login du fichier \"") + avantDernier + S("\" existait déjà, il a été changé en \"") +
                         *login + S("\"");
        }
        return true;
      });
      // Filled inside the unit but logged only once the unit has ended without an error.
      Log << journal;
      return faite;
    } catch (const std::exception& e) {
      // loginUnique had already recorded the new login; without this, later lines would find it
      // taken although it was not written.
      logins_ = loginsAvant;
      if (EndsARun(e)) throw;
      nonTraites << S("Erreur individu : ") + l.nom + QLatin1Char(' ') + l.cle + S(" : ") + MessageException(e);
      return false;
    }
  });
}

// Writes the address to the individual's RESPONSABLE, not to the individual. The inner join means
// that someone without a responsable is reported as not existing. Individuals with the same
// responsable share the address, so a line for one changes it for the others.
void TImportDonneesIndividus::mails(Transaction&, QList<Ligne>& lignes, const OptionsDonnees& o) {
  auto valide = [](const QString& m) {
    return m.indexOf(QLatin1Char('@')) > 0 && m.indexOf(QLatin1Char('.')) > 0 && m.size() > 4;
  };
  parLigne(lignes, S("Traitement en cours, veuillez patienter..."), [&](SqlQuery& unite, Ligne& l) {
    QStringList journal;
    bool faite = false;
    try {
      unite.RunAsUnit([&](Transaction& t) {
        QHash<QString, QVariant> d;
        const QList<int> ids = candidats(t,
                                         S("select i.id as individu, i.prenom, i.etablissement, r.mail, r.id as rid from "
                                           "INDIVIDU i join responsable r on r.id = i.responsable where i.nom = ?"),
                                         l, d);
        l.nFind = int(ids.size());
        const QString fin = l.nom + S(" -") + l.cle + S(" -") + l.valeur;
        if (ids.isEmpty()) {
          journal << S("-l'individu n'existe pas : ") + fin;
          return true;
        }
        if (ids.size() > 1) {
          journal << S("-Individu en doublon non traité : ") + fin;
          return true;
        }
        const QString ancien = d.value(S("MAIL")).toString();
        // Set before the test below, so an address kept as it was also counts as recorded.
        faite = true;
        // A stored address is replaced when empty, when it fails the same rough test as the
        // file's, or when it differs and the option allows changes. A stored "néant", having no
        // '@', is thus replaced even with the option off.
        if (!(ancien.isEmpty() || !valide(ancien) || (o.modifierExistants && ancien != l.valeur))) return true;
        executeSql(t, S("update RESPONSABLE set MAIL = ? where id = ?"), {l.valeur, d.value(S("RID"))});
        journal << S("-Modification de l'individu : ") + l.nom + QLatin1Char(' ') + l.cle
                << S("    -mail : Nouveau : ") + l.valeur + S(". Ancien :") + ancien;
        return true;
      });
      Log << journal;
      return faite;
    } catch (const std::exception& e) {
      if (EndsARun(e)) throw;
      Log << S("Erreur individu : ") + l.nom + QLatin1Char(' ') + l.cle + S(" : ") + MessageException(e);
      return false;
    }
  });
}

// Writes the registration number of each line to its individual, matched as for the logins. There
// is no option to protect existing values here: a different number replaces the old one.
void TImportDonneesIndividus::immatriculations(Transaction& tr, QList<Ligne>& lignes, QStringList& nonTraites) {
  // Asked once before the first line: without the column each update would fail in turn.
  if (!ColonneExiste(tr, S("INDIVIDU"), S("IMMATRICULATION")))
    throw Error(S("La base ne connaît pas les immatriculations des individus"));
  parLigne(lignes, S("Traitement en cours, veuillez patienter..."), [&](SqlQuery& unite, Ligne& l) {
    QStringList journal;
    bool faite = false;
    try {
      unite.RunAsUnit([&](Transaction& t) {
        QHash<QString, QVariant> d;
        QList<int> ids = candidats(
            t, S("select i.id as individu, i.prenom, i.etablissement, i.immatriculation from INDIVIDU i where i.nom = ?"), l, d);
        if (ids.isEmpty()) {
          Individus();
          const QList<int> second = parNomprenom_.value(Lettres(l.nom) + l.cle);
          if (!second.isEmpty()) {
            ids << second.first();
            d.clear();
          }
        }
        l.nFind = int(ids.size());
        if (ids.size() > 1) {
          nonTraites << S("- Individu en doublon non traité : ") + l.nom + QLatin1Char(' ') + l.cle;
          return true;
        }
        if (ids.isEmpty()) {
          nonTraites << S("- l'individu n'existe pas : ") + l.nom + QLatin1Char(' ') + l.cle;
          return true;
        }
        const QString ancien = d.value(S("IMMATRICULATION")).toString();
        faite = true;
        // The same number is not written again and leaves no log line, but the line counts as
        // recorded.
        if (!ancien.isEmpty() && ancien == l.valeur) return true;
        executeSql(t, S("update INDIVIDU set immatriculation = ? where id = ?"), {l.valeur, ids.first()});
        journal << S("- Modification : ") + l.nom + QLatin1Char(' ') + l.cle + S(" - immatriculation : Nouveau (") + l.valeur +
                       S(")  Ancien (") + ancien + S(")");
        return true;
      });
      Log << journal;
      return faite;
    } catch (const std::exception& e) {
      if (EndsARun(e)) throw;
      nonTraites << S("Erreur individu : ") + l.nom + QLatin1Char(' ') + l.cle + S(" : ") + MessageException(e);
      return false;
    }
  });
}

// Adds one aid per line, of the type chosen in the options and for the current period. Existing
// aids are neither looked for nor changed, so importing the same file twice gives each individual
// the aid twice.
void TImportDonneesIndividus::aides(Transaction& tr, const QString& fichier, const OptionsDonnees& o, QStringList& nonTraites) {
  // A name or an amount over 100 characters matches nobody and is no amount:
  // its line is refused, named.
  std::unique_ptr<ClientDataSet> ds = LoadDelimitedFileToDataSet(fichier, false, 100, [&](const ValeurTropLongue& v) {
    nonTraites << S("- ") + LigneRefusee(v);
    return false;
  });
  // Finds a column whatever its letter case and gives null when it is absent. The pointer belongs
  // to ds and reads its current row, so its values are copied out in the loop below.
  auto champ = [&](const char* nom) -> Field* {
    for (int k = 0; k < ds->FieldCount(); ++k)
      if (ds->Fields(k).FieldName().compare(S(nom), Qt::CaseInsensitive) == 0) return &ds->Fields(k);
    return nullptr;
  };
  Field* fNom = champ("nom_eleve");
  Field* fPrenom = champ("prenom_eleve");
  Field* fMontant = champ("montant_aideC");
  if (!fNom || !fPrenom || !fMontant)
    throw Error(S("Le fichier doit contenir les 3 colonnes nommées : nom_eleve, prenom_eleve, montant_aideC"));
  // Read once before the lines, so that all the aids of a run carry the same period.
  const int trimestre = selectValue(tr, S("select TRIMESTRECOURANT from PARAMETRES_GENERAUX")).toInt();
  const int annee = selectValue(tr, S("select ANNEECOURANTE from PARAMETRES_GENERAUX")).toInt();
  QList<Ligne> lignes;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    // Counted even when the name is empty: such a line is then dropped and shows up among those
    // not recorded.
    ++lignesLues_;
    Ligne l;
    l.nom = fNom->AsString().trimmed();
    l.prenom = fPrenom->AsString().trimmed();
    l.valeur = fMontant->AsString();
    if (!l.nom.isEmpty()) lignes << l;
  }
  parLigne(lignes, S("Traitement en cours, veuillez patienter..."), [&](SqlQuery& unite, Ligne& l) {
    QStringList journal;
    bool faite = false;
    const QString qui = l.nom + QLatin1Char(' ') + l.prenom;
    try {
      unite.RunAsUnit([&](Transaction& t) {
        Individus();
        // The whole first name is tried before its first word. With "Jean" and "Jean Pierre" both
        // stored, "Jean" finds the first one alone; with only "Jean Pierre" stored, "Jean" finds
        // him through the second key.
        QList<int> ids = parNomprenom_.value(Lettres(l.nom) + Lettres(l.prenom));
        if (ids.isEmpty()) ids = parNomFirst_.value(Lettres(l.nom) + ClePrenom(l.prenom));
        l.nFind = int(ids.size());
        if (ids.isEmpty()) {
          nonTraites << S("- l'individu n'existe pas : ") + qui;
          return true;
        }
        if (ids.size() > 1) {
          nonTraites << S("- Individu en doublon non traité : ") + qui;
          return true;
        }
        // To the cent as the installation rounds every amount it is given.
        const Money montant = MontantSaisi(l.valeur);
        // Set only once the amount has been read, as a line without a usable amount must not
        // count.
        faite = true;
        executeSql(t,
                   S("insert into AIDE_INDIV (id,individu,aide,montant,DATE_ATTRIBUTION,trimestre,annee) "
                     "values (?,?,?,?,CURRENT_TIMESTAMP,?,?)"),
                   {NouvelIdDuRun(t, S("AIDE_INDIV"), idsVerifies_), ids.first(), o.aide, QVariant::fromValue(montant), trimestre, annee});
        journal << S("- Ajout d'une aide à l'individu : ") + qui + S(" - Montant : ") + FloatToSQL(montant) + S(" €");
        return true;
      });
      Log << journal;
      return faite;
    } catch (const std::exception& e) {
      if (EndsARun(e)) throw;
      nonTraites << S("Erreur individu : ") + qui + S(" : ") + MessageException(e);
      return false;
    }
  });
}

}  // namespace Fiches
