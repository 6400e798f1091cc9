#pragma once
// The kiosk functions forbidden to a regime or an establishment
// (TBorneInterdit): TFrameBorneInterdit, and the window
// "Interdiction d'accès aux bornes" that holds it.
#include "foundation/ui/form_modale.h"
#include "terminals/devices/bornes.h"
#include <QtWidgets/QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TZyldbGrid;

class TFrameBorneInterdit : public QFrame {
  Q_OBJECT
public:
  explicit TFrameBorneInterdit(QWidget* parent = nullptr);
  ~TFrameBorneInterdit() override;

  // The kiosk this program is (none: the management client is no kiosk).
  int BorneCourante = 0;
  int Borne() const;
  void AjouterRegime();
  void AjouterEtablissement();
  void Supprimer();

  TBorneInterdit& Interdits() { return interdits_; }

  QLabel* LabelBorne;
  TZyldbGrid* Grille;
  QComboBox* ComboFonction;
  QComboBox* ComboRegime;
  QComboBox* ComboEtablissement;
  QLineEdit* EditBorne;
  QCheckBox* CheckCetteBorne;
  QPushButton* BtnAjouterRegime;
  QPushButton* BtnAjouterEtablissement;
  QPushButton* BtnSupprimer;
  QPushButton* BtnAfficher;

private:
  int choisi(QComboBox* combo) const;
  TBorneInterdit interdits_;
};

class TFormBorneInterdit : public TFormModale {
  Q_OBJECT
public:
  explicit TFormBorneInterdit(QWidget* parent = nullptr);
  TFrameBorneInterdit* Frame;
  QPushButton* BtnFermer;
};
