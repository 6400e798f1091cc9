#pragma once
// The revenue-order reports, the finance situation reports and the days by
// family-quotient bracket (their rules in ordres_recettes_etats.h):
//   - "Ordre de recettes" of a service (Service 1, 5, 9, 7; Mode
//     ticketBourses: the scholarships' order), "Tous services", the
//     restaurant by family quotient, the annex products;
//   - the disposable badges (ReportType 0-2), the remittance orders, the
//     products' situation and assignment, the photocopier situation;
//   - the days of remittance orders and of flat rate by bracket.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "reports/finance/ordres_recettes_etats.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/onglets_individus.h"
#include <functional>
#include <memory>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TCalculSoldes;
class TFrameSelectIndiv;
class TQuotientFamilialAide;
class TZylDatasetCheckListBox;
class TZylDateBetweenPanel;
class TZylRadioGroup;
class Transaction;

// ============================================================ "Ordre de recettes"
// What the order of a service and "Tous services" share: the readers' page,
// the individuals' page, the period, the sort, "Méthode", "Format" and
// "Prise en compte des bourses et aides"; the run in one read transaction
// and the figures of a printed individual.
class TFEtatOrdreRecettesBase : public TFModelEtat {
  Q_OBJECT
public:
  ~TFEtatOrdreRecettesBase() override;

  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox* ListBoxLecteurs;
  QWidget* PageLecteurs;
  TFrameSelectIndiv* SelectIndiv;
  TZylDateBetweenPanel* DateBetweenPanel;
  TZylRadioGroup *RadioGroup, *RadioGroupMethode, *RadioGroupFormat;
  QCheckBox* CheckBoxBourses;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS;
  bool AvecLecteurs = false;       // Etats/OrdreRecetteAvecLecteurs
  bool SelectionLecteurs = false;  // the run's reader-selection flag

  virtual void RadioGroupMethodeClick() = 0;

protected:
  explicit TFEtatOrdreRecettesBase(QWidget* parent);
  // The pages "Lecteurs", `autres`, then "Individus".
  void AjouterPages(const QList<std::pair<QWidget*, QString>>& autres);
  // The period, the sort beside "Méthode" and "Format", `cases` then the
  // bourses' box; the readers' page shown as the settings say.
  void DisposerOptions(const QList<QWidget*>& cases);
  // The individuals' lists with "Aucun" among the regimes and statuses, and
  // the readers.
  void RemplirListes();
  // The run over DataSDS, the totals' statements prepared in its transaction.
  void Executer(Report& etat);
  void PoserSoldes(Report& etat, const OrdresRecettesEtats::SoldesIndividu& s, bool bourses);
  // Emis, Recu, Encaisse, NbRepas, Consomme, NbGratuit followed by `suffixe`,
  // and the paying meals as `payant`.
  void PoserTotaux(Report& etat, const QString& suffixe, const OrdresRecettesEtats::Totaux& t, const QString& payant);
  // The readers' consumption at the period's start and after its end.
  void PoserLecteurs(Report& etat, int individu, const QDate& debut, const QDate& fin);

  std::unique_ptr<TCalculSoldes> moteur_;
  std::unique_ptr<OrdresRecettesEtats::TTotauxOrdreRecettes> totaux_;
  std::unique_ptr<Transaction> tr_;
};

class TFEtatRecettesOrdreRecettes : public TFEtatOrdreRecettesBase {
  Q_OBJECT
  Q_PROPERTY(int Service READ Service WRITE SetService)
  Q_PROPERTY(QString Mode READ Mode WRITE SetMode)
public:
  explicit TFEtatRecettesOrdreRecettes(QWidget* parent = nullptr);
  ~TFEtatRecettesOrdreRecettes() override;

  int Service() const { return service_; }
  // 7 hides and unticks "Prise en compte des bourses et aides".
  void SetService(int service);
  QString Mode() const { return bourses_ ? QStringLiteral("ticketBourses") : QString(); }
  void SetMode(const QString& mode);
  // "Ordre recette ticket (bourses)": the box ticked, service 1, no
  // "Méthode" on "Consommés" nor "Format".
  void ModeBourses();

  TZylDatasetCheckListBox* ListBoxTranche;
  QWidget* PageTranche;
  QCheckBox* CheckBoxConsoOnly;
  bool QuotientFamilial = false;
  bool CafetLiee = false;

