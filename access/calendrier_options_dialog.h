#pragma once
// "Options du calendrier des accès": the change of calendar year (with the
// copy of every calendar onto the new year) and the deletion of every
// calendar.
#include "foundation/ui/form_modale.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class TDataModCalendrierAcces;

class TFormCalendrierAccesOptions : public TFormModale {
  Q_OBJECT
public:
  TFormCalendrierAccesOptions(TDataModCalendrierAcces& module, QWidget* parent = nullptr);

  QLabel* LabelCurrentYear;
  QLineEdit* EditNewYear;
  QCheckBox* CheckBoxCopier;
  QPushButton* BtnChangerAnnee;
  QWidget* PanelProgression;
  QProgressBar* ProgressBar;
  QPushButton* BtnStop;
  QPushButton* BtnSupprimerTout;
  QPushButton* BtnFermer;

  void ChangerAnnee();
  void SupprimerTout();
  bool Arret() const { return arret_; }

private:
  TDataModCalendrierAcces& module_;
  bool arret_ = false;
};
