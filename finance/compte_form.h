#pragma once
// TFCompte ("Comptes"): the accounting accounts, on the second central
// module's account list. A number, a designation in capitals and an
// optional allotment (service, sub-service, status, product, quarter
// position, establishment, regime) that the entry forms follow to propose
// an account for a line. Each save and deletion is written at once.
#include "app/data/modele_form.h"
#include "finance/compte.h"
#include "foundation/data/zyl_client_dataset.h"
#include <memory>

class QGroupBox;
class QLabel;
class TDBEdit;
class TDBLookupCombo;
class TZylComboBox;

class TFCompte : public TFrmModele {
  Q_OBJECT
public:
  explicit TFCompte(const Creation& creation);
  ~TFCompte() override;

  TNavFrame* NavFrame1;
  QWidget* Panel1;
  QLabel* LabelNumero;
  TDBEdit* NumeroDB;
  QLabel* LabelDesignation;
  TDBEdit* DesignationDB;
  QGroupBox* GroupAffectation;
  QLabel* LabelService;
  TZylComboBox* ComboService;
  QLabel* LabelSousService;
  TZylComboBox* ComboSous_service;
  QLabel* LabelStatut;
  TZylComboBox* ComboStatut;
  QLabel* LabelFrais;
  TDBLookupCombo* ComboFrais;
  QLabel* LabelTrimestre;
  TZylComboBox* ComboTrimestre;
  QLabel* LabelEtab;
  TZylComboBox* ComboEtab;
  QLabel* LabelRegime;
  TZylComboBox* comboRegime;

  void FormCreate() override;
  void FormShow() override;
  void FormClose(bool& fermer) override;
  void NavFrame1AjouterClick();
  void NavFrame1ModifierClick();
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  void NavFrame1SupprimerClick();
  void NavFrame1RechercheClick() override;
  void ComboServiceClick();
  void MasterCDSChange(DataSet& dataSet) override;

  // The lists show the current record's allotment, then the visibility rule.
  void AfficherAffectation();
  // The allotment the lists hold.
  AffectationCompte AffectationChoisie() const;
  // The columns of the account list as the window read them when shown.
  const ColonnesCompte& Colonnes() const { return colonnes_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void chargerListes();
  void remplirServices();
  void appliquerVisibilite(int service);
  void activerSaisie(bool actif);
  void focusChamp(ChampCompte champ);

  QPointer<DataSet> comptes_;
  TComptes regles_;
  TZylClientDataSet fraisListe_;
  ColonnesCompte colonnes_;
  QString ordreModule_;
  bool ordreMemorise_ = false;
};

// Registers the class "TFCompte" for the openers (OpenMdiForm).
void EnregistrerFCompte();
