#pragma once
// The attendance forms: "Liste présences" (the passages of a service, and
// its modes: regularised, forced, deleted, forgotten-badge passages, unused
// reservations and their regularisation) and "Bilan présences" (the totals
// of a service and the family-quotient counts). Their statements, texts and
// matrix are the rules of presences.h, the regularisation
// regularisation_resa.h; the menu sets `Service` and `Mode` before showing
// them.
#include "platform/data/client_dataset.h"
#include "reports/attendance/etats_passages_forms.h"
#include "reports/attendance/presences.h"
#include "reports/attendance/regularisation_resa.h"
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class TFrameSelectIndiv;
class TZylTimeBetweenPanel;

// "Liste présences".
class TFEtatPassagesListePresences : public TFEtatPassagesListes {
  Q_OBJECT
  Q_PROPERTY(int Service READ GetService WRITE SetTypeService)
  Q_PROPERTY(QString Mode READ GetMode WRITE SetMode)
public:
  explicit TFEtatPassagesListePresences(QWidget* parent = nullptr);
  ~TFEtatPassagesListePresences() override;

  int GetService() const { return etat_.etat.service; }
  // Stores the service, hides the controls that do not apply, sets the caption.
  void SetTypeService(int service);
  void SetRegularises(bool on);
  void SetForces(bool on);
  QString GetMode() const { return mode_; }
  void SetMode(const QString& mode);
  const Presences::EtatListe& Etat() const { return etat_.etat; }
  Presences::EtatListe& Switches() { return etat_.etat; }

  // Pages.
  QWidget *TabLecteurs, *TabIndividu, *TabAutres, *TabTranches;
  TZylDatasetCheckListBox *ListBox5, *ListBox6, *ListBoxPrestations;
  QLabel* PanelRegularises;
  TFrameSelectIndiv* FrameSelectIndiv1;
  QCheckBox *CheckBoxDisplayPrestation, *CheckBoxSansResa;
  // Controls below the pages.
  TZylDateBetweenPanel* DatePanel;
  TZylTimeBetweenPanel* TimePanel;
  QLabel* LabelRepas;
  QComboBox* ComboRepas;
  QCheckBox *CheckBoxJetable, *CheckBoxLaisserPasser, *CheckBoxDetail, *CheckBoxMontantJourResa;
  QCheckBox *CheckBoxSeulementRegularises, *CheckBoxEnregistrer, *CheckBoxInclureZero;
  QWidget* PanelBornes;
  QSpinBox *EditMin, *EditMax;
  TZylRadioGroup* RadioGroupDateDeleted;
  QLabel* LabelJour;
  TZyldateEdit* DateJour;

  // The state of the controls as the rules take it.
  Presences::ChoixListe Choix() const;
  int GetIndividuSelectionne() override;
  void FormShow() override;
  void VisualiserClick() override;
  void CheckBoxDetailClick();
  void CheckBoxDisplayPrestationClick();
  void RadioGroupDateDeletedClick();
  void DateEditChange();
  void CheckListSelectAll(int tag);
  void CheckListUnSelectAll(int tag);
  // In the deleted mode without a service: "Sélectionner un service" first;
  // nothing opens when it is cancelled.
  int exec() override;

  // Hooks (tests replace them): the service chooser (an index in the list
  // given, -1 for none), the regularisation's question, the regularisation
  // made for a run.
  std::function<int(const QStringList& services)> ChoisirService;
  std::function<bool()> ConfirmerAjout;
  std::function<void(TRegularisationResa&)> PreparerRegularisation;
  // The message of the last regularisation.
  QString MessageRegularisation;
  // The last preview's statement.
  Presences::Requete Derniere;

private:
  void appliquerService(int service);
  void appliquerAffichage();
  void remplirPrestations();
  void regulariser();
  Presences::ChoixListe etat_;
  QString mode_;
  bool serviceDonne_ = false;
  bool montre_ = false;
  int pagePrecedente_ = 0;
};

// "Bilan présences".
class TFEtatPassagesBilanPresences : public TFEtatPassagesListes {
  Q_OBJECT
  Q_PROPERTY(int Service READ GetService WRITE SetService)
  Q_PROPERTY(QString Mode READ GetMode WRITE SetMode)
public:
  explicit TFEtatPassagesBilanPresences(QWidget* parent = nullptr);
  ~TFEtatPassagesBilanPresences() override;
  int GetService() const { return etat_.service; }
  void SetService(int service) { etat_.service = service; }
  QString GetMode() const { return mode_; }
  void SetMode(const QString& mode);
  Presences::EtatBilan& Etat() { return etat_; }

  QWidget *TabLecteurs, *TabIndividu, *TabPrestations, *TabTranches;
  TZylDatasetCheckListBox *ListBox2, *ListBox5, *ListBox6;
  TFrameSelectIndiv* FrameSelectIndiv1;
  TZylDateBetweenPanel* DatePanel;
  TZylTimeBetweenPanel* TimePanel;
  QComboBox* ComboRepas;
  QCheckBox *CheckBoxJetable, *CheckBoxLaisserPasser, *CheckBoxTriEtablissement, *CheckBoxSansTempo,
      *CheckBoxSousTotaux, *CheckBoxAncienneMethode;
  QPushButton* ButtonPrestations;
  // The bracket counts and the bracket × regime matrix.
  TZylClientDataSet CDSQF;
  ClientDataSet CDS_QF_Regime;

  Presences::ChoixBilan Choix() const;
  int GetIndividuSelectionne() override;
  void FormShow() override;
  void VisualiserClick() override;
  void Afficherlaslectiondesprestations1Click();

protected:
  void done(int result) override;

private:
  Presences::EtatBilan etat_;
  QString mode_;
  bool montre_ = false;
};

// Puts the attendance forms in the window-class registry.
void EnregistrerFenetresEtatsPresences();
// The services in use ("select id from service where actif=1").
inline const QString kSelectServicesActifs = QStringLiteral("select id from service where actif=1");
