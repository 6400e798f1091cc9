#pragma once
// The single wallet of a school that keeps one account for all services
// (FINANCE_ONE_SERVICE = 1), as the individual's file shows it.
//
//   frame->Afficher(soldes.GetPorteMonnaieOneService());   // nullptr: no wallet
#include <QtWidgets/QFrame>

class QLabel;
class TPorteMonnaieOneServiceFinance;

class TFrameOneServiceFinance : public QFrame {
  Q_OBJECT
public:
  explicit TFrameOneServiceFinance(QWidget* parent = nullptr);

  void Afficher(const TPorteMonnaieOneServiceFinance* wallet);

  QLabel* EditSolde = nullptr;
  QLabel* EditSA = nullptr;
  QLabel* EditPayer = nullptr;
  QLabel* EditBourses = nullptr;
  QLabel* EditAides = nullptr;
  QLabel* EditConso = nullptr;
  QLabel* EditMontant = nullptr;
  QLabel* LabelMontant = nullptr;
  QLabel* EditRO = nullptr;
  QLabel* LabelRO = nullptr;
  QLabel* LabelPostpaiementForfait = nullptr;
};
