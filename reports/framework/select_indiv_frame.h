#pragma once
// TSelectIndivFrame: the other single-individual picker of report forms.
// "Choisir" opens the individual search window (its cancel button reads
// "Aucun") on the program's shared individual list: a choice keeps the
// current row's ID and shows its badge and "NOMPRENOM"; cancelling, or
// "Aucun", clears them. The two lookup combos (badge, name) over the same
// list are hidden; a form that shows them gets them kept in step with each
// other, the list's current row and the id.
#include <QtWidgets/QFrame>
#include <functional>

class DataSet;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TSelectIndivFrame : public QFrame {
  Q_OBJECT
public:
  explicit TSelectIndivFrame(QWidget* parent = nullptr);
  ~TSelectIndivFrame() override;

  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* EditBadge = nullptr;
  QLineEdit* EditNom = nullptr;
  QPushButton* BtnSearchIndividu = nullptr;
  QPushButton* ButtonAucun = nullptr;
  QComboBox* DBLBadge = nullptr;
  QComboBox* DBLNom = nullptr;

  // 0 when none.
  int GetIdIndividu() const { return id_; }

  void BtnSearchIndividuClick();
  void ButtonAucunClick();
  // The combos filled from the shared list ("<Aucun>" first), on its current row.
  void ChargerListes();

private:
  void vider();
  void prendreLigneCourante(DataSet& liste);
  void choisirDansListe(int index);
  int id_ = 0;
  bool synchro_ = false;
};
