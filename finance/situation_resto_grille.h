#pragma once
// The cells of a restaurant situation grid: one column per quarter, one row
// per figure of the wallet, as the individual's file shows a year of flat
// rate, ticket or all-services wallets. The frame draws what this holds.
//
//   TSituationRestoGrille g;
//   g.InitGrille();
//   g.Afficher(module.ListPMClotureCDS, false);        // the closed quarters
//   g.Afficher(module.PorteMonnaieTicketCDS, true);    // the open one over them
//   g.Cellule(2, 3);                                   // "- 11,00": quarter 2's consumption
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>

class DataSet;

class TSituationRestoGrille {
public:
  static constexpr int Colonnes = 4;
  static constexpr int Lignes = 9;
  // Row numbers of the figures.
  enum Ligne { Anterieur = 1, Montant, Consomme, RemiseOrdre, Paye, Bourses, Aides, Solde };

  TSituationRestoGrille();

  // "" outside the grid.
  QString Cellule(int col, int row) const;
  static const QStringList& TitresColonnes();
  static const QStringList& TitresLignes();

  // Empties the cells and writes the row titles.
  void InitGrille();
  // Empties rows 1 to 8 of the quarter columns; the titles stay.
  void ClearGrid();
  // The quarters of `d`, PORTE_MONNAIE rows of one sub-service. `courant`:
  // the rows hold the computed values of the open quarter and are written
  // over what is shown; otherwise the grid is emptied first and a closed
  // quarter's balance is its closing one.
  void Afficher(DataSet& d, bool courant);
  // The all-services wallets of a year; the row of quarter `trimestre` of
  // `annee` is the open one.
  void AfficherUnService(DataSet& d, int trimestre, int annee);
  // Single-service finance pays and balances on one wallet: rows Payé and
  // Solde go, titles included.
  void MasquerPayeSolde();

private:
  void ecrire(int col, int row, const QString& texte);
  std::array<std::array<QString, Colonnes>, Lignes> cellules_;
};
