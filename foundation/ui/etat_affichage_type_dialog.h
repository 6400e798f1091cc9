#pragma once
// "Affichage du menu": how a menu entry is to be shown, chosen among four.
#include <QtWidgets/QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;

class TFormEtatAffichageType : public QDialog {
  Q_OBJECT
public:
  explicit TFormEtatAffichageType(QWidget* parent = nullptr);
  ~TFormEtatAffichageType() override;

  // Index of the chosen item: 0 frequent menu, 1 hidden, 2 normal menu only
  // (preselected), 3 open the sub-menu.
  int ItemIndex() const;
  void SetItemIndex(int index);

  QLabel* Label1 = nullptr;
  QGroupBox* RadioGroup1 = nullptr;
  QPushButton* Valider = nullptr;
  QPushButton* Buttoncancel = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

private:
  QButtonGroup* choix_ = nullptr;
};
