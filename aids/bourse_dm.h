#pragma once
// The scholarship data module: the scholarship settings (PARAM_BOURSES and
// a few switches), the scholarship record of the loaded individual
// (BOURSE_INDIV), his stored lines (BOURSES) and the lines computed for the
// current quarter (national scholarship, bonuses, merit and boarding
// amounts, reminders, remise de principe, quotient, reduction and
// exemption lines, what is already processed kept as it is), the totals
// the distribution takes, his aids of the quarter, the saving of the lines
// and the SQL condition of the scholarship holders.
//
// The balances engine (finance/calcul_soldes.h) holds one as its
// scholarship source and calls, for an individual: ChargerIndividu, the
// remise (MajLigneRemisePrincipe), the aids, the quotient or reduction
// lines, the exemption, then reads the totals. Every computation takes
// fresh calculation objects from the factory members (CreerVentilation …):
// a test derives from this class to hand the engine objects of its own.
//
//   TBourseDM bourses(nullptr, nullptr, false);   // a private module
//   bourses.ChargerIndividu(individu);            // lines computed in memory
//   bourses.TotalActif;                           // total of the active lines
//   bourses.EnregistrerBourses();                 // written to BOURSES
//
// Lines live in memory (LignesCalculees) and reach BOURSES only through
// EnregistrerBourses, which joins the transaction its caller has open.
#include "aids/bourse_regles.h"
#include "aids/bourses.h"
#include "platform/base/money.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QVariant>
#include <memory>
#include <optional>

class DataSet;
class SqlConnection;
class TZylClientDataSet;

class TBourseDM : public QObject {
public:
  // `connection`: an SqlConnection or IBDatabase; nullptr uses the
  // program's connection. `duProgramme` false: a module of its own (a
  // private balances engine's) that leaves the program's module in place.
  explicit TBourseDM(QObject* owner = nullptr, QObject* connection = nullptr, bool duProgramme = true);
  ~TBourseDM() override;

  // A workstation opened on another database to view its reports only
  // reads the settings at the first GetTrimestre / GetAnnee.
  static void SetParametresDifferes(bool differes);

  // ------------------------------------------------------------ settings
  // Some regime carries the boarding premium (REGIME.PRIMEINTERNAT = 1).
  bool PrimeInternatExiste = false;
  // PARAM_BOURSES switches; a missing column reads false or 0.
  bool UseQuotientBourse = false;      // USE_QUOTIENT_BOURSE
  bool UseAidesPourcent = false;       // USE_AIDES_POURCENT
  bool UseAideTicketRepas = false;     // USE_AIDE_TICKET_REPAS
  bool QuotientBeforeVentil = false;   // QUOTIENT_BEFORE_VENTIL
  bool ForcerDeductionQuotient = false;
  bool UseReductionBourses = false;    // USE_REDUCTION
  bool FraisPaye = false;              // FRAISPAYE: the fees wallet takes no scholarship
  bool RemisePrincipePaye = false;     // REMISEPRINCIPEPAYE
  // AIDES_DEDUIT_APRES_BOURSES and whether the column exists at all.
  bool AidesDeduitApresBourses = false;
  bool AidesDeduitApresBoursesExiste = false;
  int ExonerationId = 0;
  int ExonerationFullId = 0;
  // MODULE_OPTIONS.BOURSESRAPPELAUTOT1: reminders of earlier quarters.
  bool RappelAutoT1 = false;
  // INFOSBASE.version; scholarships active (not PARAM_APPLI.bourse_not_actif).
  int VersionBase = 0;
  bool BoursesActives = true;
  // The echelon scale could be read.
  bool EchelonLisible = false;

  // Quarter, year, the settings rows and the echelon scale, read again.
  // The program's module reads them when it is made; a private module
  // (duProgramme false) reads each group (the PARAM_BOURSES switches, the
  // quarter, the definitions, the scale, the boarding regimes, the
  // options) at its first use. AssurerParametres reads the groups not read
  // yet, for a window that shows them.
  void ChargerParametres();
  void AssurerParametres();
  int GetTrimestre();
  int GetAnnee();
  // Counts the regimes with the boarding premium again.
  void DetecterPrimeInternat();
  void RecompterPrimeInternat() { DetecterPrimeInternat(); }

  // A PARAM_BOURSES amount or flag (= 1) by column; 0 / false when missing.
  Money MontantParam(const QString& colonne) const;
  bool DrapeauParam(const QString& colonne) const;

  // Mode tests.
  virtual bool UseReduction() const;       // USE_REDUCTION = 1, quotients off
  bool UseExoneration() const { return ExonerationId > 0 || ExonerationFullId > 0; }
  virtual bool AvecExoneration() const { return UseExoneration(); }
  bool EchelonDisponible() const;          // the column echelon and a readable scale
  bool UseEchelon() const;                 // ... and PARAM_BOURSES.echelon = 1
  // BOURSE_ECHELON amounts by id (0 when not found).
  using TEchelon = ReglesBourse::Echelon;
  QMap<int, TEchelon> Echelons;
  Money GetMontantEchelon(int echelon) const;

