/*
 * Links individuals to their Pronote pupil numbers and hands their meal absences to Pronote in a
 * DBF file. ImporterEleves pairs each line of a delimited file with an individual by name, then by
 * division, and stores the pair in PRONOTE_ELEVE. Exporter then takes one day at a time:
 * TAbsenceDataModule adds the missing ABSENCES rows, and ExporterJour appends the ones not yet
 * handed over to the file and marks them. The settings must be saved before the days are exported,
 * because ExporterJour takes its path and services from the cached copy. Problems with a single
 * line or absence are collected in erreurs_, while those that stop the run are thrown.
 */
#include "exchange/pronote.h"
#include "access/allow_acces.h"
#include "foundation/common/input_helpers.h"
#include "foundation/common/table_dbf.h"
#include "foundation/common/text_files.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/dataset_export.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/user_interaction.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>

namespace {


// Throws when there is no global connection, so callers use the reference without a null test.
Attachment& connexion() {
  Attachment* att = GetGlobalConnection();
  if (!att) throw Error(S("Aucune connexion à la base de données"));
  return *att;
}

// Runs a select in a read-only transaction of its own; `f` gets each row.
template <class F>
void parcourir(const QString& sql, const QList<QPair<QString, QVariant>>& valeurs, F f) {
  // Values are bound by name, so a parameter that appears twice in the SQL, as :JOUR does in
  // CalculerAbsences, is given once. If `f` throws, the commit is not reached.
  Transaction tr(connexion(), Isolation::ReadOnly);
  Statement st(tr, sql);
  for (const auto& [nom, valeur] : valeurs) st.setParam(nom, valeur);
  st.open();
  while (st.next()) f(st);
  st.close();
  tr.commit();
}

// Dates are stored as midnight timestamps; the queries on ABSENCES cast JOUR to a date before
// comparing it.
QDateTime minuit(const QDate& jour) { return QDateTime(jour, QTime(0, 0)); }

// Division names compared on their letters and digits, case ignored.
QString divisionComparee(const QString& d) { return AlphaNumOuCar(d.toUpper(), QLatin1Char(' ')).trimmed(); }

}  // namespace

// ---------------------------------------------------------------- absences

TAbsenceDataModule::TAbsenceDataModule()
    : q_(std::make_unique<TZylClientDataSet>()),
      aux_(std::make_unique<TZylClientDataSet>()),
      passages_(std::make_unique<TZylClientDataSet>()) {
  // The default decision, held in a member that a caller can replace. The datasets are bound on
  // first use and not in the constructor, so the module can be created before the connection
  // exists.
  Decider = [this](int individu, int prestation, const QDate& jour) {
    for (TZylClientDataSet* ds : {q_.get(), aux_.get(), passages_.get()})
      if (!ds->HasInternalProvider()) BindToGlobalConnection(*ds);
    TClientAllowAcces moteur;
    moteur.DataSet = q_.get();
    moteur.DataSetAux = aux_.get();
    moteur.PassageDataSet = passages_.get();
    return moteur.DeciderAccesRestauration(individu, prestation, *q_, DateTime::fromQDate(jour));
  };
}

TAbsenceDataModule::~TAbsenceDataModule() = default;

