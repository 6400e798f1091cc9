#pragma once
// The receipt lists' forms, their statements in encaissements_listes.h:
//   - "Ventilations des encaissements" (Mode=remboursements: "Ventilations
//     des remboursements"): one line per ventilation line, totals per
//     service and per family-quotient bracket;
//   - "Encaissements" (Mode=prelevementsRejetes: "Prélèvements rejetés",
//     Mode=recus: "Liste des reçus"): one line per receipt;
//   - "Bilan d'encaissements": totals per establishment, mode and service.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "reports/finance/encaissements_listes.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/onglets_individus.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TZylDatasetCheckListBox;
class TZylDatasetComboBox;
class TZylDateBetweenPanel;
class TZylRadioGroup;

class TFEtatFinancesVentilationsEncaissements : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(QString Mode READ Mode WRITE SetMode)
public:
  explicit TFEtatFinancesVentilationsEncaissements(QWidget* parent = nullptr);
  ~TFEtatFinancesVentilationsEncaissements() override;

  // "remboursements": the refunds' lines.
  QString Mode() const;
  void SetMode(const QString& mode);
  bool Remboursements = false;

  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox *ListBox5, *ListBox6, *ListBox7, *ListBox8, *ListBox9, *ListBox10;
  TZylDateBetweenPanel* DateBetweenPanel;
  QLabel* LabelBorne;
  TZylDatasetComboBox* ComboBorne;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS;     // the lines (frDBDataSet)
  TZylClientDataSet ServicesSDS; // the totals per service (frDBDataSet2)
  ClientDataSet CDSTranche;      // the totals per bracket (frDBDataSetTranche)

  void FormShow() override;
  // The kiosks' combo, shown once more than one kiosk id was recorded.
  void AfficherBornes();
  bool BornesAffichees() const { return bornes_; }
  QString GetRequestWhere() const;
  void VisualiserClick() override;

private:
  bool bornes_ = false;
  bool bornesDecidees_ = false;
};

class TFEtatFinancesEncaissements : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(QString Mode READ Mode WRITE SetMode)
public:
  explicit TFEtatFinancesEncaissements(QWidget* parent = nullptr);
  ~TFEtatFinancesEncaissements() override;

  // "prelevementsRejetes" or "recus".
  QString Mode() const;
  void SetMode(const QString& mode);
  void SetPrelevementsRejetes();
  bool PrelevementsRejetes = false;
  bool ListeRecus = false;
  bool AvecColonneRejet = true;

  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox *ListBox5, *ListBox6, *ListBox7, *ListBox8;
  QWidget *PageOrganismes, *PageCompensations, *PageComptes;
  TZylDateBetweenPanel* DateBetweenPanel;
  TZylRadioGroup* RadioGroup;
  TZylRadioGroup* RadioGroupFormat;  // "Portrait", "Paysage"
  QCheckBox* CheckBoxSimpleList;     // "liste simplifiée"
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS;
  ClientDataSet CDSTranche;

  void FormShow() override;
  // "Organismes" and "Compensations" only for the full list.
  void CheckBoxSimpleListClick();
  QString GetRequestWhere() const;
  QString Modele() const;
  void VisualiserClick() override;
};

class TFEtatFinancesBilanEncaissements : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatFinancesBilanEncaissements(QWidget* parent = nullptr);
  ~TFEtatFinancesBilanEncaissements() override;

  QTabWidget* PageControl;
  TZylDatasetCheckListBox *ListBox1, *ListBox2;  // establishments, services
  TZylDateBetweenPanel* DateBetweenPanel;
  QPushButton* Visualiser;
  // The restaurant, the cafeteria, the photocopier, the products, and the
  // products per service alone.
  TZylClientDataSet DataSDS, DataSDS2, DataSDSPhotocop, DataSDS3, DataSDS4;

  void FormShow() override;
  QString GetRequestWhere() const;
  void VisualiserClick() override;
};

void EnregistrerFenetresListesEncaissements();
