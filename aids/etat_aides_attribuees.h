#pragma once
// What "Aides attribuées" prints, worked out without any window: the aids
// granted (quarter aids, kind 1, or aids on products, kind 2) within the
// lists' conditions, each row's amount (for the current quarter's aids the
// balances computation gives, the amount it computes), the summary per aid
// rebuilt from those amounts, the summary per product (kind 2), the totals
// per family-quotient tranche, and the report's variables.
//
//   TEtatAidesAttribuees etat(1);
//   etat.LireSwitches();
//   etat.RafraichirQuotientFamilial(etat.Where(selection, false, true));
//   etat.Calculer(selection, "3,4,2,8");
//   rapport.bindDataset("main", &etat.Detail);
#include "platform/data/client_dataset.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <functional>
#include <memory>
#include <utility>

class TCalculSoldes;

// The lists' conditions, each an SQL condition or empty (all).
struct TSelectionAidesAttribuees {
  QString Etablissements, Divisions, Regimes, Aides;
  QString TrimestresOuProduits;  // AIDE_INDIV.trimestre, or FRAIS.id in kind 2
  QString Tranches;              // INDIVIDU.QUOTIENT_FAMILIAL (family quotient only)
  QString Periode;               // DATE_ATTRIBUTION
};

struct TSwitchesAidesAttribuees {
  bool Pourcent = false;          // PARAM_BOURSES.USE_AIDES_POURCENT
  bool TicketRepas = false;       // PARAM_BOURSES.USE_AIDE_TICKET_REPAS
  bool Plafonnees = false;        // some granted aid has a cap
  bool QfParPassage = false;      // family-quotient aids by passage
  bool QuotientFamilial = false;  // PARAMETRES_GENERAUX.USE_QUOTIENT_FAMILIAL
  // A switch by which the current quarter's amounts come from the computation.
  bool Recalcul() const { return Plafonnees || Pourcent || TicketRepas || QfParPassage; }
};

class TEtatAidesAttribuees {
public:
  // 1: quarter aids (AIDE_INDIV); 2: aids on products (AIDE_INDIV_PRODUIT).
  explicit TEtatAidesAttribuees(int typeAide = 1);
  ~TEtatAidesAttribuees();

  int TypeAide() const { return typeAide_; }
  // Set before the switches are read (the window's creator sets it).
  void SetTypeAide(int typeAide) { typeAide_ = typeAide == 2 ? 2 : 1; }
  // Reads the switches (kind 2: all off but the family quotient's use);
  // a read that fails leaves its switch off.
  void LireSwitches();
  TSwitchesAidesAttribuees Switches;

  static QString Modele(int typeAide);
  // The sorts offered (caption, ORDER BY of the detail).
  static QList<std::pair<QString, QString>> Tris(int typeAide, bool quotientFamilial);

  // " where  1 = 1 " and the conditions: `sommaire` leaves out the products
  // in kind 2, `restreint` the aids, quarters (or products) and period.
  QString Where(const TSelectionAidesAttribuees& s, bool sommaire, bool restreint = false) const;

  QString RequeteIndividusQuotient(const QString& where) const;
  QString RequeteSommaire(const QString& where) const;
  QString RequeteDetail(const QString& where, const QString& ordre) const;
  QString RequeteTranches(const QString& where) const;
  QString RequeteProduits(const QString& where) const;

  // Kind 1 with the family quotient in use: the family-quotient aids of the
  // selected individuals (tranches but 0, 9, 10; a regime whose tariff uses
  // the family quotient) computed and written again. `progres(n, total)`
  // follows each individual. Returns how many were computed.
  int RafraichirQuotientFamilial(const QString& whereRestreint, const std::function<void(int, int)>& progres = {});

  // Builds the datasets: Detail (one row per granted aid, with montant,
  // ProduitDes, NREPAS), Sommaire (per aid), Produits (kind 2), Tranches
  // (kind 1, family quotient). The computations write nothing.
  void Calculer(const TSelectionAidesAttribuees& s, const QString& ordre, bool triTranche = false);

  // "QF", "Tri", "ticket_repas", "Selections".
  QVariantMap Variables(const QString& tri, const QString& selections) const;

  ClientDataSet Detail, Sommaire, Produits, Tranches;
  TCalculSoldes& Calcul();

private:
  void calculerLigne(int trimestreCourant);
  int typeAide_;
  std::unique_ptr<TCalculSoldes> calcul_;
};