  // The reductions (BOURSES_DEF rows with a REDUCTION), by percentage.
  struct TReduction {
    int Id = 0;
    Money Reduction;
    QString Designation;
    bool Paye = false;
    bool ReaffectAuto = true;
    // designation, " ", REDUCTION, "%"
    QString Affichage() const;
  };
  QList<TReduction> Reductions;
  std::optional<TReduction> TrouverReduction(int id) const;
  // The other scholarships a user may add (BOURSES_DEF.AUTRE_BOURSE = 1).
  struct TAutreBourse {
    int Id = 0;
    QString Designation;
    Money Montant;
    bool Paye = false;
  };
  QList<TAutreBourse> AutresBourses;
  // BOURSES_DEF designations by id.
  QHash<int, QString> DesignationsDef;

  // ------------------------------------------------------------ the loaded individual
  int Individu = 0;
  // Totals of the computed lines (active ones): paid to the payee,
  // deducted from the wallets, the part of those whose deduction is
  // forced, processed, all active; the base of the remise de principe.
  Money BoursesPayees;           // TotalAVerser
  Money BoursesNonPayees;        // TotalADeduire
  Money BoursesDeductionForcee;  // TotalDeductionForcee
  Money TotalTraite;
  Money TotalActif;
  Money BoursesRemisePrincipe;   // BaseRemise
  // Aids of the quarter: amounts, percentage aids, capped (their maximum),
  // meal-ticket aids and the meals they count.
  Money TotalAidesMontant;
  Money TotalAidesPourcent;
  Money AidesPlafonnees;         // TotalAidesPlafonnees
  Money AidesTicketRepas;        // TotalAidesTicketRepas
  int NbRepasTicket = 0;

  // His BOURSE_INDIV row (Existe false without one), with the values the
  // computation works out (division, regime).
  using TBourseIndivValeurs = ReglesBourse::ValeursIndiv;
  TBourseIndivValeurs BourseIndiv;
  // The optional BOURSE_INDIV columns the table has (upper case).
  QSet<QString> ColonnesBourseIndiv;

  // One scholarship line (bourse_regles.h).
  using TLigne = ReglesBourse::Ligne;
  // The stored lines (BoursesCDS) and the quarter's computed ones
  // (CalculBoursesCDS), in code order; LignesOuvertes false before a computation.
  QList<TLigne> LignesStockees;
  QList<TLigne> LignesCalculees;
  bool LignesOuvertes = false;
  TLigne* TrouverLigne(int code);
  const TLigne* TrouverLigneStockee(int code) const;

  // The individual's aids of the quarter (rows MONTANT, PORTE_MONNAIE,
  // POURCENT, DATE_ATTRIBUTION, ID, TRIMESTRE, ANNEE, TICKET_REPAS,
  // MONTANT_TICKET_REPAS, NREPAS, MONTANT_MAX), in attribution date then
  // id order. The balances engine edits and posts MONTANT; they are written
  // by EnregistrerAidesPourcent / EnregistrerAidesTicketRepas only.
  TZylClientDataSet& AidesIndivCDS() { return *aidesIndivCds_; }
  // "ExecuteCDS" when the module's query dataset is not on that connection,
  // else "" (the aids' rows live in memory).
  QString JeuHorsConnexion(const SqlConnection* connexion) const;

