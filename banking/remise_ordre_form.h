#pragma once
// TFRemiseOrdre ("Remises d'ordre"): the record form of remittance orders
// on the central FinancesCDS (TYPE_ENREG 2). Every rule is
// TRemiseOrdreControleur's (banking/remise_ordre.h).
//
//   TFrmModele::CreateAvecId<TFRemiseOrdre>(0, -1);   // the menu: browse the orders
//   TFrmModele::CreateAvecId<TFRemiseOrdre>(0, id);   // an order of the movement history
//   TFrmModele::CreateAvecId<TFRemiseOrdre>(1, -1);   // a new one for the file's individual
#include "app/data/modele_form.h"
#include "banking/remise_ordre.h"
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDBEdit;
class TDBLookupCombo;

class TFRemiseOrdre : public TFrmModele {
  Q_OBJECT
public:
  explicit TFRemiseOrdre(const Creation& creation);
  ~TFRemiseOrdre() override;

  TNavFrame* NavFrame1;
  QFrame* IdentP;
  QLineEdit* Badge;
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
  TDBEdit* DBEditUser_login;
  QPushButton* ROCollective;

  TRemiseOrdreControleur& Controleur() { return *controleur_; }
  int IndividuRelocalise() const { return individuRelocalise_; }

  void FormCreate() override;
  void FormShow() override;
  void FormClose(bool& fermer) override;
  void NavFrame1AjouterClick();
  void NavFrame1ModifierClick();
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  void NavFrame1SupprimerClick();
  void NavFrame1RechercheClick() override;
  void MasterCDSChange(DataSet& dataSet) override;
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
