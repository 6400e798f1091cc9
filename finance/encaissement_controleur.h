#pragma once
// The rules of the receipts window ("Encaissements" / "Remboursements"):
// a receipt (FINANCES.TYPE_ENREG 1) or a refund (3) of an individual, its
// payer, its mode and its lines over the individual's wallets, stored with
// everything it implies in one transaction. The window maps its controls to
// this and shows what it raises; nothing here needs a screen.
//
//   TEncaissementControleur c(*CDM2(), frame, services);
//   c.Ajouter();                       // a new row, its id, its lines
//   c.ChargerPayeur(individu);         // the payer's data into the row
//   ...the amount and the lines typed...
//   c.Valider();                       // checks, questions, card, one transaction
//
// The lines are the ventilation frame's: the controller asks it through
// IVentilationEncaissement. The card, the printing and the bank
// identifiers' table are the program's (ServicesEncaissement).
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <optional>

class DataSet;
class TCDM2;
class TZylClientDataSet;

// What the receipt asks of its ventilation frame.
class IVentilationEncaissement {
public:
  virtual ~IVentilationEncaissement() = default;
  virtual void Vider() = 0;
  virtual void SetIndividu(int individu) = 0;
  virtual void SetMontant(Money montant) = 0;
  // Raises an input error when the lines do not fit the amount.
  virtual void Verifier() = 0;
  // Writes its lines into the lines dataset (TCDM2::VentilationCDS) of the
  // movement being entered; the rows are applied with the movement.
  virtual void Enregistrer() = 0;
  // The lines of a stored movement proposed again for the new one.
  virtual void CopierDetail(int finance) = 0;
  // Every line has its account (restaurant lines only when asked).
  virtual bool ComptesRenseignes(bool restaurationSeule) = 0;
};

// The program's services the rules call.
struct ServicesEncaissement {
  // The card terminal is switched on for this workstation.
  std::function<bool()> CarteActivee;
  // Charges the amount on the card terminal; true when accepted.
  std::function<bool(Money)> PayerParCarte;
  // Does this mode print its receipts (asking the user when it says so)?
  std::function<bool(int mode)> DemanderImpression;
  // Prints the stored movement; raises on failure.
  std::function<void(int finance)> ImprimerRecu;
  // Records the BIC of an IBAN for the bank (mode 3: beside the others).
  std::function<void(const QString& bic, const QString& iban)> AjouterBICIBAN;
  // The IBAN mode (RIB edits hold IBANs).
  std::function<bool()> ModeIBAN;
};

class TEncaissementControleur {
public:
  TEncaissementControleur(TCDM2& cdm2, IVentilationEncaissement& ventilation, ServicesEncaissement services);
  ~TEncaissementControleur();

  // ------------------------------------------------------------ state
  // 1 receipt, 3 refund.
  int TypeEnreg = 1;
  // Validating the pre-receipt current in the pre-receipt module's list.
  bool ModePreEncaissement = false;
  // 0 none, 1 a new movement, 2 a stored one being changed.
  int Saisie = 0;
  bool Copie = false;
  bool PayeurModifie = false;
  // The RIB and BIC edits are shown (a refund in IBAN mode for the BIC).
  bool RibVisible = false;
  bool BicVisible = false;
  // The workstation's "encaissement"/"ProposerDernierMontant".
  bool ProposerDernierMontant = false;
  Money DernierMontant;
  // A card payment accepted whose receipt was not stored (its
  // PAIEMENT_CB_ATTENTE row). It belongs to the movement, the individual and
  // the amount it was charged for: the next validation of that same entry
  // stores it without charging again, and nothing else ever takes it.
  struct PaiementCarteNonRecu {
    int Id = 0;
    int Mouvement = 0;
    int Individu = 0;
    Money Montant;
  };
  std::optional<PaiementCarteNonRecu> PaiementCarteEnAttente;
  // The amount, the lines, the individual and the mode of the entry are
  // fixed once a card charge was accepted for it.
  bool MontantVerrouille() const { return PaiementCarteEnAttente.has_value(); }
  // A validation of this window runs (the card dialog's loop may be on).
  bool ValidationEnCours() const { return validationEnCours_; }
  // A validation runs in some receipts window: outside input (a cheque
  // read) waits for it to end.
  static bool UneValidationEnCours();

  // Read through `lu` (the central module's select dataset); they raise
  // the database's error. A refund asks its reason
  // (MODULE_OPTIONS.REMBOURSEMENTMOTIF = 1).
  static bool MotifRemboursementDemande(TZylClientDataSet& lu);
  // The FINANCES.TYPE_ENREG of movement `id`.
  static int TypeEnregMouvement(TZylClientDataSet& lu, int id);

  TZylClientDataSet& Finances() const;
  TZylClientDataSet& Lignes() const;

  // ------------------------------------------------------------ entry
  // A new movement: its id, its lines dataset reopened on it, the frame emptied.
  void Ajouter();
  // "Ajouter identique": a new receipt with the amount and lines of the
  // current one (receipts only); false when nothing was copied.
  bool AjouterIdentique();
  // The current movement edited (AutoriserModifFinance first); false when refused.
  bool Modifier();
  // The lines of the movement `finance` read into the lines dataset.
  void OuvrirLignes(int finance);
  // The payer of an individual into the row: by ID, or by the badge typed
  // (a text that is no number finds nobody). False when nobody is found
  // (the payer's fields are then emptied).
  bool ChargerPayeur(int individu);
  bool ChargerPayeurBadge(const QString& badge);
  // Steps 1 to 21 of a validation; an error leaves the entry as it was typed.
  // False when a question was answered no. One at a time: a validation
  // asked while this one runs (from the card dialog's loop) is refused.
  bool Valider();
  // Cancels the entry; false when the user keeps it (a card payment is
  // pending: it is left to the list of payments without a receipt).
  bool Annuler();
  // The current movement deleted with its own products on request; true
  // only when the deletion was applied.
  bool Supprimer();

  // ------------------------------------------------------------ rejected direct debits
  // The box of the current movement: shown for the "<PRELEVEMENT>" mode
  // when the column exists, ticked when an amount was rejected.
  bool PrelevementRejeteVisible() const;
  bool PrelevementRejete() const;
  // The box ticked or unticked by the user (after the questions): at once
  // outside an entry, in the row during one (written at validation).
  void AppliquerPrelevementRejete(bool coche);

  // ------------------------------------------------------------ card
  // The "CB" button: shown while browsing a receipt of the card mode.
  bool CarteVisible() const;
  // "CB" on the current receipt (questions, charge, REFERENCE stored).
  bool PaiementCarte();
  // Card payments accepted whose receipt was never stored.
  QStringList PaiementsCarteSansRecu() const;

  // The text of the card's refusal.
  static QString MessageTransactionAnnulee();
  static QString MessageRejetInconnu();
  static QString MessageValidationEnCours();
  static QString MessagePaiementEnAttente(Money montant);
  static QString MessageMontantPaye(Money montant);
  static QString MessageIndividuPaye(Money montant);
  static QString MessageModePaye(Money montant);

private:
  void verifier();
  bool questions();
  void enregistrerPayeurResponsable(int individu);
  bool charger(const QString& condition, const QVariant& valeur);
  QString designationMode(int mode) const;
  void rejeterLignes(bool coche);
  int enregistrerPaiementCarte(Money montant);

  TCDM2& cdm2_;
  IVentilationEncaissement& ventilation_;
  ServicesEncaissement services_;
  // The box changed during an entry, written with it.
  std::optional<bool> rejetEnAttente_;
  bool validationEnCours_ = false;
};