  // ------------------------------------------------------------ operations
  // Loads the individual and computes his lines and aids.
  virtual void ChargerIndividu(int individu);
  // Loads (or creates, with the defaults) his BOURSE_INDIV row.
  void ChargerBourseIndiv(int individu);
  // False: a missing BOURSE_INDIV row is not created (a private balances
  // engine's module, which reads balances and writes nothing); the
  // individual then has no line.
  bool CreerBourseIndivManquante = true;
  // Set by a balances engine while it reads the individual: a missing
  // record is then taken with the defaults in memory (Existe, Id 0), not
  // stored; EnregistrerBourseIndiv stores it when it is saved.
  bool LectureSansEcriture = false;
  // The balances engine read, with his wallets, that the individual has no
  // scholarship record, no stored line and no aid of that quarter: the next
  // ChargerIndividu of him reads none of them (individual 0: nothing known).
  void SansBourseNiAides(int individu, int trimestre, int annee) { sansBourse_ = {individu, trimestre, annee}; }
  // Rebuilds the computed lines.
  virtual void CalculerBoursesIndividu();
  // The national scholarship and the bonuses: base, prorated, paid flag.
  using TMontantPrime = ReglesBourse::MontantPrime;
  TMontantPrime GetMontantBourseNationale();
  TMontantPrime GetMontantPrime(int kind);
  // days × amount / 90, up to the cent.
  static Money Prorata(int jours, Money montant) { return ReglesBourse::Prorata(jours, montant); }
  // The remise line (code 2), the quotient lines (8 to 11), the reduction line.
  virtual void MajLigneRemisePrincipe(bool paye, Money montant);
  virtual void MajLignesQuotient(TQuotientBourses& quotient);
  virtual void MajLigneReduction(TReductionBourses& reduction);
  // The balances engine's names of the two.
  virtual void EcrireQuotientBourses(TQuotientBourses& quotient) { MajLignesQuotient(quotient); }
  virtual void EcrireReductionBourse(TReductionBourses& reduction) { MajLigneReduction(reduction); }
  // Caps the lines to what the family owes (balance < 0).
  virtual void AppliquerExoneration(Money solde);
  void CalculerTotaux();
  // Aids of the quarter.
  void ChargerAides(int individu);
  virtual void CalculerAidesPourcent(Money base);
  virtual void CalculerAidesTicketRepas();
  Money GetMontantAides() const { return TotalAidesMontant + TotalAidesPourcent; }
  virtual Money GetTotalAides() const { return GetMontantAides(); }
  void EnregistrerAidesPourcent();
  void EnregistrerAidesTicketRepas();
  // Meal-ticket aid of a quarter (0: the current one) and of a period.
  Money GetAideTicketRepasTrimestre(int individu, int aide, int annee = 0, int trimestre = 0);
  Money GetAideTicketRepasPeriode(int individu, const QDate& du, const QDate& au);
  // Writes the computed lines to BOURSES (and nothing else) in the
  // transaction its caller has open, else in one of its own; a refused row
  // raises "Impossible de mettre à jour la table BOURSES".
  void EnregistrerBourses();
  // Writes the BOURSE_INDIV row as it stands in memory.
  void EnregistrerBourseIndiv();

  Money GetMontantBourse(int code, bool decoderRappels = false) const;
  Money GetMontantAutresBoursesAPayer(bool avecRappels) const;
  Money GetMontantAutresBoursesPayees(bool avecRappels) const;
  // "Prime d'entrée en seconde" … for code 5, else the line's designation.
  static QString GetDesignationLigne(const TLigne& ligne) { return ReglesBourse::DesignationLigne(ligne); }
  virtual bool IsBourseTraitee(int code) const;
  bool IsCodeTraite(int code) const { return IsBourseTraitee(code); }
  virtual bool EstReductionTraitee(int code) const { return IsBourseTraitee(code); }
  Money GetTauxRemisePrincipe() const;
  bool IsInterne(int individu);
  // Boarding days typed per individual: MODULE_OPTIONS.PRIMEINTERNATRECONSTATATION
  // = 1, a boarding regime exists and the individual boards; false on any error.
  bool JoursInternatSaisis(int individu);
  Money GetTotalLignesActives() const { return TotalActif; }
  Money TotalBourses() const { return TotalActif; }

  // SQL fragments.
  QString GetConditionEchelon(const QString& alias = QString()) const;
  // The holder condition on BOURSE_INDIV (named, never aliased) under the
  // settings of the database now; in reduction mode it needs the
  // BOURSES_DEF join of GetWhereBoursier.
  QString GetConditionBoursier();
  QString GetWhereBoursier(bool jointure = true);

  // The cycle shown by the frame: -1 no division, 0 not set, 1, 2;
  // CycleNonLu after a balances read, which leaves it to CycleAffiche.
  static constexpr int CycleNonLu = -2;
  int Cycle = -1;
  // The cycle, read now when the last load left it unread.
  int CycleAffiche();
  void ChargerCycleIndividu(int individu);
  void ChargerCycleDivision(int division);
  void ChangerDivision(int division) { ChargerCycleDivision(division); }

  // Inserts his record with the defaults; returns its id.
  int creerBourseIndiv(int individu);
  bool AUneBourseNationale() const;

  // Aid checks of a closed quarter (the tools window); each raises
  // "Cette opération n'est pas valide pour le trimestre courant" on the
  // current quarter.
  static int ControleAidesTrimestre(TZylClientDataSet& ds, int annee, int trimestre);
  static void ListeAidesAMettreAJour(TZylClientDataSet& ds, int annee, int trimestre);
  static int ControleAidesDoubles(TZylClientDataSet& ds, int annee, int trimestre);

  // The message a refused row shows.
  static QString TexteReconcileError(const QString& erreurServeur);
  // PAYE and ACTIF shown: "oui" for 1, "non" otherwise; "oui" reads 1.
  static QString TexteOuiNon(bool valeur) { return valeur ? QStringLiteral("oui") : QStringLiteral("non"); }
  static bool LireOuiNon(const QString& texte) { return texte == QLatin1String("oui"); }