  void FormShow() override;
  void RadioGroupMethodeClick() override;
  void CheckBoxConsoOnlyClick();
  QString GetRequestWhere() const;
  QString Modele() const;
  void VisualiserClick() override;
  void dataSDSAfterScrollOLD();

private:
  int service_ = 1;
  bool bourses_ = false;
  int dernierIndividu_ = 0;
  std::unique_ptr<TQuotientFamilialAide> quotient_;
};

// ============================================================ "Tous services"
class TFEtatRecettesOrdreRecettesOneService : public TFEtatOrdreRecettesBase {
  Q_OBJECT
  Q_PROPERTY(int Service MEMBER Service)
public:
  explicit TFEtatRecettesOrdreRecettesOneService(QWidget* parent = nullptr);
  ~TFEtatRecettesOrdreRecettesOneService() override;
  int Service = 6;

  bool Bourses = false;

  void FormShow() override;
  void RadioGroupMethodeClick() override;
  QString GetRequestWhere() const;
  void VisualiserClick() override;
  void dataSDSAfterScroll();
};

// ============================================================ by family quotient
class TFEtatOrdreRecettesTicketQuotient : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatOrdreRecettesTicketQuotient(QWidget* parent = nullptr);
  ~TFEtatOrdreRecettesTicketQuotient() override;

  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox* ListBoxTranche;
  TFrameSelectIndiv* SelectIndiv;
  TZylDateBetweenPanel* DateBetweenPanel;
  TZylRadioGroup* RadioGroup;
  QPushButton *Visualiser, *Buttonreafficher, *ButtonresaNotUsed;
  TZylClientDataSet DataSDS;        // per individual, bracket and regime
  TZylClientDataSet CDSResaNotUsed;  // reservations not taken, per bracket
  TZylClientDataSet CDSResaApres;    // reservations for after the period
  bool Debug = false;
  // Debug mode's result window "Resas inutilisées" (tests set it).
  std::function<void(DataSet&, const QString&)> MontrerResas;

  void FormShow() override;
  QString GetConditionIndividus() const;
  OrdresRecettesEtats::SelectionQuotient Selection() const;
  void CalculerResasNonUtilisees();
  void VisualiserClick() override;
  void ButtonreafficherClick();
  void ButtonresaNotUsedClick();

private:
  void montrerResas();
};

// ============================================================ annex products
class TFEtatRecettesFraisOrdreRecettes : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatRecettesFraisOrdreRecettes(QWidget* parent = nullptr);
  ~TFEtatRecettesFraisOrdreRecettes() override;

  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox* ListBoxFrais;
  TZylDateBetweenPanel* DateBetweenPanel;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS, TotauxSDS;

  void FormShow() override;
  QString GetRequestWhere() const;
  void VisualiserClick() override;
};

// ============================================================ disposable badges
class TFEtatBadgesJetablesFinances : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(int ReportType READ ReportType WRITE SetReportType)
public:
  explicit TFEtatBadgesJetablesFinances(QWidget* parent = nullptr);
  ~TFEtatBadgesJetablesFinances() override;
  int ReportType() const { return int(type_); }
  void SetReportType(int t) { type_ = OrdresRecettesEtats::TypeBadgesJetables(t); }

  QTabWidget* PageControl;
  TZylDatasetCheckListBox *ListBoxModes, *ListBoxOrganismes, *ListBoxCompensations, *ListBoxTarifs, *ListBoxCompte;
  QWidget* PageCompte;
  QLineEdit *EditBadge1, *EditBadge2;
  TZylDateBetweenPanel* DateBetweenPanel;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS;
  bool Aide = false;
  bool AvecCompte = false;

  void FormShow() override;
  QString ConditionBadgesJetables() const;
  void VisualiserClick() override;

private:
  OrdresRecettesEtats::TypeBadgesJetables type_ = OrdresRecettesEtats::TypeBadgesJetables::OrdreRecettes;
};

// ============================================================ remittance orders
class TFEtatFinancesRemisesOrdre : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatFinancesRemisesOrdre(QWidget* parent = nullptr);
  ~TFEtatFinancesRemisesOrdre() override;

  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox *ListBoxTrimestres, *ListBoxTranches;
  QWidget* PageTranches;
  TZylDateBetweenPanel* DateBetweenPanel;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS;
  bool QuotientFamilial = false;

  void FormShow() override;
  QString GetRequestWhere() const;
  void VisualiserClick() override;
};

