#pragma once
// TFRemiseOrdre ("Remises d'ordre"): the record form of remittance orders
// on the central FinancesCDS (TYPE_ENREG 2). Every rule is
// TRemiseOrdreControleur's (banking/remise_ordre.h).
//
//   TFrmModele::CreateAvecId<TFRemiseOrdre>(0, -1);   // the menu: browse the orders
//   TFrmModele::CreateAvecId<TFRemiseOrdre>(0, id);   // an order of the movement history
//   TFrmModele::CreateAvecId<TFRemiseOrdre>(1, -1);   // a new one for the file's individual
#include "banking/remise_ordre.h"
#include "finance/saisie_mouvement_form.h"
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDBEdit;
class TDBLookupCombo;

class TFRemiseOrdre : public TFSaisieMouvement {
  Q_OBJECT
public:
  explicit TFRemiseOrdre(const Creation& creation);
  ~TFRemiseOrdre() override;

  TDBLookupCombo* NomPrenomLCB;
  TDBEdit* DateE;
  QSpinBox* EditTrimestre;
  QLabel* LabelRegimeReconstate;
  QComboBox* ComboRegime;
  QLabel* PanelRegime;
  QLineEdit* NbJours;
  QLabel* NbJoursP;
  QLabel* LabelNJourTrimestre;
  QLineEdit* MontantRemise;
  QLabel* MontantRemiseP;
  QLabel* LabelMontant;
  TDBEdit* MotifE;
  QLabel* Forfait;
  TDBEdit* Piece;
  QPushButton* ROCollective;

  TRemiseOrdreControleur& Controleur() { return *controleur_; }
  int IndividuRelocalise() const { return individuRelocalise_; }

  void FormCreate() override;
  void FormShow() override;
  void FormClose(bool& fermer) override;
  void NavFrame1AjouterClick() override;
  void NavFrame1ModifierClick() override;
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  void NavFrame1SupprimerClick() override;
  void NomPrenomLCBClick();
  void BadgeKeyUp();
  void NbJoursChange();
  void MontantRemiseChange();
  void EditTrimestreChange();
  void ComboRegimeClick();
  void ROCollectiveClick();

  void ChoisirIndividu(int individu);
  void AfficherEnregistrement();
  void ActiverSaisie(bool actif);

  // Registers "TFRemiseOrdre".
  static void Enregistrer();

protected:
  bool ToucheFiche(int key) override;
  void AfficherCourant() override { AfficherEnregistrement(); }
  bool EnNavigation() const override;

private:
  // The individual's data: reconstatation regimes, amounts, flat rate.
  void chargerIndividu();
  void afficherMontants();
  void afficherRegime(int regime);
  void remplirComboRegime();

  bool montre_ = false;
  int individuRelocalise_ = 0;
  std::unique_ptr<TRemiseOrdreControleur> controleur_;
};
