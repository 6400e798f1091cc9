#pragma once
// The history reports' forms, their rules in historiques.h:
//   - "Modifications FQE" (TFEtatFinancesFicheQuotidienne_Modif);
//   - "Modification mouvements" / "Suppression mouvements"
//     (TFEtatFinancesModificationMouvements, property Suppression);
//   - "Historique fiche" (TFEtatGeneralHistoriqueFiche): each individual's
//     passages and movements, read again for each individual the report
//     walks.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/onglets_individus.h"
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TFrameSelectOneIndividuLittle;
class TZylDatasetCheckListBox;
class TZylDatasetComboBox;
class TZylDateBetweenPanel;
class TZylRadioGroup;

class TFEtatFinancesFicheQuotidienne_Modif : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatFinancesFicheQuotidienne_Modif(QWidget* parent = nullptr);
  ~TFEtatFinancesFicheQuotidienne_Modif() override;

  TZylDateBetweenPanel* DateBetweenPanel;
  QWidget* PanelNumFQE;
  QSpinBox* EditNumFQE;  // 0: every validated sheet
  QPushButton* Visualiser;
  bool ValidationActive = false;
  ClientDataSet CompteCDS;      // the accounts (main)
  ClientDataSet CDSModif;       // the changes (modifications)
  TZylClientDataSet DetailSDS;  // the history lines of the period (detailModifications)

  void FormShow() override;
  void VisualiserClick() override;
  void CalculerComptes();
  void ChargerDetailModifications();
};

class TFEtatFinancesModificationMouvements : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(bool Suppression READ Suppression WRITE SetSuppression)
public:
  explicit TFEtatFinancesModificationMouvements(QWidget* parent = nullptr);
  ~TFEtatFinancesModificationMouvements() override;

  bool Suppression() const { return suppression_; }
  void SetSuppression(bool on) { suppression_ = on; }

  QTabWidget* PageControl;
  TZylDatasetCheckListBox *ListBox1, *ListBox2, *ListBox3, *ListBox4, *ListBox5, *ListBox6, *ListBox7, *ListBox8;
  TZylDatasetComboBox* ComboType;  // "Type mouvement"
  TZylDateBetweenPanel* DateBetweenPanel;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS;

  void FormShow() override;
  QString GetRequestWhere() const;
  void VisualiserClick() override;

private:
  bool suppression_ = false;
};

class TFEtatGeneralHistoriqueFiche : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatGeneralHistoriqueFiche(QWidget* parent = nullptr);
  ~TFEtatGeneralHistoriqueFiche() override;

  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox* ListBoxServices;
  QCheckBox* CheckBoxPrelevement;  // "N'afficher que les individus qui peuvent avoir un prélèvement automatique"
  TFrameSelectOneIndividuLittle* SelectOneIndividu;
  QCheckBox* CheckBoxPresences;    // "Afficher les présences"
  QCheckBox* CheckBoxMouvements;   // "Afficher les mouvements"
  TZylDateBetweenPanel* DateBetweenPanel;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS;        // the individuals (main)
  TZylClientDataSet PresencesSDS;   // presences
  TZylClientDataSet MouvementsSDS;  // mouvements
  bool AvecAidePassage = false;
  // The individual picked (the picker's, unless a test gives its own).
  std::function<int()> IndividuChoisi;

  void FormShow() override;
  QString GetRequestWhere() const;
  void VisualiserClick() override;
  // The current individual's passages and movements.
  void dataSDSAfterScroll();

private:
  bool ogil_ = false;
  // The period's and the services' conditions of the passages and of the
  // movements, set when the preview starts.
  struct Conditions {
    QString periodePassages, servicesPassages, periodeMouvements, servicesMouvements;
  } conditions_;
};

void EnregistrerFenetresHistoriquesFinances();
