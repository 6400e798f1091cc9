#pragma once
// The closing engine: it moves the whole school from one quarter to the next
// (TClotureTrimestrielle) or from the end of a school year to quarter 1 of
// the next one (TClotureAnnuelle, cloture_annuelle.h). It closes every
// individual's restaurant wallets of the quarter, opens the next period's,
// turns processed scholarships into transfers, carries wallet settings, aids
// and closed balances forward, resets the quarter's scholarship data,
// applies the next-quarter regimes and advances PARAMETRES_GENERAUX.
//
//   TClotureTrimestrielle cloture;        // on the program's connection
//   cloture.SetCalculSoldes(&calcul);     // modules on that same connection
//   cloture.OnProgression = ...;          // (sender, text, 0..1)
//   cloture.Sauvegarder(false);           // the archive copy, first
//   cloture.Execute();                    // all or nothing
//   cloture.EnregistrerInfos();           // "CLOTURE.TRIM.2024.3.log"
//
// Execute refuses while another attachment to the database exists (this
// program's own connections excepted) and then runs in one transaction on
// its connection: the balances engine's modules, the central modules and
// the OGIL step join it, and any exception rolls everything back. The copy
// made by Sauvegarder is an archive beside the database; the engine never
// restores it over the live database.
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class IZylDataset;
class SqlConnection;
class TCalculSoldes;
class TZylClientDataSet;

class TCloture : public QObject {
public:
  // `connexion`: an SqlConnection; nullptr takes the program's.
  explicit TCloture(QObject* owner = nullptr, SqlConnection* connexion = nullptr);
  ~TCloture() override;

  void SetCalculSoldes(TCalculSoldes* calcul) { calcul_ = calcul; }
  TCalculSoldes* CalculSoldes() const { return calcul_; }

  // Current school year and quarter; loaded on first need when Annee is 0.
  int Annee = 0;
  int Trimestre = 0;
  // The closing date; still empty at the end of Execute it becomes today.
  DateTime DateCloture;
  // Progress: text empty when only the gauge moves.
  std::function<void(QObject* sender, const QString& texte, double fraction)> OnProgression;
  int Total = 0;
  int Compteur = 0;
  // Carry the flat-rate balances (the annual closing takes the dialog's choice).
  bool ReporterSoldesForfait = true;
  bool FraisExistent = true;
  // The attachments of this program that do not count as others; -1: the
  // server module's connected count (1 without it).
  int ConnexionsAutorisees = -1;

  // The information list, and a line added to it (shown in the message
  // window when asked).
  QStringList Infos;
  void AjouterInfo(const QString& texte, bool afficher = false);

  virtual void Progression(int pourcent, const QString& texte);
  virtual void CloturerPorteMonnaies(int individu, bool droitConstate);
  virtual int GetTrimestreSuivant();
  virtual int GetAnneeSuivante();
  virtual void SetTrimestre(int trimestre);
  virtual void Execute() = 0;
  // No active scholarship line is left unprocessed.
  virtual bool BoursesToutesTraitees();
  // The unprocessed lines (nom, badge, DESIGNATION_BOURSE, montant), on the
  // select dataset.
  TZylClientDataSet& GetBoursesNonTraitees();

  // The archive copy before closing: "Cloture.Annuelle.<year>.gdb" or
  // "Cloture.Trim.<year>.T<quarter>.gdb" in the folder "cloture" of the
  // database folder, registered in BASE_SAVED (type 1).
  void Sauvegarder(bool annuelle);
  // The information list into "CLOTURE.TRIM.<year>.<quarter>.log" of the
  // closing folder (the period of PARAMETRES_GENERAUX now); nothing when empty.
  void EnregistrerInfos();

  // The closed balances of the previous period carried into the wallets of
  // the current one: ticket wallets always, flat-rate wallets when asked and
  // the regime is under droits constatés (or there is none).
  static void ReporterSoldesClotures(IZylDataset& dataSet, bool avecForfait);

  // What the dialogs show before a closing: PARAMETRES_GENERAUX's current
  // year and quarter, and whether products are assigned (FRAIS_LIEN rows).
  void LirePeriodeCourante(int& annee, int& trimestre);
  bool FraisLienExistent();

  TZylClientDataSet& UpdateCDS() { return *update_; }
  TZylClientDataSet& SelectCDS() { return *select_; }
  TZylClientDataSet& IndividusCDS() { return *individus_; }
  SqlConnection& Connexion() const { return *connexion_; }

protected:
  void ChargerPeriode();
  void ExecuterSQL(const QString& sql);
  // A statement whose failure is written in the information list (a missing
  // table or column: "…" ; any other: with the server's text) and ignored;
  // a database that fails (a full disk: DbError::endsARun) ends the closing.
  void ExecuterProtege(const QString& sql);
  // A scholarship reset: a missing table or column is an information line,
  // any other failure ends the closing.
  void ExecuterRequis(const QString& sql);
  // A step that older databases may lack: a missing table or column is an
  // information line ("Étape ignorée, table ou colonne absente : " + quoi),
  // any other failure ends the closing.
  void EtapeRequise(const QString& quoi, const std::function<void()>& etape);
  // Refuses while other attachments exist, then runs `corps` in one
  // transaction on the connection.
  void EnTransaction(const std::function<void()>& corps);
  void VirerBourses(int individu, int porteMonnaie, Money montant);
  void LoadOldPorteMonnaiesProperties();
  void AppliquerRegimesTrimestreSuivant();
  void CreerReconstatationsManquantes(int trimestre, int annee);
  // Every active line not processed, written in the information list.
  void ListerBoursesNonTraitees();
  // A switch of a settings table (false when the column is missing).
  bool Option(const QString& table, const QString& colonne);
  QString NomIndividu(int individu);
  void RemettreCompteurProgression() { throttle_ = 0; }
  // PARAM_APPLI.NOEDIT_FINANCES_AFTERCLOTURE and NOEDIT_PASSAGES_AFTERCLOTURE:
  // the receipts and passages of closed periods become non-modifiable
  // (`version3`: only when PARAM_APPLI.ROZA3 is set).
  void MarquerNonModifiables(bool version3);
  // The OGIL registrations follow when the OGIL link is on.
  void ClotureOGIL(bool annuelle);
  int trimestreSuivantForce_ = 0;

private:
  void fermerResto(int individu, int trimestre, int annee, const QString& n, int v);
  TCalculSoldes* calcul_ = nullptr;
  SqlConnection* connexion_ = nullptr;
  std::unique_ptr<TZylClientDataSet> update_, select_, individus_, pm_;
  int throttle_ = 0;
};

class TClotureTrimestrielle : public TCloture {
public:
  using TCloture::TCloture;
  // Carried aids exist (AIDES.REPORTAUTOMATIQUE = 1).
  bool AidesReportAuto = false;
  void Execute() override;

private:
  void executer();
  void reporterAides(int individu, bool ticketRepas);
};
