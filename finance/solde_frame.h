#pragma once
// TSoldeFrame: the balances strip of the receipt and transfer forms, one
// panel per service, or the one all-services balance in single-service
// finance.
//   SoldeFrame1->Afficher(individu);
#include "finance/solde_affichage.h"
#include <QtWidgets/QFrame>
#include <memory>

class QLabel;
class TCalculSoldes;

class TSoldeFrame : public QFrame {
  Q_OBJECT

public:
  // `calcul`: the engine to compute with (not owned); nullptr: the shared one.
  explicit TSoldeFrame(QWidget* parent = nullptr, TCalculSoldes* calcul = nullptr);
  ~TSoldeFrame() override;

  QFrame *Forfait, *Ticket, *Cafet, *Boissons, *Photocop, *Frais, *PanelOneService;
  QLabel* LabelOneService;
  // The amount a panel shows.
  QString Montant(const QFrame* panel) const;

  void Afficher(int individu);
  const TSoldeAffichage& Affichage() const { return affichage_; }

private:
  QFrame* panneau(const char* nom, const char* libelle);
  TCalculSoldes& calcul();
  TCalculSoldes* calcul_;
  std::unique_ptr<TCalculSoldes> propre_;
  TSoldeAffichage affichage_;
};
