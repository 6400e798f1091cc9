#pragma once
// "Enregistrer un \"badge accés\"": gives an individual his temporary access
// number and binds it to the card held to the reader (rules:
// TBadgeTempoAcces).
#include "foundation/ui/form_modale.h"
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TBadgeTempoAcces;

class TFormBadgeTempo : public TFormModale {
  Q_OBJECT
public:
  explicit TFormBadgeTempo(QWidget* parent = nullptr);
  ~TFormBadgeTempo() override;

  // Shows the dialog for the individual; the temporary number as loaded or
  // last saved (0 when none).
  static int EnregistrerBadgeTempo(int individu);

  void Charger(int individu);
  void EnregistrerClick();
  TBadgeTempoAcces& Regles() const { return *regles_; }

  QSpinBox* editBadgeTempo = nullptr;
  QLineEdit* EditBadgeNum = nullptr;
  QLabel* labelIndividu = nullptr;
  QPushButton* ButtonEnregistrer = nullptr;
  QPushButton* ButtonFermer = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::unique_ptr<TBadgeTempoAcces> regles_;
};