// Adds an ABSENCES row for each linked pupil who has neither a counted passage nor a row for that
// day and service, and returns how many were added. Running it again for the same day and service
// adds nothing for pupils already recorded.
int TAbsenceDataModule::CalculerAbsences(const QDate& jour, int prestation) {
  QList<int> individus;
  // A passage counts when it was not refused or was forced: REFUS = 1 with FORCED = 0 leaves the
  // pupil a candidate, REFUS = 1 with FORCED = 1 removes him. Only individuals present in
  // PRONOTE_ELEVE are looked at.
  parcourir(QStringLiteral("select i.ID as INDIVIDU from INDIVIDU i join PRONOTE_ELEVE pe on pe.ID_VRK = i.ID "
                           "where not exists (select 1 from PASSAGE p where p.INDIVIDU = i.ID and (p.REFUS = 0 or "
                           "p.FORCED = 1) and p.JOUR = :JOUR and p.PRESTATION = :PRESTATION) "
                           "and not exists (select 1 from ABSENCES a where a.INDIVIDU = i.ID and a.PRESTATION = "
                           ":PRESTATION and cast(a.JOUR as date) = :JOUR) order by i.ID"),
            {{QStringLiteral("JOUR"), jour}, {QStringLiteral("PRESTATION"), prestation}},
            [&](Statement& st) { individus << st.value(0).toInt(); });
  // The progress window of the user interaction unless the caller gives its own.
  const bool fenetre = !Etape && !individus.isEmpty() && UserInteraction::isRegistered();
  // Closes the progress window on every way out, including the cancellation thrown in the loop
  // below.
  struct Fin {
    bool ouverte;
    ~Fin() {
      if (ouverte) UserInteraction::get().progressEnd();
    }
  } fin{fenetre};
  if (Etape)
    Etape(S("Calcul des absences en cours ..."), int(individus.size()));
  else if (fenetre)
    UserInteraction::get().progressBegin(S("Calcul des absences en cours ..."), S("Annulation en cours"), 0,
                                         int(individus.size()), true);
  QList<QPair<int, int>> nouvelles;
  int n = 0;
  for (int individu : individus) {
    ++n;
    // With Pas set, its false result cancels. Otherwise the comma expression advances the window
    // first and then reads its cancel flag. With neither, nothing can cancel.
    if (Pas ? !Pas(n) : fenetre && (UserInteraction::get().progressStep(n, QString()), UserInteraction::get().progressCancelled()))
      throw Error(S("Traitement annulé"));
    // Results are only gathered in memory here, so a cancellation leaves ABSENCES untouched. A
    // pupil entitled to the meal gets ETAT 1, which ExporterJour selects; the others get 0, which
    // keeps them from being examined again.
    nouvelles.append({individu, Decider(individu, prestation, jour) ? 1 : 0});
  }
  if (nouvelles.isEmpty()) return 0;
  if (Etape)
    Etape(S("Insertion des enregistrements en cours ..."), 0);
  else if (fenetre)
    UserInteraction::get().progressStep(n, S("Insertion des enregistrements en cours ..."));
  // The write transaction is opened only after the slow decisions, and one commit covers all the
  // rows.
  WriteGuard guard(connexion());
  Statement st(guard.transaction(), QStringLiteral("insert into ABSENCES (INDIVIDU, JOUR, PRESTATION, ETAT) values "
                                                   "(:INDIVIDU, :JOUR, :PRESTATION, :ETAT)"));
  for (const auto& [individu, etat] : nouvelles) {
    st.setParam(QStringLiteral("INDIVIDU"), individu);
    st.setParam(QStringLiteral("JOUR"), minuit(jour));
    st.setParam(QStringLiteral("PRESTATION"), prestation);
    st.setParam(QStringLiteral("ETAT"), etat);
    st.execute();
  }
  guard.commit();
  return int(nouvelles.size());
}

// ---------------------------------------------------------------- settings

TPronoteDataModule::TPronoteDataModule() {
  // QFile::rename does not overwrite an existing file, so the old one is removed first. When the
  // rename then fails the path is empty, a case ExporterJour checks for and repairs.
  RemplacerFichier = [](const QString& nouveau, const QString& chemin) {
    QFile::remove(chemin);
    return QFile::rename(nouveau, chemin);
  };
}
TPronoteDataModule::~TPronoteDataModule() = default;

QString TPronoteDataModule::FichierExportParDefaut() {
  const QString dossier = GlobalIni() ? GlobalIni()->GetInstallFolder() : WorkstationPaths::DefaultInstallFolder();
  return QDir(dossier).filePath(QStringLiteral("client/pronote/AES_MVT.dbf"));
}

// Reads the single settings row, ID 1, and refreshes the cached copy. Without that row the
// defaults of ParametresPronote stand, and an empty export path is replaced by the default one.
ParametresPronote TPronoteDataModule::LireParametres() {
  ParametresPronote p;
  parcourir(QStringLiteral("select pp.DATE_HEURE_LAST_EXPORT, pp.FILENAME_TOIMPORT, pp.FILENAME_TOEXPORT, "
                           "pp.PRESTATION_MIDI, pp.PRESTATION_SOIR from PRONOTE_PARAMS pp where pp.ID = 1"),
            {}, [&](Statement& st) {
              // A null date leaves the field as it was initialised; EcrireParametres writes an
              // invalid date back as null.
              if (!st.isNull(0)) p.derniereExportation = st.value(0).value<DateTime>().toQDate();
              p.fichierAImporter = st.value(1).toString();
              p.fichierAExporter = st.value(2).toString();
              p.prestationMidi = st.value(3).toInt();
              p.prestationSoir = st.value(4).toInt();
            });
  if (p.fichierAExporter.isEmpty()) p.fichierAExporter = FichierExportParDefaut();
  parametres_ = p;
  return p;
}

