#pragma once
// TSituationFraisFrame: the products wallet's figures on the file's
// products page, and its direct-debit flag.
#include <QtWidgets/QFrame>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPorteMonnaieFrais;

class TSituationFraisFrame : public QFrame {
  Q_OBJECT

public:
  explicit TSituationFraisFrame(QWidget* parent = nullptr);

  QLineEdit *EditSoldeAnterieur, *EditMontant, *EditPaye, *EditNonAffecte, *EditBourses, *EditAides;
  QLabel* EditSolde;
  QCheckBox* CheckBoxPrelevement;
  QPushButton* ButtonAidesProduit;

  void Afficher(const TPorteMonnaieFrais* porteMonnaie);
  void Clear();
  // After the individual's row, in the file's transaction: the flag only
  // when the user changed it.
  void EnregistrerPrelevement();
  void SetEdition(bool edition);
  void SetIndividu(int individu) { individu_ = individu; }
  // "Gérer aides" closed: the host reloads the individual.
  std::function<void()> OnAidesModifiees;

private:
  int porteMonnaie_ = 0;
  bool prelevement_ = false;
  int individu_ = 0;
};
