#pragma once
// TSituationResto: one restaurant situation grid of the individual's file
// (flat rate, ticket or all services), four columns by nine rows, drawn
// from the cells of TSituationRestoGrille.
#include "finance/situation_resto_grille.h"
#include <QtWidgets/QFrame>

class DataSet;
class TGridZyl;

class TSituationResto : public QFrame {
  Q_OBJECT

public:
  explicit TSituationResto(QWidget* parent = nullptr);

  TGridZyl* GridSituation;

  void InitGrille();
  void ClearGrid();
  void Afficher(DataSet& d, bool courant);
  void AfficherUnService(DataSet& d, int trimestre, int annee);
  void MasquerPayeSolde();

  const TSituationRestoGrille& Grille() const { return grille_; }

private:
  void montrer();
  TSituationRestoGrille grille_;
};
