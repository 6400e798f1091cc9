#pragma once
// The scholarship page of the individual's file: the national scholarship
// (parts, rate or echelon), the bonuses, the remise de principe, the
// quotients or the reduction, the deduction conditions, the reminders, and
// the grid of the quarter's lines, which the user activates, switches
// between paying ("Verser") and deducting ("Déduire") and extends with
// other scholarships. It works on the shared scholarship module and
// balances engine; every change recomputes the lines 10 ms later.
//
// The file drives it: EditerBoursesIndividu + AfficherBourses when an
// individual is opened for editing, SetActif from its edit mode,
// ValiderDeduction among its checks, EnregistrerBoursesFrame inside its
// validation's transaction, AnnulerBourses when the edit is given up.
//
// "Compte boursier" (TFSituationBourse) shows the individual's scholarship
// account: the lines, what each wallet takes and what is paid out.
#include "aids/bourses_grille.h"
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTimer;
class QVBoxLayout;
class TBourseDM;
class TCalculSoldes;

class TBoursesFrame : public QFrame {
  Q_OBJECT

public:
  // Without module or engine, the program's.
  explicit TBoursesFrame(QWidget* parent, TBourseDM* module = nullptr, TCalculSoldes* calcul = nullptr);

  QGroupBox* ID_BN;
  QSpinBox* EditParts;
  QSpinBox* EditTaux;
  QSpinBox* EditEchelon;
  QLabel* LabelParts;
  QLabel* LabelEchelon;
  QLabel* LabelTaux;
  QGroupBox* GroupBoxNoCycle;
  QLabel* LabelNoCycle;
  QGroupBox* DBRadioRemisePrincipe;
  QList<QRadioButton*> RadiosRemise;  // "Aucune", "20 %", "30 %", "40 %"
  QCheckBox* BourseMeriteDBCheck;
  QCheckBox* RedoublantDBCheck;
  QCheckBox* DBCheckDeductionExcedant;
  QLineEdit* DBJours;
  QLineEdit* DBEditJours_internat;
  QLabel* LabelJours_internat;
  QCheckBox* DBCheckBoxRappel;
  QLabel* LabelRappel_done;
  QGroupBox* RadioGroupDEDUCTION_TYPE;
  QList<QRadioButton*> RadiosDeduction;  // "Normale", "Limitée", "Imposée"
  QLineEdit* DBEditMontantDeduction;
  QLabel* LabelMontantDeduction;
  QGroupBox* GroupBoxQuotient;
  QList<QLineEdit*> DBEditQuotient;  // 1 to 4
  QGroupBox* GroupBoxReduction;
  QComboBox* ComboReduction;
  QComboBox* LookUpAutresBourses;
  QTableWidget* Grid;
  QCheckBox* ActifCB;
  QLineEdit* Valeur;
  QComboBox* ComboBox1;
  QLabel* TotalBourses;
  QPushButton* ID_SITUATIONBOURSE;
  QTimer* TimerDoBourseChange;

  // The rows of the grid, as typed lines.
  TGrilleBourses Grille;

  void Initialiser();
  void AfficherBourses();
  void EditerBoursesIndividu(int individu);
  // Shows the individual the module holds (browsing), nothing to save.
  void AfficherIndividu(int individu);
  void EnregistrerGrille();
  void EnregistrerBoursesFrame();
  void AnnulerBourses();
  void Vider();
  void SetActif(bool enabled);
  void ValiderDeduction();
  void ID_SITUATIONBOURSEClick();
  // The division and regime the file shows while they are being changed.
  void SetDivisionRegime(int division, int regime);

  // Handlers.
  void DoBourseChange();
  void DBJoursChange(QLineEdit* sender);
  void LookUpAutresBoursesClick(int index);
  void GridKeyDown(int key);
  void GridSelectCell(int ligne);
  void ValeurChange();
  void ActifCBClick();
  void ComboBox1Click();
  void BourseMeriteDBCheckClick();
  void RedoublantDBCheckClick();
  void DBRadioRemisePrincipeChange(int taux);
  void EditButtonTauxClick(QSpinBox* sender);
  void ComboDeductionChange();
  void AfficherJoursInternat();
  void AfficherCycle();

  bool LectureSeule() const { return lectureSeule_; }
  int Individu() const { return individu_; }
  TBourseDM* Module() const;
  TCalculSoldes* Calcul() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void construire();
  // The left column's groups, top to bottom, and the right side's rows.
  void construireBourseNationale(QVBoxLayout* gauche);
  void construireRemisePrincipe(QVBoxLayout* gauche);
  void construireDivers(QVBoxLayout* gauche);
  void construireDeduction(QVBoxLayout* gauche);
  void construireQuotient(QVBoxLayout* gauche);
  void construireReduction(QVBoxLayout* gauche);
  void construireAutresBourses(QVBoxLayout* droite);
  void construireGrille(QVBoxLayout* droite);
  void construireEditeurs(QVBoxLayout* droite);
  void connecter();
  void ecrireLigneGrille(int ligne);
  void verrouiller(QWidget* w, bool verrou);
  TBourseDM* module_;
  TCalculSoldes* calcul_;
  int individu_ = 0;
  bool lectureSeule_ = true;
  bool selection_ = false;
  bool ecriture_ = false;
  bool affichage_ = false;
  bool edition_ = false;
};

class TFSituationBourse : public QDialog {
  Q_OBJECT

public:
  // `saisie`: the page holds the individual being typed in his file; the
  // account is then the one of what is typed, which it leaves as it is.
  TFSituationBourse(QWidget* parent, int individu, TBourseDM* module = nullptr, TCalculSoldes* calcul = nullptr,
                    bool saisie = false);

  QTableWidget* Grid;  // "Récapitulatif des bourses"
  QLabel* VentilOnForfait;
  QLabel* VentilOnTicket;
  QLabel* VentilOnFrais;
  QLabel* TotalDeduit;
  QLabel* ExcedentPayable;
  QLabel* BourseAPayer;
  QLabel* ExcedentDeduction;
  QLabel* DejaPayer;
  QLabel* APayer;

  void FormShow();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  int individu_;
  TBourseDM* module_;
  TCalculSoldes* calcul_;
  bool saisie_;
};