// The fixed ID with "update or insert" keeps the table to one row, whether or not it existed
// before.
void TPronoteDataModule::EcrireParametres(const ParametresPronote& p) {
  WriteGuard guard(connexion());
  Statement st(guard.transaction(),
               QStringLiteral("update or insert into PRONOTE_PARAMS (ID, DATE_HEURE_LAST_EXPORT, FILENAME_TOIMPORT, "
                              "FILENAME_TOEXPORT, PRESTATION_MIDI, PRESTATION_SOIR) values (1, :DERNIER, :IMPORT, "
                              ":EXPORT, :MIDI, :SOIR) matching (ID)"));
  st.setParam(QStringLiteral("DERNIER"), p.derniereExportation.isValid() ? QVariant(minuit(p.derniereExportation)) : QVariant());
  st.setParam(QStringLiteral("IMPORT"), p.fichierAImporter);
  st.setParam(QStringLiteral("EXPORT"), p.fichierAExporter);
  st.setParam(QStringLiteral("MIDI"), p.prestationMidi);
  st.setParam(QStringLiteral("SOIR"), p.prestationSoir);
  st.execute();
  guard.commit();
  // The cache changes only once the row is committed, so a failed write does not leave unsaved
  // settings in use.
  parametres_ = p;
}

QString TPronoteDataModule::LignePronote(const QString& numero, const QString& nom, const QString& prenom,
                                         const QString& division) {
  return numero + QLatin1Char(' ') + nom + QLatin1Char(' ') + prenom + QLatin1Char(' ') + division;
}

// Also raises the flag that tells real errors from the two hints ImporterEleves puts straight into
// erreurs_.
void TPronoteDataModule::erreur(const QString& t) {
  erreurs_ << t;
  erreursAjoutees_ = true;
}

// ---------------------------------------------------------------- pupils

