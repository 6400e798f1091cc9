#pragma once
// TFrameSelectIndiv: one individual the report is restricted to, chosen
// with the shared individual search ("Choisir"), cleared by "Aucun". Report
// forms use GetIdIndividu as their GetIndividuSelectionne: not 0, it
// replaces the lists' conditions.
#include "individuals/recherche/recherche_individu.h"
#include <QtWidgets/QFrame>
#include <functional>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The group "Choisir un seul individu" of the individual pickers, filling
// `frame`: the badge and the name (read only) beside "Choisir" and "Aucun".
// Returns the group's grid: the badge's row 0, the name's row 1, their texts
// in column 1.
QGridLayout* CreerChoixIndividu(QFrame* frame, QGroupBox*& groupe, QLineEdit*& badge, QLineEdit*& nom,
                                QPushButton*& choisir, QPushButton*& aucun);

class TFrameSelectIndiv : public QFrame {
  Q_OBJECT
public:
  explicit TFrameSelectIndiv(QWidget* parent = nullptr);
  ~TFrameSelectIndiv() override;

  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* EditBadge = nullptr;
  QLineEdit* EditNom = nullptr;
  QPushButton* BtnSearchIndividu = nullptr;
  QPushButton* ButtonAucun = nullptr;

  int GetIdIndividu() const { return info_.id; }
  const TIndivInfo& IndivInfo() const { return info_; }
  // The search run by "Choisir" (the shared individual search; tests answer
  // in its place).
  std::function<void(TIndivInfo&)> Rechercher;

  void BtnSearchIndividuClick();
  void ButtonAucunClick();

private:
  void afficher();
  TIndivInfo info_;
};
