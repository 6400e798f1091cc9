#pragma once
// TFEncaissement ("Encaissements" / "Remboursements"): the record form of
// receipts and refunds on the central FinancesCDS, with the payer's data,
// the mode and the lines (FrameVentil1). Every rule is
// TEncaissementControleur's; the form maps its controls to it.
//
//   TFrmModele::CreateAvecId<TFEncaissement>(0, id);        // a movement
//   TFrmModele::CreateAvecId<TFEncaissement>(1, -1);        // a new receipt for the file's individual
//   TFrmModele::CreateAvecId<TFEncaissement>(3, -1);        // the current pre-receipt
//   TFEncaissement::Ouvrir(3, id);                          // a refund, mode 0
//   auto* d = TFrmModele::CreateNonMDI<TFEncaissement>(id); // deletion: d->ShowModal()
#include "finance/encaissement_controleur.h"
#include "finance/fenetre_encaissement.h"
#include "finance/saisie_mouvement_form.h"
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBEdit;
class TDBLookupCombo;
class TFrameVentil;
class TSoldeFrame;
class TZyldateEdit;

class TFEncaissement : public TFSaisieMouvement, public IFenetreEncaissement {
  Q_OBJECT
public:
  // `typeEnreg`: 1 receipts, 3 refunds (mode 0 reads it from the movement given).
  explicit TFEncaissement(const Creation& creation, int typeEnreg = 1);
  ~TFEncaissement() override;

  // The window's services the program gives (the card, printing, BIC table);
  // tests give fakes.
  static std::function<ServicesEncaissement(TFEncaissement&)> Services;

  QPushButton* ButtonAjouterIdentique;
  TDBLookupCombo* NomPrenomLCB;
  QPushButton* BtnSearch;
  QLabel* LabelMode;
  TDBLookupCombo* ModeLCB;
  QLabel* LabelOrganisme;
  TDBLookupCombo* Organisme;
  QLabel* LabelCompensation;
  TDBLookupCombo* CompensationLCB;
  QLabel* LabelTire;
  TDBEdit* TireE;
  QLabel* LabelMontant;
  QLineEdit* EditMontant;
  QLabel* LabelDate;
  TDBEdit* DBDateEdit1;
  QLabel* LabelReference;
  TDBEdit* ReferenceE;
  QLabel* LabelRIB;
  TDBEdit* DBEditRIB;
  QLabel* LabelBIC;
  TDBEdit* DBEditBIC;
  QLabel* LabelMotif;
  TDBEdit* DBEditMotif;
  QLabel* LabelPiece;
  TDBEdit* PieceE;
  QLabel* LabelRecu;
  TDBEdit* RecuE;
  QPushButton* ButtonPrintRecu;
  QPushButton* ButtoncarteBancaire;
  QCheckBox* CheckBoxPrelevementRejeter;
  TDBEdit* DBEditMONTANT_PRELEV_REJETER;
  QLabel* LabelFQENum;
  TSoldeFrame* SoldeFrame1;
  TFrameVentil* FrameVentil1;

  TEncaissementControleur& Controleur() { return *controleur_; }

  // ------------------------------------------------------------ handlers
  void FormCreate() override;
  void FormShow() override;
  void NavFrame1AjouterClick() override;
  void NavFrame1ModifierClick() override;
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  void NavFrame1SupprimerClick() override;
  void ButtonAjouterIdentiqueClick();
  void EditMontantChange();
  void BadgeKeyUp();
  void BtnSearchClick();
  void NomPrenomLCBClick();
  void Changement();
  void ModeClick();
  void DBEditRIBExit();
  void ButtonPrintRecuClick();
  void ButtoncarteBancaireClick();
  void CheckBoxPrelevementRejeterMouseUp();
  // F4 on a movement of a validated daily sheet.
  void ModifierOuSupprimerFqe();

  // ------------------------------------------------------------ IFenetreEncaissement
  TNavFrame* Navigateur() override { return NavFrame1; }
  void ChoisirIndividu(int individu) override;

  // The movement shown again (balance, lines, labels, buttons).
  void AfficherMouvement();
  void SetEdition(bool edition);

  // Registers "TFEncaissement", its opening by kind and its deletion window.
  static void Enregistrer();

protected:
  bool ToucheFiche(int key) override;
  void AfficherCourant() override { AfficherMouvement(); }
  bool EnNavigation() const override;

private:
  void majCarte();
  void majRejet();
  void afficherTypeEnreg();
  void montrerListePreEncaissements();

  int typeEnreg_;
  bool modePreEncaissement_ = false;
  bool copieDetail_ = false;
  class AdaptateurVentilation;
  std::unique_ptr<AdaptateurVentilation> adaptateur_;
  std::unique_ptr<TEncaissementControleur> controleur_;
};
