#pragma once
// TFAide ("Aides"): the aid catalogue (second central module's AideCDS,
// table AIDES). Ajouter, Modifier, Valider, Annuler and Supprimer go
// through the navigator, each change written at once; a change or a
// deletion holds the lock "Aides" on its row, so two workstations never
// edit one aid together. The rules are in aids/aides_catalogue_editeur.h.
#include "aids/aides_catalogue_editeur.h"
#include "app/data/modele_form.h"
#include <memory>

class QGroupBox;
class QLabel;
class TDBEdit;
class TLock;
class TZylDBCheckBox;
class TZylClientDataSet;

class TFAide : public TFrmModele {
  Q_OBJECT
public:
  // On the program's second central module unless another dataset is given.
  explicit TFAide(const Creation& creation, TZylClientDataSet* aides = nullptr);
  ~TFAide() override;

  TNavFrame* NavFrame1;
  QWidget* PanelIdent;
  QLabel* LabelDesignation;
  TDBEdit* DesignationDB;
  TZylDBCheckBox* ReaffectationAuto;
  QLabel* LabelPourcent;  // "% si aide proportionnelle"
  TDBEdit* DBEditPourcent;
  QGroupBox* GroupBoxTicketRepas;
  TZylDBCheckBox* DBCheckBoxTicketRepas;
  QLabel* LabelMontant;
  TDBEdit* DBEditMontant;
  QWidget* PanelMontantMax;
  QLabel* LabelMontantMax;
  TDBEdit* DBEditMontantMax;
  QLabel* LabelExplication;

  // The lock "Aides" (its connection: the program's, or the one given).
  TLock& Verrou() { return *lock_; }
  const TOptionsEditeurAides& Options() const { return options_; }

  void FormCreate() override;
  void FormShow() override;
  void FormClose(bool& fermer) override;
  void MasterCDSChange(DataSet& dataSet) override;
  void NavFrame1AjouterClick();
  void NavFrame1ModifierClick();
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  void NavFrame1SupprimerClick();

private:
  // Queues the current aid's row and takes the lock; "Données vérouillées"
  // and false when another workstation holds it.
  bool verrouiller();
  void activerSaisie(bool actif);
  void appliquerVisibilite();
  // The amounts shown with two decimals.
  void formaterMontants();
  int idCourant() const;

  TZylClientDataSet* aides_;
  std::unique_ptr<TLock> lock_;
  TOptionsEditeurAides options_;
};

// Registers the class "TFAide" for the openers (OpenMdiForm).
void EnregistrerFAide();
