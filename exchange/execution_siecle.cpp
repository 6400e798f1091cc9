/*
 * Runs one SIECLE import, from its folders and log to the rows written in the database.
 * PreparerDossiers has to come first: it sets the mode, the work folder and the backup path that
 * the log, the backup and the file copy rely on. Lancer then backs up the database, archives the
 * imported file and does the import, the wallets, the direct debits and the family quotient in one
 * transaction. The idIndividu of the file's lines links the import to the direct debit step, and a
 * failed run sets it back to 0. Problems gather in problemes_ as well as in the log.
 */
#include "exchange/execution_siecle.h"
#include "exchange/references_import.h"
#include "platform/base/fichier_prive.h"
#include "exchange/responsables_siecle.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <vector>

namespace {
// The quotes keep H as a plain letter; bare, it would be read as the hour again. 12 May 2025 at
// 09:05 gives 12.05.25_09H05.
QString horodatage(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yy_hh'H'mm")); }
}  // namespace

// CopieBase and Question are only defaults here and can be replaced before Lancer. A null
// connexion is accepted: Lancer then takes the global connection when it runs.
TExecutionImportSiecle::TExecutionImportSiecle(TFichierSiecle& fichier, SqlConnection* connexion)
    : fichier_(fichier), connexion_(connexion) {
  CopieBase = [](const QString& destination, QString& erreur) {
    // Without a configuration there is no database path to copy from. It counts as a failed
    // backup, so Lancer asks whether to go on instead of throwing.
    TVarnokeCSv2Ini* ini = GlobalIni();
    if (!ini) {
      erreur = QStringLiteral("Aucun fichier de configuration");
      return false;
    }
    if (ini->CopyDatabaseTo(destination, false)) return true;
    erreur = ini->GetBackupErrorMessage(destination);
    return false;
  };
  Question = [](const QString& texte) { return Confirmer(texte); };
}

TExecutionImportSiecle::~TExecutionImportSiecle() = default;

// ---------------------------------------------------------------- folders and log

QString PreparerDossiersImport(const QString& installPath, const QString& dossier) {
  // For "C:/App" and "X" the result is "C:/App/Database/X/", with "copy/" made below it. An empty
  // installPath gives a path relative to the current directory. The returned path ends with a
  // slash, and the callers append file names to it directly. Folders that already exist are not an
  // error for mkpath.
  QString base = installPath;
  if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
    base += QLatin1Char('/');
  const QString travail = base + QStringLiteral("Database/") + dossier + QLatin1Char('/');
  const QString copie = travail + QStringLiteral("copy/");
  if (!QDir().mkpath(travail)) throw Error(travail + QStringLiteral("Impossible de créer le répertoire !"));
  if (!QDir().mkpath(copie)) throw Error(copie + QStringLiteral(" : Impossible de créer le répertoire !"));
  return travail;
}

bool CopierFichierImporteDate(const QString& fichier, const QString& dossier, const QDateTime& maintenant) {
  // To the second, with a counter when taken: an earlier import's copy is
  // never replaced. The file read names the pupils: the copy is its
  // owner's alone.
  const QString cible = NomFichierHorodate(QString(), dossier, DateTime::fromQDateTime(maintenant),
                                           QLatin1Char('.') + QFileInfo(fichier).fileName(),
                                           QStringLiteral("dd.MM.yy_hh'H'mm'm'ss's'"));
  return ArchiverFichierPrive(fichier, cible);
}

void TExecutionImportSiecle::PreparerDossiers(const QString& installPath, const QString& mode) {
  mode_ = mode;
  dossierTravail_ = PreparerDossiersImport(installPath, mode);
  dossierCopie_ = dossierTravail_ + QStringLiteral("copy/");
  // The backup takes the file name of the configured database, or a fixed name when there is none.
  // It carries no date, so the next run with the same mode and database writes to the same path.
  QString nomBase;
  if (TVarnokeCSv2Ini* ini = GlobalIni()) nomBase = QFileInfo(ini->GetBaseFileName()).fileName();
  if (nomBase.isEmpty()) nomBase = QStringLiteral("VARNOKE.GDB");
  CheminCopieBase = dossierCopie_ + nomBase;
}

// The name is exact to the minute only: two logs of the same mode created within one minute get
// the same name.
QString TExecutionImportSiecle::NomLog(const QDateTime& creation, const QString& mode) {
  return horodatage(creation) + QStringLiteral(".Log.Import.") + mode + QStringLiteral(".txt");
}

void TExecutionImportSiecle::OuvrirLog(const QDateTime& creation) {
  logger_ = std::make_unique<TLogger>(nullptr, dossierTravail_ + NomLog(creation, mode_), 6);
  logger_->Write(QStringLiteral("Log sauvegardé dans :"));
  logger_->Write(logger_->FileName());
}

// Levels 0 and 1 are also kept in problemes_, even when no log has been opened.
void TExecutionImportSiecle::Ecrire(const QString& texte, int niveau) {
  if (niveau <= 1) problemes_ << texte;
  if (logger_) logger_->Write(texte, niveau);
}

// ---------------------------------------------------------------- before the transaction

void TExecutionImportSiecle::MemoriserChoix(TVarnokeCSv2Ini& ini, const QString& fichier, const QString& code) {
  // Source receives the folder, not the file: "D:/siecle/eleves.csv" is stored as "D:/siecle".
  ini.WriteString(QStringLiteral("Sconet"), QStringLiteral("Source"), QFileInfo(fichier).absolutePath());
  ini.WriteString(QStringLiteral("Sconet"), QStringLiteral("Etablissement"), code);
}

bool TExecutionImportSiecle::SauvegarderBase(QString& erreur) {
  // The previous copy is removed first to free the path. An unset CopieBase counts as a failure
  // and leaves erreur unchanged.
  QFile::remove(CheminCopieBase);
  return CopieBase && CopieBase(CheminCopieBase, erreur);
}

void TExecutionImportSiecle::CopierFichierImporte(const QDateTime& maintenant) {
  // A failed archive copy is logged as a problem but does not stop the import.
  if (!CopierFichierImporteDate(fichier_.NomFichier, dossierTravail_, maintenant)) Ecrire(QStringLiteral("Echec de copie du fichier ") + mode_, 1);
}

// ---------------------------------------------------------------- the run

int TExecutionImportSiecle::CreerEtablissement(Transaction& tr, const QString& code, int typeEtablissement) {
  ReferenceNommee r;
  r.table = QStringLiteral("ETABLISSEMENT");
  r.designation = QStringLiteral("Etablissement ") + code;
  r.colonne = QStringLiteral("CODE");
  r.valeur = code;
  // The type is given only where the database has the column; naming a missing column would make
  // the statement fail.
  if (ColonneExiste(tr, QStringLiteral("ETABLISSEMENT"), QStringLiteral("Type_Etablissement")))
    r.autres = {{QStringLiteral("TYPE_ETABLISSEMENT"), typeEtablissement}};
  return ReferenceTrouveeOuCreee(tr.attachment(), r);
}

int TExecutionImportSiecle::CreerPortesMonnaie(Transaction& tr) {
  return CreerPortesMonnaieManquants(tr, [this](const QString& t) { Ecrire(t, 1); });
}

// Gives two wallets, forfait (1) and ticket (2), to each individual who has none at all; someone
// who already has just one of them is not selected. The result counts individuals, not wallets:
// three individuals give six rows and a result of 3.
int CreerPortesMonnaieManquants(Transaction& tr, const std::function<void(const QString&)>& journaliser) {
  // Both stay null when PARAMETRES_GENERAUX has no row, and are then inserted as null.
  QVariant annee, trimestre;
  {
    Statement st(tr, QStringLiteral("select anneecourante, trimestrecourant from PARAMETRES_GENERAUX"));
    st.open();
    if (st.next()) {
      annee = st.value(0);
      trimestre = st.value(1);
    }
  }
  // The ids are read to the end before the first insert, so the inserts cannot disturb the query
  // that selects on missing wallets.
  std::vector<int> individus;
  {
    Statement st(tr, QStringLiteral(" select i.id as individu, p.id, p.sous_service from   INDIVIDU i left join "
                                    "PORTE_MONNAIE p on p.individu = i.id  where (p.id is null)"));
    st.open();
    while (st.next()) individus.push_back(st.value(0).toInt());
  }
  const QString insertion = QStringLiteral(
      "insert into PORTE_MONNAIE (ID,individu,service,sous_service,trimestre,annee,respect_regime,prepaiement) "
      "values (GEN_ID(PORTE_MONNAIE,1),?,1,?,?,?,1,1)");
  for (int individu : individus) {
    for (const int sousService : {1, 2}) {
      try {
        executeSql(tr, insertion, {individu, sousService, trimestre, annee});
      } catch (const std::exception& e) {
        // The run is one transaction: a wallet missing is the run failing.
        const QString texte =
            (sousService == 1 ? QStringLiteral("Impossible de créer le Porte monnaies forfait pour individu num ")
                              : QStringLiteral("Impossible de créer le Porte monnaies ticket pour individu num ")) +
            QString::number(individu);
        if (journaliser) journaliser(texte);
        throw Error(texte + QStringLiteral(" : ") + MessageException(e));
      }
    }
  }
  return int(individus.size());
}

void TExecutionImportSiecle::MajPrelevements(Transaction& tr, bool financieres) {
  // A file without the column leaves the existing direct debit settings untouched, instead of
  // reading every pupil as "no".
  if (!financieres || !fichier_.AColonne(QStringLiteral("Prelevement"))) return;
  // Limits both updates to the wallets of the current year and term; those of other periods keep
  // their settings.
  const QString fin = QStringLiteral(
      " and pm.annee = (select anneecourante from PARAMETRES_GENERAUX) and pm.trimestre = (select trimestrecourant "
      "from PARAMETRES_GENERAUX) ");
  const QString forfait = QStringLiteral("update PORTE_MONNAIE pm set pm.PRELEVEMENT = ?, pm.PRELEV_MT_FIXE = 1 "
                                         " where pm.SOUS_SERVICE = 1   and pm.individu = ?") + fin;
  const QString ticket = QStringLiteral("update PORTE_MONNAIE pm set pm.PRELEVEMENT = ?, pm.PRELEV_MT_FIXE = 0 "
                                        " where pm.SOUS_SERVICE = 2 and pm.individu = ?") + fin;
  const auto& lignes = fichier_.SconetCDS();
  for (int i = 0; i < int(lignes.size()); ++i) {
    const int id = lignes[size_t(i)].idIndividu;
    // A line without an individual has no wallet to update.
    if (id <= 0) continue;
    // "Oui" in any case gives 1; anything else, an empty cell included, gives 0 and so switches
    // the direct debit off.
    const int p = fichier_.Valeur(i, QStringLiteral("Prelevement")).toLower() == QLatin1String("oui") ? 1 : 0;
    executeSql(tr, forfait, {p, id});
    executeSql(tr, ticket, {p, id});
  }
}

void TExecutionImportSiecle::AffecterQuotientFamilial(Transaction& tr) {
  // The step runs only when this parameter is 1; a null reads as 0 and skips it.
  if (selectValue(tr, QStringLiteral("select DUZUDARIDUR93 from PARAM_APPLI")).toInt() != 1) return;
  // Fills only the missing quotients of individuals with statut 1, using the highest id: with ids
  // 1 to 4, they get 4. An error is logged and not rethrown, so the run goes on to its commit.
  try {
    executeSql(tr, QStringLiteral("update individu set quotient_familial = (select max(id) from quotient_familial) "
                                  "where quotient_familial is null and statut = 1 "));
  } catch (const std::exception& e) {
    Ecrire(QStringLiteral("erreur setQuotientFamilial : ") + MessageException(e), 1);
  }
}

ResultatExecutionSiecle TExecutionImportSiecle::Lancer(ParametresExecutionSiecle p) {
  ResultatExecutionSiecle resultat;
  problemes_.clear();
  auto etat = [&](const QString& texte) {
    if (Etat) Etat(texte);
  };
  Ecrire(QStringLiteral("****** Paramètres de l'importation **********"));
  for (const QString& l : p.resume) Ecrire(l);
  Ecrire(QStringLiteral("***********************************************"));
  Ecrire(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm")) +
         QStringLiteral(" Début de l'importation"));
  Ecrire(QString());

  etat(QStringLiteral("Copie de sauvegarde de la base en cours ..."));
  QString erreur;
  if (!SauvegarderBase(erreur)) {
    Ecrire(erreur, 1);
    // An unset Question counts as a refusal. Stopping here comes before any import write, and
    // arreteAvantCopie tells the caller so.
    if (!Question || !Question(erreur + QStringLiteral("\r") + QStringLiteral("\r") +
                               QStringLiteral(" Souhaitez vous malgré tout continuer ?"))) {
      resultat.arreteAvantCopie = true;
      if (logger_) logger_->Flush();
      return resultat;
    }
  }
  CopierFichierImporte();

  SqlConnection* connexion = connexion_ ? connexion_ : GlobalSQLConnection();
  if (!connexion) throw Error(QStringLiteral("Aucune connexion à la base de données"));
  TImportSiecle import(fichier_, connexion);
  TResponsablesSiecle responsables(import);
  import.Log = [this](const QString& texte, int niveau) { Ecrire(texte, niveau); };
  try {
    WriteGuard guard(*connexion);
    Transaction& tr = guard.transaction();
    // The establishment must exist before Importer, which receives its id through the options. It
    // is created in the same transaction, so a failed import does not leave it behind.
    if (p.nouvelEtablissement)
      p.options.etablissement = CreerEtablissement(tr, p.code, p.options.typeEtablissement);
    etat(QStringLiteral("Traitement des données ..."));
    resultat.import = import.Importer(p.options);
    etat(QStringLiteral("Création des nouveaux portes monnaies ..."));
    // Wallets come before the direct debits, which only update existing rows: a pupil created by
    // this import would otherwise keep no setting from the file.
    resultat.portesMonnaieCrees = CreerPortesMonnaie(tr);
    MajPrelevements(tr, p.options.financieres);
    AffecterQuotientFamilial(tr);
    guard.commit();
  } catch (const std::exception& e) {
    // Without the commit, ids of individuals created in this run would point to rows that do not
    // exist, so every line is unlinked before the error is passed on.
    for (auto& l : fichier_.SconetCDS()) l.idIndividu = 0;
    Ecrire(MessageAucuneDonnee(), 1);
    if (logger_) logger_->Flush();
    throw Error(MessageException(e) + QStringLiteral("\n") + MessageAucuneDonnee());
  }
  // Runs after the commit: a failure here is only logged, and the imported data stays.
  try {
    resultat.bicAppris = responsables.ApprendreBIC(connexion);
  } catch (const std::exception& e) {
    Ecrire(MessageException(e), 1);
  }
  etat(QStringLiteral("Importation terminée"));
  Ecrire(QStringLiteral("Fin de l'importation"));
  Ecrire(QStringLiteral("Nombre d'individus créés : ") + QString::number(resultat.import.crees));
  Ecrire(QStringLiteral("Nombre d'individus modifiés : ") + QString::number(resultat.import.modifies));
  Ecrire(QStringLiteral("Nombre de divisions créées : ") + QString::number(resultat.import.divisionsCreees));
  if (logger_) logger_->Flush();
  return resultat;
}
