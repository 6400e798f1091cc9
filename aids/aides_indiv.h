#pragma once
// The aids granted to one individual for the current school year (table
// AIDE_INDIV), as the window "Aides attribuées" edits them: typed rows,
// the rules of each edit, the check and the validation.
//
//   TAidesIndividu aides(CalculSoldes());
//   aides.Charger(individu);              // reads only: nothing is written
//   aides.ChoisirDesignation(aides.Lignes().size(), Ecole::Aides::Montant);
//   aides.SaisirMontant(n, Money::fromInt(20));
//   aides.Valider();                      // one transaction, then reloads
//
// Each row keeps the id of its aid: saving never looks an aid up by its
// designation, which may repeat. There are as many rows as aids: index
// Lignes().size() stands for the empty row after the last one, which a
// designation turns into a new row.
#include "aids/aides_catalogue.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

class TCalculSoldes;

struct TLigneAide {
  int Id = 0;            // AIDE_INDIV.ID; 0 for a row not saved yet
  int Aide = 0;          // AIDES.ID
  QString Designation;   // the aid's designation, without the cap suffix
  DateTime Date;         // null: empty
  std::optional<Money> Montant;  // empty cell: nullopt
  int Trimestre = 0;     // 0: not chosen
  QString ForfaitTicket; // "", "Forfait" or "Ticket"
  bool TicketRepas = false;
  Money MontantMax;
  int PorteMonnaie = 0;  // the stored wallet; 0: distributed by the computation
  bool Quotient = false; // a family-quotient aid: shown, never saved
  // The designation cell: with " (max : … €)" for a capped aid.
  QString DesignationAffichee() const;
};

class TAidesIndividu {
public:
  // `calcul`: the balances engine (the shared one in the program); may be
  // null, the amounts and totals then come from the rows alone.
  explicit TAidesIndividu(TCalculSoldes* calcul);

  // ------------------------------------------------------------ loading
  // The individual's aids of the current year, in quarter then date order;
  // the balances computed and the capped aids' amounts spread (kept as
  // pending changes of their rows for the next validation).
  void Charger(int individu);
  const QList<TLigneAide>& Lignes() const { return lignes_; }
  const TCatalogueAides& Catalogue() const { return catalogue_; }
  int Individu() const { return individu_; }
  int TrimestreCourant() const { return trimestre_; }
  int AnneeCourante() const { return annee_; }
  bool Modifie() const { return modifie_; }

  struct TTotaux {
    Money Deduites;  // "Total des aides déduites sur le trimestre courant"
    Money Forfait;   // "Ventilation forfait"
    Money Ticket;    // "Ventilation ticket"
    Money Total;     // "Total des aides sur le trimestre courant"
  };
  TTotaux Totaux() const { return totaux_; }

  // ------------------------------------------------------------ what the editors allow
  struct TEditeurs {
    bool Montant = true, Trimestre = true, Designation = true, ForfaitTicket = false, Panneau = true;
  };
  // The editors of a row as showing it enables them (an empty row or the
  // row past the last: all enabled but forfait/ticket).
  TEditeurs Editeurs(int ligne) const;
  // Forfait/ticket may be chosen: quarter set and past, row new or with a value.
  bool ForfaitTicketActif(int ligne) const;

  // ------------------------------------------------------------ edits (each marks the window modified)
  // False when refused (a saved row keeps its aid; a family-quotient aid is
  // granted by its computation only).
  bool ChoisirDesignation(int ligne, int aide);
  void SaisirDate(int ligne, DateTime date);
  void SaisirMontant(int ligne, std::optional<Money> montant);
  // The refusals are shown; false leaves the row unchanged.
  bool ChoisirTrimestre(int ligne, int trimestre);
  bool ChoisirForfaitTicket(int ligne, const QString& choix);
  // A row without id (or not stored) may; a family-quotient aid, or an aid
  // without wallet of a past quarter, may not (said when `messages`).
  bool PeutModifierLigne(int ligne, bool messages) const;
  // The Delete key: false when the row may not be changed.
  bool Supprimer(int ligne);

  // ------------------------------------------------------------ saving
  // The check of every row (questions and refusals shown).
  bool ControlerSaisie();
  // Nothing unless modified; the check, then the rows that differ from what
  // was loaded (new, edited, or given their share of the capped aids), the
  // deletions and the wallets in one transaction; reloads. A row that may
  // not be changed (family quotient, past quarter without wallet) is never
  // written. False when the check failed or the write was refused (then
  // nothing is written and the message shown).
  bool Valider();

private:
  // What saving a row writes besides its wallet (which follows from the
  // quarter and forfait/ticket).
  struct TEcriture {
    int Aide = 0, Trimestre = 0;
    std::optional<Money> Montant;  // nullopt: no amount stored (the current quarter's meal-ticket aid)
    DateTime Date;
    QString ForfaitTicket;
    bool operator==(const TEcriture&) const = default;
  };
  TEcriture ecriture(const TLigneAide& l) const;
  TLigneAide& ligneOuNouvelle(int ligne);
  bool passe(int trimestre) const { return trimestre != 0 && trimestre < trimestre_; }
  bool enBase(int id) const;
  void ecrire();

  TCalculSoldes* calcul_;
  TCatalogueAides catalogue_;
  QList<TLigneAide> lignes_;
  QList<int> supprimees_;
  QHash<int, TEcriture> chargees_;  // by AIDE_INDIV.ID, as stored when loaded
  int individu_ = 0, trimestre_ = 0, annee_ = 0;
  bool modifie_ = false;
  TTotaux totaux_;
};
