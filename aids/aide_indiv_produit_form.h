#pragma once
// "Aides attribuées" of the products pages: the aids given to one
// individual's products, each assigned to a product line of his products
// wallet or left "<Non ventilé>", in a grid over the typed rows of
// TAidesProduitsIndividu. Opened modally by the "Gérer aides" buttons of
// the products frames (through the window registry: `Enregistrer`).
#include "aids/aides_produits.h"
#include "foundation/ui/form_modale.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TZyldateEdit;

class TFAideIndivProduit : public TFormModale {
  Q_OBJECT
public:
  explicit TFAideIndivProduit(QWidget* parent = nullptr);
  ~TFAideIndivProduit() override;

  // Registers the class: the record id given to the factory is the individual.
  static void Enregistrer();

  void ChargerIndividu(int individu);
  TAidesProduitsIndividu& Aides() { return aides_; }
  int LigneCourante() const { return ligne_; }

  // ------------------------------------------------------------ handlers
  void AideGridSelectCell(int ligne);
  void SupprimerLigne();
  void DesignationSelectClick();
  void DateEditChange();
  void EditMontantKeyUp();
  void FraisCBClick();
  void ButtonAddAideClick();
  void ValiderClick();
  void AnnulerClick();
  void FermerClick();

  QTableWidget* AideGrid = nullptr;
  QWidget *PanelGrille = nullptr, *PanelEditeurs = nullptr;
  TZyldateEdit* DateEdit = nullptr;
  QComboBox *DesignationSelect = nullptr, *FraisCB = nullptr;
  QLineEdit* EditMontant = nullptr;
  QPushButton *ButtonAddAide = nullptr, *Valider = nullptr, *Annuler = nullptr, *Fermer = nullptr,
              *ButtonAide = nullptr;

  // Closing while modified asks "Voulez vous enregistrer les modifications  ?".
  void done(int resultat) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void afficherGrille();
  void afficherLigneGrille(int ligne);
  void AfficherLigne();
  void remplirDesignations();
  void remplirProduits();
  bool enregistrer();

  TAidesProduitsIndividu aides_;
  int ligne_ = 0;
  bool affichage_ = false;
};
