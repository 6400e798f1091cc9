#pragma once
// "Badges disponibles": the free badge numbers of a range, one of which goes
// back to the individual's file (rules: TBadgesLibres).
#include "foundation/ui/form_modale.h"
#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class TBadgesLibres;

class TFormBadgesDisponibles : public TFormModale {
  Q_OBJECT
public:
  explicit TFormBadgesDisponibles(QWidget* parent = nullptr);
  ~TFormBadgesDisponibles() override;

  // The number chosen ("Valider" or a double click on a line); 0 on
  // "Annuler", and on "Valider" with no line chosen.
  static int ChoisirBadgeDisponible();

  // The range from the next badge number to ten past it.
  void Initialiser();
  void Calculer();
  int BadgeChoisi() const;

  QLabel* LabelPlusGrand = nullptr;
  QSpinBox* EditDe = nullptr;
  QSpinBox* EditA = nullptr;
  QLabel* PanelChargement = nullptr;
  QListWidget* ListeBadges = nullptr;
  QPushButton* ButtonValider = nullptr;
  QPushButton* ButtonAnnuler = nullptr;

private:
  std::unique_ptr<TBadgesLibres> regles_;
  bool initialisation_ = false;
};
