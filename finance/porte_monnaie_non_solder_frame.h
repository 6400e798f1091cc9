#pragma once
// TPorteMonnaieNonSolderFrame: the unpaid-quarters panel of the receipt's
// ventilation, over PorteMonnaieNonSolderModel. Closed it is a title line;
// opened it lists the quarters in debt with what the receipt gives each,
// and "Affecter" hands the spreading to the ventilation (OnVentiler).
//
//   panel->OnVentiler = [this] { for (const auto& l : panel->Modele().Lignes()) ... };
//   if (panel->Charger(individu, true) == 1) panel->show();
#include "finance/porte_monnaie_non_solder_model.h"
#include <QtWidgets/QFrame>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

class TPorteMonnaieNonSolderFrame : public QFrame {
  Q_OBJECT

public:
  explicit TPorteMonnaieNonSolderFrame(QWidget* parent = nullptr, TCalculSoldes* calcul = nullptr);

  QFrame* Panel1;
  QLabel* Titre;
  QToolButton *ImageOpen, *ImageClose;
  QPushButton* ButtonVentiler;
  QTableWidget* Grille;

  // After "Affecter" has spread the amount.
  std::function<void()> OnVentiler;
  // A click on ImageOpen; unset, the panel opens without an amount (the
  // ventilation frame opens it with the receipt's).
  std::function<void()> OnOuvrir;
  // Asks the receipt's amount, from the amount due; raises on cancel.
  std::function<Money(Money)> DemanderMontant;

  int Charger(int individu, bool avecCourant);
  void Deplier(bool ouvrir, Money montant = Money());
  void SetMontant(Money montant);
  void Ventiler(Money montant);
  void MajDesignations();
  Money GetMontantDu() { return model_.GetMontantDu(); }
  bool EstDeplie() const { return height() > 80; }
  // The "Affecter" button's work.
  void Affecter();

  PorteMonnaieNonSolderModel& Modele() { return model_; }
  Money MontantEncaissement() const { return model_.MontantEncaissement; }
  bool Solde() const { return model_.Solde; }

private:
  void montrer();
  PorteMonnaieNonSolderModel model_;
};