// ============================================================ products' situation
class TFEtatRecettesFraisSituationFiche : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatRecettesFraisSituationFiche(QWidget* parent = nullptr);
  ~TFEtatRecettesFraisSituationFiche() override;

  TOngletsIndividus Onglets;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS;
  bool Aides = false;

  void FormShow() override;
  QString GetRequestWhere() const;
  void VisualiserClick() override;
  void dataSDSAfterScroll();

private:
  std::unique_ptr<TCalculSoldes> moteur_;
};

// ============================================================ products' assignment
class TFEtatFraisAffectationFiche : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(QString Mode READ Mode WRITE SetMode)
public:
  explicit TFEtatFraisAffectationFiche(QWidget* parent = nullptr);
  ~TFEtatFraisAffectationFiche() override;
  // "produitsDesactives": both inactive-product boxes ticked.
  QString Mode() const { return desactives_ ? QStringLiteral("produitsDesactives") : QString(); }
  void SetMode(const QString& mode);

  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox* ListBoxFrais;
  TZylDateBetweenPanel* DateBetweenPanel;
  QGroupBox* PanelInactifs;
  QCheckBox *CheckBoxAfficherInactifs, *CheckBoxSeulementInactifs, *CheckBoxNonSoldes;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS;
  bool Aides = false;

  void FormShow() override;
  QString GetRequestWhere() const;
  void VisualiserClick() override;

private:
  bool desactives_ = false;
};

// ============================================================ photocopier situation
class TFEtatRecettesPhotocopieSituationFiche : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatRecettesPhotocopieSituationFiche(QWidget* parent = nullptr);
  ~TFEtatRecettesPhotocopieSituationFiche() override;

  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox* ListBoxPrestation;
  QCheckBox* CheckBoxConsommateurs;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS;

  void FormShow() override;
  QString GetRequestWhere() const;
  void VisualiserClick() override;
  void dataSDSAfterScroll();

private:
  int precedent_ = 0;
  int compteur_ = 0;
};

// ============================================================ days by bracket
// What the two share: the individuals' lists, "Trimestre" in the frame
// "Période" and the pivot the report prints.
class TFEtatFinancesNJourQuotientFamilial : public TFModelEtat {
  Q_OBJECT
public:
  ~TFEtatFinancesNJourQuotientFamilial() override;

  TOngletsIndividus Onglets;
  QComboBox* ComboTrimestre;
  QPushButton* Visualiser;
  ClientDataSet Pivot;
  int AnneeCourante = 0, TrimestreCourant = 0;

  void FormShow() override;
  virtual void ComboTrimestreChange() = 0;

protected:
  explicit TFEtatFinancesNJourQuotientFamilial(QWidget* parent);
  // "Période": `annee` (when there is one) above "Trimestre".
  void DisposerPeriode(QComboBox* annee);
  // The title, the lists' selections and the pivot.
  void Imprimer(Report& etat);
};

class TFEtatFinancesNJourROParQuotientFamilial : public TFEtatFinancesNJourQuotientFamilial {
  Q_OBJECT
public:
  explicit TFEtatFinancesNJourROParQuotientFamilial(QWidget* parent = nullptr);
  ~TFEtatFinancesNJourROParQuotientFamilial() override;

  QComboBox* ComboAnnee;

  void ComboAnneeChange();
  void ComboTrimestreChange() override;
  QString GetRequestWhere() const;
  void CalculerJoursRO();
  void VisualiserClick() override;
};

class TFEtatFinancesNJourForfaitParQuotientFamilial : public TFEtatFinancesNJourQuotientFamilial {
  Q_OBJECT
public:
  explicit TFEtatFinancesNJourForfaitParQuotientFamilial(QWidget* parent = nullptr);
  ~TFEtatFinancesNJourForfaitParQuotientFamilial() override;

  void ComboTrimestreChange() override;
  QString GetRequestWhere() const;
  void CalculerJoursForfait();
  void VisualiserClick() override;
};

void EnregistrerFenetresOrdresRecettes();