void TPronoteDataModule::ImporterEleves(const QString& fichier, bool remplacer) {
  // Results describe one run only, so those of the previous import or export are dropped first.
  importes_.clear();
  erreurs_.clear();
  erreursAjoutees_ = false;
  ParametresPronote p = LireParametres();
  p.fichierAImporter = fichier;
  // LireParametres has filled an empty path with the default. It is emptied again before saving,
  // so that the default goes on being worked out from the install folder instead of being frozen
  // in the table.
  if (p.fichierAExporter == FichierExportParDefaut()) p.fichierAExporter.clear();
  // Saved before the file is checked, so the chosen path is remembered even when the import stops
  // just below.
  EcrireParametres(p);
  // General advice added without erreur(), so that erreursAjoutees_ stays false when no line
  // fails.
  erreurs_ << S("Si plusieurs individus correspondent, vérifier que leur division est identique dans VRKv2 et Pronote")
           << S("Si aucun individu ne  correspond, vérifier leur nom et prénom dans VarnokeCsv2. Seul le 1ier "
                    "prénom est pris en compte");
  if (fichier.isEmpty() || !QFileInfo::exists(fichier)) throw Error(S("Vous devez sélectionner un fichier"));
  // A number or a name over 100 characters matches no pupil: its line is
  // refused, named.
  std::unique_ptr<ClientDataSet> lignes = LoadDelimitedFileToDataSet(fichier, true, 100, [this](const ValeurTropLongue& v) {
    erreur(LigneRefusee(v));
    return false;
  });
  SqlConnection* sql = GlobalSQLConnection();
  if (!sql) throw Error(S("Aucune connexion à la base de données"));

  TZylClientDataSet candidats;
  candidats.SetConnection(sql);
  const int total = lignes->RecordCount();
  WriteGuard::run(*sql, [&] {
    // Must come before the query below: with the links gone, every individual is a candidate again
    // and the sets of used numbers start empty.
    if (remplacer) candidats.ExecSQL(QStringLiteral("delete from PRONOTE_ELEVE"));
    // Without replacement only individuals having no link are offered for matching, so existing
    // pairs are left alone.
    candidats.OpenSQL(QStringLiteral("select i.id as id, p.id as PID, i.nom, i.prenom, d.designation as division "
                                     "from INDIVIDU i left join PRONOTE_ELEVE p on p.id_vrk = i.id left join "
                                     "DIVISION d on i.division = d.id ") +
                      (remplacer ? QString() : QStringLiteral(" where p.id is null ")));
    // Divisions by individual, kept aside to separate namesakes once the search has returned only
    // their ids.
    QHash<int, QString> divisions;
    for (candidats.First(); !candidats.Eof(); candidats.Next())
      divisions.insert(candidats.FieldByName(QStringLiteral("ID")).AsInteger(),
                       candidats.FieldByName(QStringLiteral("DIVISION")).AsString());
    // Pronote numbers already used and individuals already linked. Both are loaded once and then
    // kept up to date by the loop, so duplicates inside the file are caught too.
    QSet<int> numeros, lies;
    {
      TZylClientDataSet liens;
      liens.SetConnection(sql);
      liens.OpenSQL(QStringLiteral("select pe.id, pe.id_vrk from PRONOTE_ELEVE pe"));
      for (liens.First(); !liens.Eof(); liens.Next()) {
        numeros.insert(liens.FieldByName(QStringLiteral("ID")).AsInteger());
        lies.insert(liens.FieldByName(QStringLiteral("ID_VRK")).AsInteger());
      }
      liens.Close();
    }
    SqlQuery unite;
    unite.SetConnection(sql);
    int position = 0;
    for (lignes->First(); !lignes->Eof(); lignes->Next()) {
      if (Jauge) Jauge(++position, total);
      // A column the file does not have reads as empty text.
      const auto col = [&](int k) {
        return k < lignes->FieldCount() ? lignes->Fields(k).AsString().trimmed() : QString();
      };
      // Columns 3 and 4 are not used; the division is the sixth column.
      const QString numeroTexte = col(0), nom = col(1), prenom = col(2), division = col(5);
      const QString ligne = LignePronote(numeroTexte, nom, prenom, division);
      // Each line has its own try, so a bad number or a refused insert is reported and the next
      // line is still read.
      try {
        bool ok = false;
        const int numero = numeroTexte.toInt(&ok);
        if (!ok) throw Error(S("numéro d'élève Pronote invalide"));
        // A number already linked is passed over silently, neither imported nor an error, so the
        // same file can be imported again to add only its new pupils.
        if (numeros.contains(numero)) continue;
        QStringList ids;
        ChercheIndividusParNom(candidats, nom, prenom, ids, false);
        // Filtering is switched off after each search so that the next line looks through all the
        // candidates.
        candidats.SetFiltered(false);
        // The division is used only to separate namesakes. With two ids in 3A and 3B and "3a" in
        // the file, upper-casing gives 3A and only the first id stays.
        if (ids.size() > 1 && !division.isEmpty()) {
          QStringList memeClasse;
          for (const QString& id : ids)
            if (divisionComparee(divisions.value(id.toInt())) == divisionComparee(division)) memeClasse << id;
          // When no division matches, the full list is kept and the line is reported as having
          // several matches, not none.
          if (!memeClasse.isEmpty()) ids = memeClasse;
        }
        if (ids.size() == 1) {
          const int individu = ids.first().toInt();
          // The candidates had no link when the loop began, so this individual was taken by an
          // earlier line of the same file.
          if (lies.contains(individu)) throw Error(S("le numéro est déjà affecté"));
          try {
            // The insert is a unit of its own, so its failure concerns this line and the loop can
            // go on.
            unite.RunAsUnit([&](Transaction& tr) {
              Statement st(tr, QStringLiteral("insert into PRONOTE_ELEVE (ID, ID_VRK) values (:ID, :VRK)"));
              st.setParam(QStringLiteral("ID"), numero);
              st.setParam(QStringLiteral("VRK"), individu);
              st.execute();
              return true;
            });
          } catch (const std::exception&) {
            throw Error(ligne + S(" : Erreur d'ecriture de l'enregistrement dans la table PRONOTE_ELEVE"));
          }
          // Recorded only after the insert succeeded: a number whose insert failed stays free for
          // a later line.
          numeros.insert(numero);
          lies.insert(individu);
          importes_ << ligne + S(" importé");
        } else if (ids.isEmpty()) {
          erreur(ligne + S(" : Aucun individu ne correspond au nom et prénom"));
        } else {
          erreur(ligne + S(" : Plusieurs individus correspondent au nom et prénom"));
        }
      } catch (const std::exception& e) {
        erreur(ligne + S(" : Erreur : ") + MessageException(e));
      }
    }
    candidats.Close();
  });
}

