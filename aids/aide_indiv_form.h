#pragma once
// "Aides attribuées": the aids of one individual for the current school
// year, granted, changed and removed in a grid over the typed rows of
// TAidesIndividu, with the totals of the aids the current quarter's
// balance computation deducted. Opened modally from the individual's file.
#include "aids/aides_indiv.h"
#include "foundation/ui/form_modale.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TZyldateEdit;

class TFAideIndiv : public TFormModale {
  Q_OBJECT
public:
  explicit TFAideIndiv(QWidget* parent = nullptr);
  ~TFAideIndiv() override;

  // The file's "Attribuer des aides à l'individu": the window on the individual, modally.
  static void Executer(int individu);
  void ChargerIndividu(int individu);
  TAidesIndividu& Aides() { return aides_; }

  // ------------------------------------------------------------ handlers
  void AideGridSelectCell(int ligne);
  void SupprimerLigne();
  void DesignationSelectClick();
  void DateEditChange();
  void MontantSelectKeyUp();
  void ComboTrimestreClick();
  void ComboFTClick();
  void ValiderClick();
  void AnnulerClick();
  void FermerClick();
  int LigneCourante() const { return ligne_; }

  QTableWidget* AideGrid = nullptr;
  QWidget *PanelGrille = nullptr, *PanelEditeurs = nullptr, *Panel1 = nullptr;
  TZyldateEdit* DateEdit = nullptr;
  QComboBox *DesignationSelect = nullptr, *ComboTrimestre = nullptr, *ComboFT = nullptr;
  QLineEdit* MontantSelect = nullptr;
  QLineEdit *EditTotalAidesDeduites = nullptr, *MontantForfaitE = nullptr, *MontantTicketE = nullptr,
            *EditMontantTotal = nullptr;
  QPushButton *Valider = nullptr, *Annuler = nullptr, *Fermer = nullptr, *ButtonAide = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void afficherGrille();
  void afficherLigneGrille(int ligne);
  void AfficherLigne();
  void AfficherTotaux();
  void appliquerDroits();
  // The amount editor holds an amount or nothing; otherwise a
  // TSaisieException on it, "Montant invalide : <text>".
  void controlerMontant();

  TAidesIndividu aides_;
  int ligne_ = 0;
  bool affichage_ = false;
};
