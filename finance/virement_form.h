#pragma once
// TFVirement ("Virement"): the record form of transfers on the central
// FinancesCDS: the individual whose wallets are debited, the amount, the
// debit lines (PrelevementGrid, TPrelevementsVirement) and the credit lines
// (FrameVentil1). Every rule is TVirementControleur's.
//
//   TFrmModele::CreateAvecId<TFVirement>(0, -1);          // the menu: browse the transfers
//   TFrmModele::CreateAvecId<TFVirement>(0, id);          // a transfer found elsewhere
//   TFrmModele::CreateAvecId<TFVirement>(1, -1);          // a new one for the file's individual
//   auto* d = TFrmModele::CreateNonMDI<TFVirement>(id);   // deletion: d->ShowModal()
#include "finance/saisie_mouvement_form.h"
#include "finance/virement_controleur.h"
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBEdit;
class TDBLookupCombo;
class TFrameVentil;
class TGridZyl;
class TSoldeFrame;

class TFVirement : public TFSaisieMouvement {
  Q_OBJECT
public:
  explicit TFVirement(const Creation& creation);
  ~TFVirement() override;

  TDBLookupCombo* NomPrenomEncaiss;
  QPushButton* BtnSearch;
  QLineEdit* dbedit2;
  TDBEdit* DBDateEdit1;
  TDBEdit* PieceE;
  TSoldeFrame* SoldeFrame1;
  QLabel* PrelevementsL;
  TGridZyl* PrelevementGrid;
  QWidget* PanelPrelevement;
  QComboBox* AffectationPrLC;
  QComboBox* TrimestrePrLC;
  QComboBox* FTPr;
  QComboBox* FraisPrCB;
  QLineEdit* MontantPr;
  QComboBox* CompteVt;
  QLabel* TotalDetailPr;
  TFrameVentil* FrameVentil1;

  TVirementControleur& Controleur() { return *controleur_; }
  TPrelevementsVirement& Prelevements() { return controleur_->Prelevements(); }

  // ------------------------------------------------------------ handlers
  void FormCreate() override;
  void FormShow() override;
  void NavFrame1AjouterClick() override;
  void NavFrame1ModifierClick() override;
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  void NavFrame1SupprimerClick() override;
  void NomPrenomEncaissClick();
  void BadgeKeyUp();
  void BtnSearchClick();
  void dbedit2Change();
  void AffectationPrLCClick();
  void TrimestrePrLCClick();
  void FTPrClick();
  void FraisPrCBClick();
  void MontantPrChange();
  void CompteVtClick();
  void PrelevementGridSelectCell(int row);
  void PrelevementGridKeyDown();

  // The individual chosen (the file's, the lookup's, the search's).
  void ChoisirIndividu(int individu);
  // The stored transfer current in the selection shown again.
  void AfficherEnregistrement();
  void ActiverSaisie(bool actif);

  // Registers "TFVirement" and its deletion window.
  static void Enregistrer();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool ToucheFiche(int key) override;
  void AfficherCourant() override { AfficherEnregistrement(); }
  bool EnNavigation() const override;

private:
  void afficherPrelevements();
  void afficherMontant();
  // Runs an act of the user unless the form is filling its editors.
  void acte(const std::function<void()>& f);

  bool remplissage_ = false;
  bool saisieMontant_ = false;
  class AdaptateurVentilation;
  std::unique_ptr<AdaptateurVentilation> adaptateur_;
  std::unique_ptr<TVirementControleur> controleur_;
};
