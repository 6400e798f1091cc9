#pragma once
// Collective aids: one aid of the catalogue given to every individual of a
// selection (or to its scholarship holders only) in one run. Kind 1 writes
// AIDE_INDIV rows of a quarter of the current year; kind 2 writes
// AIDE_INDIV_PRODUIT rows on the products wallets, given to a product
// (a new one, or the first unsettled one of that fee) or left unassigned.
//
//   TAidesCollectives a(1);
//   a.Aide = Ecole::Aides::Montant; a.Montant = Money::fromInt(20); a.Trimestre = 2;
//   a.Executer(selection);          // checks, questions, rows, result
//
// The run is one transaction: the wallets, products and aid rows are all
// written or none is.
#include "finance/attribution_collective.h"

class SelectionIndividus;

class TAidesCollectives : public TAttributionCollective {
public:
  explicit TAidesCollectives(int typeAide);
  int TypeAide() const { return type_; }

  // "select * from AIDES": the combo's aids.
  static QList<TElementCatalogue> Aides();
  // Kind 1: the current quarter and the later ones.
  QList<int> Trimestres() const;
  int TrimestreCourant() const { return trimestre_; }
  int AnneeCourante() const { return annee_; }
  // PARAM_BOURSES.USE_AIDE_TICKET_REPAS = 1 (off on any error).
  bool TicketRepasActif() const { return ticket_; }

  int Aide = 0;           // AIDES.ID; 0: none chosen
  int Trimestre = 0;      // kind 1
  int Produit = 0;        // kind 2: FRAIS.ID; 0: "<non ventilé>"
  QString ProduitTexte;   // kind 2: the product's text in its combo
  bool NouveauProduit = true;  // kind 2: item 0 of "Affectation de l'aide"
  bool BoursiersSeulement = false;

  // What choosing the aid does to the amount: editable only without
  // percentage; 0 for a percentage aid, and for a meal-ticket aid (then
  // not editable) when the switch is on.
  struct TEtatMontant {
    bool Modifiable = true;
    bool MisAZero = false;
  };
  TEtatMontant ChoisirAide(int aide);

  // "Executer": false when a check or an answer stops it, or when the rows
  // were refused (nothing written, the message shown).
  bool Executer(SelectionIndividus& selection);
  // "Revoir résultat".
  void AfficherResultat();

private:
  struct TIndividu {
    int Id = 0;
    QString Nom, Prenom;
  };
  QString designation() const;
  QString texteMontant() const;
  bool dejaAttribuee(TZylClientDataSet& ds, int individu) const;

  int type_;
  int trimestre_ = 0, annee_ = 0;
  bool ticket_ = false;
};