// ---------------------------------------------------------------- absences export

void TPronoteDataModule::Exporter(const QDate& debut, const QDate& fin, const QString& fichier, int prestationMidi,
                                  int prestationSoir) {
  importes_.clear();
  erreurs_.clear();
  erreursAjoutees_ = false;
  exportees_ = 0;
  ParametresPronote p = LireParametres();
  p.derniereExportation = fin;
  p.fichierAExporter = fichier;
  p.prestationMidi = prestationMidi;
  p.prestationSoir = prestationSoir;
  // Has to precede the loop: ExporterJour receives only the day and reads the path and both
  // services from the cache refreshed here.
  EcrireParametres(p);
  // A service number of zero or less means that this meal is not exported; one of the two is
  // enough.
  if (prestationMidi <= 0 && prestationSoir <= 0)
    throw Error(S("Vous devez sélectionner une prestation pour le midi et/ou le soir"));
  // Both ends are included, and a start after the end exports nothing. Each day is committed
  // separately, so a failure on the third day leaves the first two exported.
  for (QDate jour = debut; jour <= fin; jour = jour.addDays(1)) ExporterJour(jour);
}

// Exports one day as a pair of changes that must agree: records added to the DBF file and marks
// set in ABSENCES. The file is replaced first and the marks are committed last, with the old
// content put back if that commit fails.
void TPronoteDataModule::ExporterJour(const QDate& jour) {
  const QString chemin = parametres_.fichierAExporter;
  // The file must already exist, since the new records are added to the table read from it.
  if (!QFileInfo::exists(chemin)) throw Error(S("Le fichier ") + chemin + S(" n'existe pas"));
  // The untouched bytes, kept in memory to restore the file if the exchange or the commit fails.
  const QByteArray avant = LireFichierOctets(chemin);
  TableDbf table(chemin);
  // Records whose TRAITE is 1 are dropped. The loop runs from the last to the first because a
  // removal shifts the records after it: taking out 4 leaves 0 to 3 in place.
  for (int k = table.NombreEnregistrements() - 1; k >= 0; --k)
    if (table.Valeur(k, QStringLiteral("TRAITE")).trimmed() == "1") table.Retirer(k);

  struct Genre {
    int prestation;
    const char* type;
  };
  // Done before the guard below is opened, as CalculerAbsences opens and commits a write of its
  // own; its rows are then there for the select.
  for (const Genre& g : {Genre{parametres_.prestationMidi, "M"}, Genre{parametres_.prestationSoir, "S"}})
    if (g.prestation > 0) absences_.CalculerAbsences(jour, g.prestation);

  // The heure field by its type: whole days are exported.
  const auto heure = [&]() -> QString {
    // Gives "0" for a numeric field, the day for a date field and "00:00" for other types. A file
    // without HEURE_MVT gives an empty text, and the field is then not written.
    for (const ChampDbf& c : table.Champs())
      if (c.nom.compare(QLatin1String("HEURE_MVT"), Qt::CaseInsensitive) == 0) {
        if (c.type == 'N' || c.type == 'F') return QStringLiteral("0");
        if (c.type == 'D') return jour.toString(QStringLiteral("dd/MM/yyyy"));
        return QStringLiteral("00:00");
      }
    return QString();
  }();

  // Counted apart and added to exportees_ only after the commit, so a failed day does not count.
  int ajoutees = 0;
  WriteGuard guard(connexion());
  Transaction& tr = guard.transaction();
  for (const Genre& g : {Genre{parametres_.prestationMidi, "M"}, Genre{parametres_.prestationSoir, "S"}}) {
    if (g.prestation <= 0) continue;
    // The rows are read to the end and the cursor closed before the loop updates the same table.
    QList<QPair<int, int>> lignes;  // individual, Pronote pupil number
    {
      // Only entitled absences not yet marked are taken, so exporting the same day again does not
      // repeat them.
      Statement st(tr, QStringLiteral("select a.INDIVIDU, pe.ID from ABSENCES a join PRONOTE_ELEVE pe on pe.ID_VRK = "
                                      "a.INDIVIDU where a.ETAT = 1 and (a.PRONOTE_ETAT is null or a.PRONOTE_ETAT = 0) "
                                      "and cast(a.JOUR as date) = :JOUR and a.PRESTATION = :PRESTATION order by "
                                      "a.INDIVIDU"));
      st.setParam(QStringLiteral("JOUR"), jour);
      st.setParam(QStringLiteral("PRESTATION"), g.prestation);
      st.open();
      while (st.next()) lignes.append({st.value(0).toInt(), st.value(1).toInt()});
      st.close();
    }
    for (const auto& [individu, eleve] : lignes) {
      // Inside this loop the name means the record count before the addition and hides the file's
      // bytes of the same name above.
      const int avant = table.NombreEnregistrements();
      // Each absence in a savepoint: a refused one is left unmarked and
      // the others go on.
      Statement(tr, QStringLiteral("savepoint ABSENCE_PRONOTE")).execute();
      try {
        // A Firebird generator is not rolled back with a savepoint, so a refused absence leaves a
        // gap in the numbers and its number is not given out again.
        Statement numero(tr, QStringLiteral("select gen_id(PRONOTE_ID, 1) from rdb$database"));
        numero.execute();
        const int id = numero.value(0).toInt();
        // The mark carries the same number as the record's ID_MVT, which ties the row in ABSENCES
        // to the line in the file.
        Statement marque(tr, QStringLiteral("update ABSENCES a set a.PRONOTE_ID = :ID, a.PRONOTE_ETAT = 1 where "
                                            "a.INDIVIDU = :INDIVIDU and a.PRESTATION = :PRESTATION and "
                                            "cast(a.JOUR as date) = :JOUR"));
        marque.setParam(QStringLiteral("ID"), id);
        marque.setParam(QStringLiteral("INDIVIDU"), individu);
        marque.setParam(QStringLiteral("PRESTATION"), g.prestation);
        marque.setParam(QStringLiteral("JOUR"), jour);
        marque.execute();
        table.Ajouter();
        table.Definir(QStringLiteral("ID_MVT"), qint64(id));
        table.Definir(QStringLiteral("DATE_MVT"), jour.toString(QStringLiteral("dd/MM/yyyy")));
        if (!heure.isEmpty()) table.Definir(QStringLiteral("HEURE_MVT"), heure);
        table.Definir(QStringLiteral("ID_ELEVE"), qint64(eleve));
        table.Definir(QStringLiteral("TYPE"), QLatin1String(g.type));
        // Zero keeps the record in the file: the purge at the start of a later export removes only
        // those at 1.
        table.Definir(QStringLiteral("TRAITE"), qint64(0));
        Statement(tr, QStringLiteral("release savepoint ABSENCE_PRONOTE only")).execute();
        ++ajoutees;
      } catch (const std::exception& e) {
        // Undoes the mark of this absence alone; those handled before it in the same transaction
        // remain.
        Statement(tr, QStringLiteral("rollback to savepoint ABSENCE_PRONOTE")).execute();
        // The DBF table is in memory and ignores the savepoint, so a half-filled record is removed
        // by hand. With 12 records before and 13 now, it is the one at index 12.
        if (table.NombreEnregistrements() > avant) table.Retirer(avant);
        erreur(S("Erreur enregistrement : ") + MessageException(e));
      }
    }
  }
  // The new file beside the old one and in its place before the marks are
  // committed: an absence marked without its record would never be handed
  // over again. The marks refused, the old file comes back.
  const QString nouveau = chemin + QStringLiteral(".nouveau");
  table.Enregistrer(nouveau);
  // Its own failure is noted in erreurs_ and not thrown, so that the caller still reports the
  // error that made the restoration necessary.
  const auto remettre = [&] {
    try {
      EcrireFichierOctets(chemin, avant, AccesFichier::ProprietaireSeul);
    } catch (const std::exception& e) {
      erreur(MessageException(e));
    }
  };
  if (!RemplacerFichier(nouveau, chemin)) {
    QFile::remove(nouveau);
    // The old file is rewritten only if the replacement had already removed it; otherwise it is
    // still there unchanged. The throw that follows leaves the marks uncommitted.
    if (!QFileInfo::exists(chemin)) remettre();
    throw Error(S("Impossible de remplacer le fichier ") + chemin + S(" par ") + nouveau);
  }
  try {
    guard.commit();
  } catch (...) {
    // The new file is already in place but its marks were refused, so the old bytes return;
    // otherwise the next export would add the same absences a second time.
    remettre();
    throw;
  }
  exportees_ += ajoutees;
}
