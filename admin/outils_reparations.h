#pragma once
// The repairs of the tools window that recompute money data after a change
// of tariffs, aids or family-quotient tranches: the check of the aids
// deducted on the restaurant wallets, the re-pricing of remittance orders
// since a date or over the current quarter, the tranche checks, the move
// of the OGIL tranche rows to the current quarter, and the rules of the
// family-quotient frame (the base ticket price, the per-individual loop).
//
//   TMajRemisesOrdre maj(requete);
//   const QStringList lignes = maj.Executer(depuis);      // "RO maj : ..." lines
//   TerminerMajRemisesOrdre(lignes, afficher);            // the message or the log
//
// Each order of "Maj RO" is rewritten in a transaction of its own, FINANCES
// with its line: a failure leaves that order as it was and stops the run.
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <optional>

class DataSet;
class TZylClientDataSet;

// The result window: rows, caption, message (AfficherResultatDataset).
using AfficherResultat = std::function<void(DataSet& lignes, const QString& caption, const QString& message)>;
// The result window of text lines (caption, message).
using AfficherLignes = std::function<void(const QStringList& lignes, const QString& caption, const QString& message)>;
// An integer typed by the user (caption, label); raises "Saisie annulée".
using SaisirEntierFn = std::function<int(const QString& caption, const QString& label)>;

// ------------------------------------------------------------ aids
// The question of step 4.
QString QuestionAidesDifferentes(int differentes, int forfaitEtTicket);
// Sets each differing individual's restaurant aids (quarter of `annee`) to
// the sum of his individual aids, except those with aids on both the flat
// rate and the ticket: they are left in `nonMisAJour` (id, badge, nom,
// prenom). The aids go to the wallet that holds them, else to the one of
// his regime's kind, else to his first restaurant wallet. One transaction.
void MettreAJourAides(TZylClientDataSet& requete, int annee, int trimestre, TZylClientDataSet& nonMisAJour);
// Steps 1 to 5.
void VerifierAidesTrimestre(TZylClientDataSet& requete, const SaisirEntierFn& saisir, const AfficherResultat& afficher);

// ------------------------------------------------------------ remittance orders
class TMajRemisesOrdre {
public:
  explicit TMajRemisesOrdre(TZylClientDataSet& requete);
  // The flat rate of `jours` days of the current quarter for the individual
  // priced by `regime`: amount and theoretical amount; false when none
  // (TCDMMonnaie::CalculTarifForfait by default).
  std::function<bool(int individu, int jours, int regime, Money& montant, Money& theorique)> Tarif;
  // Called between the order's FINANCES and VENTILATION updates (a test raises there).
  std::function<void(int finance)> ApresFinance;
  // Steps 1 to 3: the memo's lines, the heading first.
  QStringList Executer(DateTime depuis);

private:
  TZylClientDataSet& requete_;
};
// Step 4: "Tous les RO sont correctes" when only the heading is there;
// otherwise the lines are shown and saved to the install folder's
// "remise_ordre_MAJ." + stamp + ".log". Returns the file written (empty when none).
QString TerminerMajRemisesOrdre(const QStringList& lignes, const AfficherLignes& afficher, DateTime maintenant);

// The current quarter's orders (TQuotientFamilialRO): its two lists under
// their headings, shown and saved as "Ro modifiés " + stamp + ".txt";
// errors of the whole step are ignored. Returns the file written.
QString MajRemisesOrdreTrimestreCourant(const AfficherLignes& afficher, DateTime maintenant);
// The lines of the two lists under their headings (empty when both are).
QStringList LignesRemisesOrdreTrimestre(const QStringList& erreurs, const QStringList& modifiees);

// ------------------------------------------------------------ tranches
// The individuals whose tranche is wrong (`trancheJ` false) or in tranche J
// instead of X (`trancheJ` true).
void VerifierTranches(bool trancheJ, const AfficherResultat& afficher);
// The OGIL tranche rows moved to the current quarter; "Traitement terminé".
void ReporterOgilTrimestre();

// ------------------------------------------------------------ the family-quotient frame
// The base ticket price typed with a comma or a point; nullopt when unreadable.
std::optional<Money> LireTarifBase(const QString& texte);

struct TOptionsQuotientFamilial {
  bool Tranches = true;      // "Quotient familial des passages"
  bool Montants = true;      // "Montant des passages en fonction du QF ..."
  bool Depuis = true;        // "Depuis le " (else "Sur le trimestre courant")
  DateTime Date;             // DateEditDebut
  QString Condition;         // the individual selection's condition (empty: all)
};

class TQuotientFamilialOutil {
public:
  explicit TQuotientFamilialOutil(TZylClientDataSet& requete);
  // Preparation: the stored base ticket price and base amount of the current year.
  Money PrixTicketEnregistre();
  Money MontantBase();
  // ">>  Executer": the questions on the typed price (shown with 2
  // decimals), the update of the stored price when asked; false when the
  // treatment does not run.
  bool Confirmer(const QString& prixTape);
  // Steps 1 to 3 with the typed price (raises "Traitement abandonné" when cancelled).
  void Executer(const QString& prixTape, const TOptionsQuotientFamilial& options);
  // The individuals treated (OGIL regimes, the selection's condition).
  QList<int> Individus(const QString& condition);
  // Per individual of step 1 (the OGIL module by default); a test counts.
  std::function<void(int individu, const TOptionsQuotientFamilial&)> TraiterTranches;
  std::function<void(int individu, Money prixBase, const TOptionsQuotientFamilial&)> TraiterMontant;

private:
  TZylClientDataSet& requete_;
};
