#pragma once
// TExecutionImportSiecle: the run of the SIECLE (or SCONET) import wizard
// without its window: the working folders and the dated log, the database
// copy, the copy of the imported file, then in ONE transaction the
// provisional establishment, the pupils with their guardians, the missing
// restaurant wallets, the direct-debit flags and the family-quotient
// default; the BIC pairs met are learnt after the commit.
//
//   TExecutionImportSiecle run(fichier);
//   run.PreparerDossiers(ini->InstallPath(), fichier.NomMode());   // raises the folder messages
//   run.OuvrirLog(QDateTime::currentDateTime());
//   ParametresExecutionSiecle p; p.options = ...; p.resume = ...;
//   ResultatExecutionSiecle r = run.Lancer(p);    // raises Error on a stop or a failure
//
// A stop or an error leaves the database as it was: "Aucune donnée n'a été
// enregistrée" in the log and in the raised message. The database copy of
// the start stays as the school's archive.
#include "exchange/import_siecle.h"
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class SqlConnection;
class TLogger;
class TVarnokeCSv2Ini;
class Transaction;

struct ParametresExecutionSiecle {
  // The options of the lines; options.etablissement is the chosen one.
  OptionsImportSiecle options;
  // The provisional establishment ("Nouvel établissement" of the window),
  // created at the run as "Etablissement " + code with its type (1 collège,
  // 2 lycée).
  bool nouvelEtablissement = false;
  QString code;
  // The summary of the wizard, written at the head of the log.
  QStringList resume;
};

struct ResultatExecutionSiecle {
  ResultatImportSiecle import;
  int portesMonnaieCrees = 0;  // individuals given their two wallets
  int bicAppris = 0;
  bool arreteAvantCopie = false;  // "Non" to the copy failure's question
};

class TExecutionImportSiecle {
public:
  // `connexion`: by default the program's connection.
  explicit TExecutionImportSiecle(TFichierSiecle& fichier, SqlConnection* connexion = nullptr);
  ~TExecutionImportSiecle();

  // ------------------------------------------------------------ folders and log
  // installPath + "Database/" + mode, and its "copy" folder, created when
  // missing; raises "<folder>Impossible de créer le répertoire !" or
  // "<copy folder> : Impossible de créer le répertoire !".
  void PreparerDossiers(const QString& installPath, const QString& mode);
  const QString& DossierTravail() const { return dossierTravail_; }
  const QString& DossierCopie() const { return dossierCopie_; }
  // The copy folder + the database's file name.
  QString CheminCopieBase;
  // "dd.mm.yy_hh'H'nn" of `creation` + ".Log.Import." + mode + ".txt".
  static QString NomLog(const QDateTime& creation, const QString& mode);
  // The log (level 6) in the working folder; writes "Log sauvegardé dans :"
  // and its path.
  void OuvrirLog(const QDateTime& creation);
  TLogger* Logger() const { return logger_.get(); }
  // A line into the log (level 1); lines of level 1 count as problems.
  void Ecrire(const QString& texte, int niveau = 2);
  // The problem lines of the last run (for the result window).
  const QStringList& Problemes() const { return problemes_; }

  // ------------------------------------------------------------ before the transaction
  // INI Sconet/Source (the file's folder) and Sconet/Etablissement.
  static void MemoriserChoix(TVarnokeCSv2Ini& ini, const QString& fichier, const QString& code);
  // A consistent copy of the database to CheminCopieBase; false with the
  // message in `erreur`.
  std::function<bool(const QString& destination, QString& erreur)> CopieBase;
  bool SauvegarderBase(QString& erreur);
  // The imported file into the working folder as "dd.mm.yy_hh'H'nn." + its
  // name; a failure is logged ("Echec de copie du fichier " + mode).
  void CopierFichierImporte(const QDateTime& maintenant = QDateTime::currentDateTime());

  // ------------------------------------------------------------ the run
  // The question when the copy fails (true goes on); by default the user
  // interaction's yes/no question.
  std::function<bool(const QString&)> Question;
  // The information label: each step's text.
  std::function<void(const QString&)> Etat;
  ResultatExecutionSiecle Lancer(ParametresExecutionSiecle p);

  // The steps after the lines, on the run's transaction.
  int CreerPortesMonnaie(Transaction& tr);
  void MajPrelevements(Transaction& tr, bool financieres);
  void AffecterQuotientFamilial(Transaction& tr);
  // The provisional establishment; its id.
  static int CreerEtablissement(Transaction& tr, const QString& code, int typeEtablissement);

  static QString MessageAucuneDonnee() { return QStringLiteral("Aucune donnée n'a été enregistrée"); }

private:
  TFichierSiecle& fichier_;
  SqlConnection* connexion_ = nullptr;
  QString dossierTravail_;
  QString dossierCopie_;
  QString mode_ = QStringLiteral("SCONET");
  std::unique_ptr<TLogger> logger_;
  QStringList problemes_;
};

// The working folders of a pupil import: installPath + "Database/" +
// `dossier` + "/" and its "copy/" sub-folder, created when missing; raises
// "<folder>Impossible de créer le répertoire !" or "<copy folder> : Impossible
// de créer le répertoire !". Returns the working folder (ending with '/').
QString PreparerDossiersImport(const QString& installPath, const QString& dossier);
// The imported file copied into `dossier` as "dd.mm.yy_hh'H'nn'm'ss's'." + its
// name (with "_2", "_3"... after the seconds when taken: an earlier copy is
// never replaced), read back whole; false when the copy fails.
bool CopierFichierImporteDate(const QString& fichier, const QString& dossier, const QDateTime& maintenant);

// The restaurant wallets (forfait and ticket) of the current quarter for
// every individual of the database without any, on the run's transaction;
// how many individuals got them. A refused insert is logged and raised.
int CreerPortesMonnaieManquants(Transaction& tr, const std::function<void(const QString&)>& journaliser);
