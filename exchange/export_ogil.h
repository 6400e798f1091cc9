#pragma once
// TExportOGIL: the exchange files the regional catering system OGIL reads,
// one per establishment (ETABLISSEMENT.NUMERO, the UAI code) and kind: the
// pupils file (kind 0) and four meal counts (kinds 1 to 4), '|'-separated,
// Windows-1252, CR LF after every line, written into the kind's sub-folder
// of the export folder, each handed to TDataModuleFTP and recorded in
// OGIL_TRANSFERT_FTP. No window: the export window (TFormOGILExport) gives
// its options and answers the questions through the hooks below; left
// empty, nothing is asked and the run goes on as the automatic mode does.
//
//   TExportOGIL e(dossier, &ftp);
//   e.Debut = QDate(2026, 3, 2); e.Fin = QDate(2026, 3, 3);
//   e.ExporterEleves();                      // DOS_ELEVE_<UAI>_<yyyymmdd>_<n>.csv
//   e.ExporterRepas(ogil_file_repas);        // REC_REPASPRIS_…
//
// The sequence number n is the kind's counter of PARAMETRES_GENERAUX + 1
// (0 gives 1), the same for every establishment of a run; the counter is set
// to n after a run that wrote at least one file.
#include "exchange/data_module_ftp.h"
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <vector>

// The rows of one file: the header's titles and the values.
struct LignesOGIL {
  QStringList entete;
  std::vector<QStringList> lignes;
  QString resume;  // the summary of a meal count ("Somme total : …"), empty for kinds 0, 3, 4
  QStringList refus;  // the pupils' lines the format cannot hold, each naming the pupil and why
};

// One result row of the kind-1 count, before consolidation.
struct CompteTrancheOGIL {
  QDate jour;
  QString regimeOgil;       // empty: the regime has no OGIL code
  QString regimeDesignation;
  QString tranche;          // the tranche's designation
  int nombre = 0;
};

class TExportOGIL {
public:
  // `dossierExport`: the folder of the kinds' sub-folders. `ftp`: the
  // window's transfer module (may be null with NePasEnvoyer).
  TExportOGIL(const QString& dossierExport, TDataModuleFTP* ftp);

  // ---- the kinds
  static QString Prefixe(TOGILFileType type);        // "DOS_ELEVE", "REC_REPASPRIS", …
  static QString SousDossier(TOGILFileType type);    // "ELEVES", "REPAS", …
  static QString ColonneCompteur(TOGILFileType type);  // OGIL_NUM_ORDRE_…
  static QString NomType(TOGILFileType type);        // "ogil_file_eleve", …
  // 1 August of this school year: of this year when `aujourdhui` is after
  // it, else of last year.
  static QDate DebutParDefaut(const QDate& aujourdhui);

  // ---- the options (the window's boxes)
  bool Automatique = false;
  bool Version2019 = true;
  bool MethodeORT = false;
  bool AncienneMethode = false;  // written to PARAMS before each kind-1 count
  bool NePasEnvoyer = false;
  bool LogTransfert = true;      // the transfer module's command log
  bool AnneeSuivante = false;
  bool ToutExporter = true;
  bool Selection[5] = {true, true, true, true, true};
  bool AfficherResultat = false;
  QString NomUtilisateur = QStringLiteral("Zyl");
  QString PrenomUtilisateur = QStringLiteral("Zidovove");
  QDate Debut, Fin;
  // The file's date (today unless a test fixes it).
  QDate DateFichier = QDate::currentDate();
  int AnneeCourante = 0;  // PARAMETRES_GENERAUX.ANNEECOURANTE, read at creation
  int AnneeExport() const { return AnneeCourante + (AnneeSuivante ? 1 : 0); }
  bool FichierAExporter(TOGILFileType type) const;

  // ---- the hooks of the window (headless: empty)
  // The self-closing message (650 ms).
  std::function<void(const QString&)> MessageBref;
  // The regimes' map window, opened after the message on missing regimes.
  std::function<void()> OuvrirRegimes;
  // The question on the divisions without status: true for yes; then the
  // statuses' window.
  std::function<bool(const QString&)> QuestionDivisions;
  std::function<void()> OuvrirStatutDivisions;
  // The result window of a meal count, before the file is written.
  std::function<void(const QString& texte, const LignesOGIL&)> Resultat;
  // Around a run: the hourglass and the panel "Exportation des fichiers en cours ...".
  std::function<void(bool)> Occupe;

  // ---- the current file
  QString Uai;
  int EtabId = 0;
  int Numero = 0;
  QString NomFichier, CheminFichier;
  QString Resume;  // of the last meal count

  // "select <counter> + 1 …", 0 giving 1.
  int NumeroSequence(TOGILFileType type);
  // Sets Numero, NomFichier and CheminFichier for Uai; makes the folders.
  void PreparerFichier(TOGILFileType type);
  void FixerCompteur(TOGILFileType type, int n);
  // The bytes of the file: header, rows, '|', CR LF after every line.
  static QByteArray Contenu(const LignesOGIL& l);
  // What the format cannot hold in one value: a "|" (the separator, which
  // the format has no way to escape), a line break, a sign outside
  // Windows-1252. Empty when the value can be written.
  static QString FauteValeur(const QString& valeur);
  // The faults of the whole file, checked before it is written: every value
  // of the header and the rows (FauteValeur). Empty when it can be written.
  static QStringList Controler(const LignesOGIL& l);

  // ---- the counts of the current establishment (Uai, EtabId)
  // The pupils' rows; a pupil whose line the format cannot hold (in the
  // layout before 2019 an empty ID_ELEVE or NOM_ELEVE; in both a value
  // FauteValeur refuses) is left out and named in `refus`.
  LignesOGIL LignesEleves();
  LignesOGIL CompterRepas(TOGILFileType type);
  // The kind-1 consolidation of the rows (taken in order of day, regime,
  // tranche); a row without OGIL code raises in manual use and is logged
  // and skipped in automatic mode.
  LignesOGIL ConsoliderTranches(const std::vector<CompteTrancheOGIL>& comptes) const;
  // The value of VALEUR_QF: shortest form, ',' as decimal separator.
  static QString TexteValeurQF(const Money& valeur);

  // ---- the runs
  void ExporterEleves();
  void ExporterRepas(TOGILFileType type);
  void ExporterFichiersRepasConfigures();
  // One OGIL_TRANSFERT_FTP row for the current file and establishment.
  void EnregistrerTransfert(int repas, const QString& erreur = QString());

private:
  void ecrireFichier(const LignesOGIL& l);
  void envoyer(TOGILFileType type);
  std::vector<CompteTrancheOGIL> comptesTranches();
  LignesOGIL compterConvives();
  LignesOGIL compterReservations();
  LignesOGIL compterHoraires();

  QString dossier_;
  TDataModuleFTP* ftp_;
};
