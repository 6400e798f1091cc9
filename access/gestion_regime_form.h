#pragma once
// TFGestionRegime ("Régimes"): the regimes (central module's RegimeCDS) with
// their tariffs, daily passage limits, weekly access plan, suspensions and
// product fees. The tariffs are a working copy (TarifGridModel) written at
// "Valider" together with the regime and everything else the window holds,
// in one transaction: a refusal anywhere leaves the database as it was.
#include "access/gestion_regime_regles.h"
#include "access/tarif_grille.h"
#include "app/data/modele_form.h"
#include "foundation/data/zyl_client_dataset.h"
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TDBEdit;
class TFPlanningAcces;
class TFSuspension;
class TFraisFrame;
class TFrameNPassagesSemMidiSoir;
class TGridZyl;
class TPlanningAccesOrFerie;
class TQuotientMoisCourantTarifFrame;
class TZylComboBox;

class TFGestionRegime : public TFrmModele {
  Q_OBJECT
public:
  explicit TFGestionRegime(const Creation& creation);
  ~TFGestionRegime() override;

  TNavFrame* NavFrame1;
  // Identity.
  QWidget* PanelIdentite;
  QLabel* LabelDesignation;
  TDBEdit* DBEdit1;
  QLabel* LabelCode;
  TDBEdit* EditGep;
  QComboBox* DbLookUpSconet;
  QCheckBox* CheckDroitConstate;
  QCheckBox* CheckPrimeInternat;
  QCheckBox* CheckResaMultiple;
  QCheckBox* CheckQuotientAffiche;
  QCheckBox* CheckAntiPassBack;
  QLabel* LabelLimiteConso;
  QLineEdit* EditLimiteConso;
  QLabel* LabelTva;
  QComboBox* ComboTva;
  TFrameNPassagesSemMidiSoir* FrameNPassages;
  // Daily passages.
  QGroupBox* GroupPassages;
  QLabel* LabelPassResto;
  TDBEdit* EditPassResto;
  QLabel* LabelPassCafet;
  TDBEdit* EditPassCafet;
  QLabel* LabelPassAcces;
  TDBEdit* EditPassAcces;
  QLabel* LabelPassPhotocop;
  TDBEdit* EditPassPhotocop;
  // Pages.
  QTabWidget* PageControl1;
  QWidget* TabPrestations;
  QWidget* TabAcces;
  QWidget* TabSuspensions;
  QWidget* TabProduits;
  TGridZyl* GridTarif;
  QWidget* PanelListes;
  QComboBox* ComboAllPrestation;
  QComboBox* ComboForfait;
  QComboBox* ComboTypePaiement;
  QLabel* LabelPrestationCaption;
  QStackedWidget* Notebook;
  QWidget* PageVide;
  QWidget* PageResto;
  QWidget* PageCafet;
  QWidget* PagePhotocop;
  QLabel* LabelTitreTarif;
  QLabel* LabelTitreJours;
  QLabel* LabelTitrePrelevement;
  QLineEdit* Mask3;
  QList<QLineEdit*> MasksTrimestre;  // Mask4 .. Mask12
  QLabel* LabelTarifCafet;
  QLineEdit* edtarif1;
  QLabel* LabelMontantMax;
  QLineEdit* edtarif2;
  QLabel* LabelNJourSem;
  QLineEdit* edNJourSem;
  QPlainTextEdit* MemoCafetForfait;
  QLineEdit* EditPhotocopTarif;
  QLineEdit* EditPhotocopGratuit;
  QCheckBox* CBDebitResa;
  QLabel* LabelResaBloquant;
  QPushButton* BoutonResaBloquant;
  QCheckBox* CheckBoxQuotientFamilial;
  QCheckBox* CheckBoxBoissonAdd;
  // The current month's days of a family-quotient flat rate, made on first use.
  TQuotientMoisCourantTarifFrame* FrameMoisCourant = nullptr;
  TFPlanningAcces* PlanningAcces;
  TFSuspension* FSuspension;
  TFraisFrame* FraisFrame;

  // ------------------------------------------------------------ operations
  void FormCreate() override;
  void FormShow() override;
  void MasterCDSChange(DataSet& dataSet) override;
  void GridTarifSelectCell(int ligne);
  void ControlSaisieClick(QWidget* controle);
  // The most a quarter price or a cafeteria price takes.
  static constexpr int PrixMaximum = 10000;
  void ComboAllPrestationClick();
  void ComboForfaitClick();
  void edNJourSemExit(QLineEdit* edit);
  void BoutonResaBloquantClick();
  void GridTarifKeyDown(int touche);
  void DbLookUpSconetChange();
  void PageControl1Change();
  void NavFrame1AjouterClick();
  void NavFrame1ModifierClick();
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  void NavFrame1SupprimerClick();
  void SetEdition(bool edition);
  void ChargerTarifs();
  QList<int> GetPrestationsTarifs() const { return Tarifs.GetPrestationsTarifs(); }
  void VerifierSaisie();
  void AppliquerSkin() override;

  TarifGridModel Tarifs;
  TContexteRegime Contexte;
  TVisibiliteRegime Visibilite;
  bool Edition = false;
  bool LectureSeule = true;
  // Cleared while the form fills the inputs from a row.
  bool Pret = false;
  int LigneCourante = 0;  // model row (grid row - 1)
  // The blocking-days dialog, replaceable by tests: (days in, enabled) -> days out.
  std::function<TJoursSemaine(const TJoursSemaine&, bool)> EditerJoursBloquants;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void construire();
  void lireContexte();
  void appliquerVisibilite();
  void remplirGrille();
  void remplirPrestations();
  void remplirTva();
  void afficherTva();
  void afficherCases();
  void ecrireCases();
  void reinitialiserSaisies();
  void afficherGenre(const TLigneTarif& l);
  void afficherMoisCourant(const TLigneTarif& l);
  void MoisCourantConfigure();
  void rechargerCourant();
  void rafraichirLigne(int ligne);
  int regimeCourant() const;
  bool aColonne(const char* nom) const;
  QPointer<DataSet> regimes_;
  TZylClientDataSet tarifsCDS_;
  TZylClientDataSet requete_;
  TZylClientDataSet sconet_;
  std::unique_ptr<TPlanningAccesOrFerie> plan_;
  QList<std::pair<int, QString>> prestations_;  // id, designation of ComboAllPrestation
  QHash<int, int> servicesPrestations_;
  bool aideQuotient_ = false;         // PARAM_APPLI.QF_AIDE_DESIGNATION is set
  std::optional<Money> ticketOgil_;  // the OGIL ticket amount of the year
};

// Registers the class "TFGestionRegime" for the openers (OpenMdiForm).
void EnregistrerFGestionRegime();