  // A new id of the table: its generator moved past the highest id.
  int GetNouvelId(const QString& table);

  // ------------------------------------------------------------ the reduction rows' editor
  // The BOURSES_DEF rows with a REDUCTION, by percentage, with the in-memory
  // AFFICHAGE (designation, " ", REDUCTION, "%") of the quick list. A new
  // row is a reduction (REDUCTION 0, PAYE 0, AUTRE_BOURSE 0, REAFFECT_AUTO
  // 1, TRIMESTRIELLE 0) until it is numbered.
  TZylClientDataSet& ReductionCDS() { return *reductionCds_; }
  void OuvrirReductions();
  // The row being inserted takes its id from the BOURSES_DEF generator.
  void NumeroterReduction();
  // The rows other than `id` that have that percentage.
  int CompterReductionsPourcentage(Money pourcentage, int id);
  // Writes the pending changes (a refused row raises its text), then reads
  // the definitions again (Reductions, AutresBourses, DesignationsDef).
  void EnregistrerReductions();
  // The scholarship definitions of BOURSES_DEF read again.
  void ChargerDefinitions();

  // ------------------------------------------------------------ fresh objects for each computation
  virtual std::unique_ptr<Tventilation> CreerVentilation();
  virtual std::unique_ptr<TRemisePrincipe> CreerRemisePrincipe();
  virtual std::unique_ptr<TQuotientBourses> CreerQuotientBourses();
  virtual std::unique_ptr<TReductionBourses> CreerReductionBourses();

  // The module's query dataset (on its connection).
  TZylClientDataSet& executeCds() { return *executeCds_; }

  // The division and regime of the individual as his open file holds them
  // (0: read from INDIVIDU).
  int DivisionFiche = 0;
  int RegimeFiche = 0;
  bool FicheOuverte = false;

protected:
  // Empties the individual's totals, values and aids.
  void viderIndividu();
  // The computation itself, which ChargerIndividu runs too.
  void calculerLignes();

private:
  void creerAidesIndiv();
  void chargerLignesStockees();
  // The record and the stored lines in one read; false when that read
  // could not be made (the two reads then).
  bool chargerBourseIndivEtLignes(int individu);
  // The record's values from the current row of `ds`; its columns but
  // those of the lines read with it (prefix LB_).
  void lireBourseIndiv(DataSet& ds);
  // A missing record: its defaults (in memory for a balances read).
  void completerBourseIndiv(int individu);
  TLigne ligneStockee(DataSet& ds, const QString& prefixe) const;
  void ecrireLigneCalculee(TLigne& ligne, int code, Money montant, const QString& designation, bool paye,
                           bool forcer);
  // The quarter's lines of the record (the regime and division read first).
  void calculerLignesNationales();
  void verifierParametres();
  void chargerReglages();
  void chargerTrimestre();
  void assurerPrimeInternat();
  void assurerOptions();
  void assurerDefinitions();
  void assurerEchelons();
  bool primeInternatLue_ = false;
  bool optionsLues_ = false;
  bool definitionsLues_ = false;
  bool echelonsLus_ = false;
  int aidesPlafonnees_ = -1;
  bool differe_ = false;
  bool stockeesLues_ = false;
  std::unique_ptr<TZylClientDataSet> executeCds_;
  // The record with its lines, read at every balances read: a dataset of its
  // own keeps its fields from one individual to the next (on executeCds_,
  // which the aids' read follows, they were made again each time).
  std::unique_ptr<TZylClientDataSet> bourseEtLignesCds_;
  // ColonnesBourseIndiv and the dataset, text and number of fields they
  // were listed from.
  void lireColonnesBourseIndiv(const DataSet& ds);
  const DataSet* colonnesDe_ = nullptr;
  QString colonnesTexte_;
  int colonnesNombre_ = -1;
  // What SansBourseNiAides said, for the next ChargerIndividu.
  struct SansBourse {
    int individu = 0, trimestre = 0, annee = 0;
  } sansBourse_;
  // What the record's read found of the individual's aids of the quarter:
  // none, and ChargerAides, next, reads nothing.
  struct AidesComptees {
    int individu = 0, trimestre = 0, annee = 0, nombre = -1;
  } aidesComptees_;
  std::unique_ptr<TZylClientDataSet> aidesIndivCds_;
  std::unique_ptr<TZylClientDataSet> reductionCds_;
  ReglesBourse::Parametres param_;
  bool paramOuvert_ = false;
  bool colonneEchelon_ = false;
  QSet<int> codesTraites_;
  int trimestre_ = 0;
  int annee_ = 0;
  bool duProgramme_;
};

// The program's module (set by its constructor, cleared by its destructor).
TBourseDM* BourseDM();
