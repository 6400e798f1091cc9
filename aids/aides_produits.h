#pragma once
// The aids given to one individual's products (table AIDE_INDIV_PRODUIT),
// as the window "Aides attribuées" of the products pages edits them: typed
// rows, the product choices, the rules of each edit, the check and the save.
//
//   TAidesProduitsIndividu aides;
//   aides.ChargerIndividu(individu);      // reads only: nothing is written
//   const int n = aides.Lignes().size();  // the empty row after the last
//   aides.ChoisirDesignation(n, Ecole::Aides::Montant);
//   aides.SaisirMontant(n, "12,50");
//   aides.ChoisirProduit(n, aides.IndexChoixLien(lien));
//   aides.Enregistrer();                  // one transaction, then reloads
//
// Every row keeps the id of its aid and, once saved, its wallet and its
// product line: a save writes only the rows edited since the loading, and
// of a saved row only its amount and its date, so that the aids of past
// years stay on their own year's wallet.
#include "aids/aides_catalogue.h"
#include "finance/frais_grille.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

struct TLigneAideProduit {
  int Id = 0;                    // AIDE_INDIV_PRODUIT.ID; 0 for a row not saved yet
  int Aide = 0;                  // AIDES.ID
  QString Designation;
  DateTime Date;                 // null: empty
  std::optional<Money> Montant;  // empty cell: nullopt
  QString Produit;               // the fee's designation, "<Non ventilé>", or empty (not chosen)
  std::optional<Money> Solde;    // balance of the product chosen
  int FraisLien = 0;             // FLID: the FRAIS_LIEN of the product line chosen
  int Frais = 0;                 // FRAISID: a catalogue fee, to create a product of the individual
  bool Modifiee = false;         // edited since loading: written by the next save
  bool Vide() const { return Designation.isEmpty() && Produit.isEmpty() && !Montant && Date.isNull(); }
};

// One entry of the product choices.
struct TChoixProduit {
  enum Genre { NonVentile, Entete, LigneProduit, FraisCatalogue };
  Genre Type = Entete;
  QString Texte;
  int FraisLien = 0;  // LigneProduit
  int Frais = 0;      // FraisCatalogue
  Money Solde;        // LigneProduit: paid + aids - due; Frais: - fee amount
  Money Montant;      // FraisCatalogue: the fee's amount
};

class TAidesProduitsIndividu {
public:
  static QString NonVentile();  // "<Non ventilé>"

  // ------------------------------------------------------------ loading
  // Every product aid of the individual (all years), in id order, and the
  // product choices rebuilt. Writes nothing.
  void ChargerIndividu(int individu);
  int Individu() const { return individu_; }
  const QList<TLigneAideProduit>& Lignes() const { return lignes_; }
  const TCatalogueAides& Catalogue() const { return catalogue_; }
  // The aid catalogue read again (a designation added meanwhile).
  void RechargerCatalogue() { catalogue_.Charger(); }
  bool Modifie() const { return modifie_; }
  void SetModifie(bool modifie) { modifie_ = modifie; }

  // The product choices: "<Non ventilé>", the individual's unsettled lines
  // (their header when he has any product line), his settled ones (their
  // header with FRAISINACTIFS_USE = 1 when one of his assigned lines,
  // inactive ones included, is settled), the fee catalogue, each part after
  // its header. Only active lines are offered.
  const QList<TChoixProduit>& ChoixProduits() const { return choix_; }
  // How many entries belong to the individual's own lines (headers and
  // "<Non ventilé>" included): the fees come after.
  int NombreChoixIndividu() const { return nombreChoixIndividu_; }
  // The entry of a product line (FRAIS_LIEN) or of a fee; -1 when none.
  int IndexChoixLien(int fraisLien) const;
  int IndexChoixFrais(int frais) const;
  // The entry a row shows (its product), -1 when none.
  int IndexChoixLigne(int ligne) const;

  // The amount may be typed: the aid is not a percentage one.
  bool MontantModifiable(int ligne) const;

  // ------------------------------------------------------------ edits (each marks the window modified)
  // Rows are the grid's: a row past the last one written is empty, and an
  // edit there fills the empty rows above it.
  // A saved row keeps its designation and its product: asks whether to add
  // a new aid instead. Returns the row the change goes to (the row itself
  // when it is not saved, on Yes the first row whose date is empty, a row
  // after the last when none), -1 on No.
  int NouvelleLigneSiEnregistree(int ligne);
  int PremiereLigneSansDate() const;
  // Returns the row changed, -1 when refused.
  int ChoisirDesignation(int ligne, int aide);
  void SaisirDate(int ligne, DateTime date);
  // The typed text, to the cent by the installation's rule; blank: empty.
  void SaisirMontant(int ligne, const QString& texte);
  // The product entry `choix` for the row (the reassignment of an
  // unassigned saved aid, the question of a saved row, the amount due).
  // Returns the row changed, -1 when refused. Raises the reassignment's
  // error when the stored row is gone.
  int ChoisirProduit(int ligne, int choix);
  // The Delete key: the row's cells are emptied, the rows below stay where
  // they are; a saved one is deleted by the next save.
  void Supprimer(int ligne);

  // ------------------------------------------------------------ saving
  // Questions and refusals shown; false when a row is refused.
  bool ControlerSaisie();
  // The check, then the deletions, the new products, the edited rows and
  // their wallet in one transaction (a saved row another workstation deleted
  // meanwhile is written again under a new id); reloads. False when the check failed
  // or the write was refused: nothing is written, the rows stay as typed
  // and the message is shown.
  bool Enregistrer();

private:
  TLigneAideProduit& ligneOuNouvelle(int ligne);
  bool estPourcent(int aide) const;
  bool enBase(int id) const;
  void chargerChoix();
  void ecrire(QList<TLigneAideProduit>& lignes);

  TCatalogueAides catalogue_;
  TCatalogueFrais frais_;
  QList<TLigneAideProduit> lignes_;
  QList<TChoixProduit> choix_;
  QList<int> supprimees_;
  int individu_ = 0;
  int nombreChoixIndividu_ = 0;
  bool modifie_ = false;
};
