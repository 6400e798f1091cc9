#pragma once
// "QF mois" of the individual's file: his months of the monthly family
// quotient (QFM_MONTANT_DU) with the receipt each one made; a click on the
// receipt's amount, or a double click, opens the receipts window on it.
#include "foundation/data/zyl_client_dataset.h"
#include <QtWidgets/QFrame>

class DataSetModel;
class QTableView;

class TQFMoisIndividuFrame : public QFrame {
  Q_OBJECT
public:
  explicit TQFMoisIndividuFrame(QWidget* parent = nullptr);

  QTableView* gridQFMoisIndiv;
  TZylClientDataSet QFMoisIndivCDS;

  void Ouvrir(int individu);
  int Individu() const { return individu_; }
  // The receipt of the row (0: none).
  int Recu(int ligne);
  void gridQFMoisIndivCellClick(int ligne, int colonne);
  void gridQFMoisIndivDblClick(int ligne);

private:
  void ouvrirRecu(int ligne);
  DataSetModel* modele_;
  int individu_ = 0;
};
