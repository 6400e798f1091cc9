#pragma once
// TRemiseOrdreShow: one remittance order (FINANCES, TYPE_ENREG 2) shown
// read-only, deleted on request. The movement history deletes remittance
// orders through it.
//
//   if (TRemiseOrdreShow::Afficher(id)) frame->Load(individu, C_TousServices);
#include "foundation/ui/form_modale.h"
#include <memory>

class QLineEdit;
class QPushButton;
class TZylClientDataSet;

class TRemiseOrdreShow : public TFormModale {
  Q_OBJECT
public:
  explicit TRemiseOrdreShow(int id, QWidget* parent = nullptr);
  ~TRemiseOrdreShow() override;

  // Shows the order modally; true only when its deletion reached the
  // database (a refused deletion, shown by the dataset, is no deletion).
  static bool Afficher(int id);

  // "Supprimer": asks, then deletes the row and applies it; the form
  // closes with OK after a yes, with Cancel after a no.
  void SupprimerClick();
  bool Supprime() const { return supprime_; }

  QLineEdit *EditID, *EditNomPrenom, *EditBadge, *EditDate, *EditTrimestre, *EditNbJours, *EditMontant, *EditMotif;
  QPushButton *Supprimer, *Fermer;

private:
  void afficher();
  std::unique_ptr<TZylClientDataSet> dataSet_;
  bool supprime_ = false;
};
