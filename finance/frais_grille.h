#pragma once
// The products attached to one division or one regime, as the division and
// regime editors show them in their products grid: the rows, the product
// catalogue behind the designations, and the save into FRAIS_LIEN.
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <optional>

class DataSet;
class TZylClientDataSet;

// One catalogue product (FRAIS); its designation is the key between the
// grids and the catalogue.
struct TProduitCatalogue {
  int Id = 0;
  QString Designation;
  Money Montant;  // 0: the amount is typed for each attachment
};

class TCatalogueFrais {
public:
  void Charger(DataSet& frais);
  // Charger with every FRAIS row by designation, on the program's connection.
  void Lire();
  void Ajouter(const TProduitCatalogue& produit) { produits_ << produit; }
  const TProduitCatalogue* ParId(int id) const;
  const TProduitCatalogue* ParDesignation(const QString& designation) const;
  const QList<TProduitCatalogue>& Produits() const { return produits_; }

private:
  QList<TProduitCatalogue> produits_;
};

struct TLigneFraisLien {
  std::optional<DateTime> Date;
  QString Designation;
  std::optional<Money> Montant;  // empty cell apart from a typed 0
  int Id = 0;                    // FRAIS_LIEN.ID; 0 until saved
  bool Vide() const { return !Date && Designation.isEmpty() && !Montant; }
};

class TFraisGrille {
public:
  // Rows shown even for a division or regime without products; more links
  // make more rows, so that every link is seen and written back.
  static constexpr int LignesMinimum = 9;

  explicit TFraisGrille(const TCatalogueFrais& catalogue) : catalogue_(catalogue) { Vider(); }

  // Fills one row per FRAIS_LIEN record; forgets the removed ids.
  void Charger(DataSet& liens);
  void Vider();

  int NbLignes() const { return int(lignes_.size()); }
  const TLigneFraisLien& Ligne(int i) const { return lignes_.at(i); }
  const QStringList& FraisSupprimes() const { return fraisSupprimes_; }

  // Whether the amount of that row may be typed: only for a product whose
  // catalogue amount is 0 (or that the catalogue no longer knows).
  bool MontantModifiable(int ligne) const;
  // Another product on the row: a saved row is removed and re-created.
  void ChoisirProduit(int ligne, int frais, DateTime aujourdhui);
  void SetDate(int ligne, std::optional<DateTime> date);
  // A negative amount is refused ("Le montant doit être positif !") and the
  // row's amount becomes 0; returns false then.
  bool SetMontant(int ligne, std::optional<Money> montant);
  // Empties the row; a saved row's link is deleted at the next save.
  void Supprimer(int ligne);

  // Raises on the first incomplete row (TSaisieException on "DateDE" or
  // "FraisGrid": no date, a product whose amount is empty or 0); that row
  // is then LigneEnErreur().
  void Verifier();
  int LigneEnErreur() const { return ligneEnErreur_; }

  // Writes the rows into FRAIS_LIEN for that division (2) or regime (3), in
  // the caller's transaction: the removed links deleted, each shown row
  // updated or inserted with an id of its own from `nouvelId`. Raises when
  // anything is refused, so that the caller rolls back its whole save.
  void Enregistrer(TZylClientDataSet& liens, int regroupement, int valeur, const std::function<int()>& nouvelId);

private:
  void agrandir(int ligne);
  const TCatalogueFrais& catalogue_;
  QList<TLigneFraisLien> lignes_;
  QStringList fraisSupprimes_;
  int ligneEnErreur_ = -1;
};

// Deletes every product of a division or regime being deleted.
void SupprimerFraisLien(TZylClientDataSet& scratch, int regroupement, int valeur);
