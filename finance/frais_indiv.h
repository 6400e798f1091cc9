#pragma once
// The products that reach one individual (his division's, his regime's and
// his own) with what his products wallet holds for each: the rows of the
// file's products page, their totals and their save.
#include "finance/frais_grille.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>

class TZylClientDataSet;

enum class OrigineLienFrais { Division, Regime, Individu };

struct TLigneFraisIndiv {
  bool Actif = true;
  std::optional<DateTime> Date;
  QString Designation;
  Money Montant;  // MONTANT_REEL of the link; the typed amount on own rows
  bool MontantRenseigne = false;
  Money Paye, Aides;
  OrigineLienFrais Origine = OrigineLienFrais::Individu;
  int FLID = 0;   // FRAIS_LIEN.ID
  int PMFID = 0;  // PM_FRAIS_DETAIL.ID
  bool Vide() const { return Designation.isEmpty(); }
  Money Solde() const { return Paye - Montant + Aides; }
  QString OrigineTexte() const;
};

class TFraisIndiv {
public:
  // Rows shown even for an individual with few products; more links make
  // more rows, an empty one always left below them for a new product.
  static constexpr int LignesMinimum = 29;

  explicit TFraisIndiv(const TCatalogueFrais& catalogue) : catalogue_(catalogue) { Vider(); }

  // Reads the individual's regime and division, then ChargerIndividu.
  void Charger(int individu);
  void ChargerIndividu(int individu, int regime, int division);
  void SetRegime(int regime);
  void SetDivision(int division);
  void Vider();

  int Individu() const { return individu_; }
  // A new individual's id, once his row is written.
  void SetIndividu(int individu) { individu_ = individu; }
  int PorteMonnaie() const { return porteMonnaie_; }
  int NbLignes() const { return int(lignes_.size()); }
  const TLigneFraisIndiv& Ligne(int i) const { return lignes_.at(i); }
  // The first of the individual's own rows: those above are inherited.
  int PremiereLignePropre() const { return premiereLignePropre_; }
  bool Propre(int ligne) const { return ligne >= premiereLignePropre_; }

  Money NonAffecte() const { return nonAffecte_; }
  Money AidesNonAffectees() const { return aidesNonAffectees_; }
  // Over the active rows.
  Money TotalMontant() const, TotalPaye() const, TotalAides() const, TotalSolde() const;

  const QList<int>& AidesASupprimer() const { return aidesASupprimer_; }

  // Own rows only; false when the row is inherited.
  bool ChoisirProduit(int ligne, int frais, DateTime aujourdhui);
  // A negative amount is refused (the row keeps 0); false then.
  bool SetMontant(int ligne, std::optional<Money> montant);
  void SetDate(int ligne, std::optional<DateTime> date);
  // Any row with a product, inherited ones included; false on an empty row.
  bool SetActif(int ligne, bool actif);
  bool MontantModifiable(int ligne) const;
  // Whether deleting that row must ask what becomes of its aids.
  bool AidesAffectees(int ligne) const;
  // Own rows only. `supprimerAides`: the aids of its line go with it.
  bool Supprimer(int ligne, bool supprimerAides);

  // In the caller's transaction. Raises TSaisieException "Produit annexe X :
  // montant non renseigné" before writing anything, and any refusal as an
  // error, so that the caller rolls its whole validation back.
  void Enregistrer();

private:
  void remplir(TZylClientDataSet& liens, TZylClientDataSet& lignesPM, bool colonneAides);
  void agrandir();
  void ouvrir();
  const TCatalogueFrais& catalogue_;
  QList<TLigneFraisIndiv> lignes_;
  int individu_ = 0, regime_ = 0, division_ = 0, porteMonnaie_ = 0;
  int premiereLignePropre_ = 0;
  Money nonAffecte_, aidesNonAffectees_;
  QList<int> aidesASupprimer_;
  QList<int> liensSupprimes_;  // own links the user removed since loading
};

// The products wallet's direct-debit flag, in the caller's transaction;
// raises "Impossible de mettre à jour la propriété "prélèvement" du porte
// monnaie "produit"" when refused.
void EnregistrerPrelevementFrais(int porteMonnaie, bool prelevement);
