#pragma once
// TFGestionIndividu ("Fiche individuelle", help 38): the individual's file,
// a record window over the second central module's IndividuCDS, the
// navigation list of the central module and the wallet module's rows. The
// rules are those of TFicheIndividu (individuals/fiche/fiche_individu.h) and
// the shape that of PlanFiche (fiche_plan.h); the window lays the controls
// out, binds them and routes its navigator to the rules. One instance at a
// time (FGestionIndividu()).
//
// The guardians' frames (five roles) and the portal login fields of the
// "Informations" page are fed by their own frames: the window keeps their
// places (PlaceResponsable_* and PlaceLoginVRK).
#include "app/data/modele_form.h"
#include "individuals/fiche/fiche_individu.h"
#include "individuals/fiche/fiche_plan.h"
#include <QtCore/QHash>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class TDBEdit;
class TDBLookupCombo;
class TDBMemo;
class TDBRadioGroup;
class TZylDBCheckBox;
class TFPlanningAccesIndividu;
class TFrameCalendrier;
class TFSuspensionIndiv;
class TBoursesFrame;
class TFramefraisIndiv;
class TFramePorteMonnaieCafet;
class TFramePhotocopieurIndiv;
class TSituationFraisFrame;
class TFrameOneServiceFinance;
class TFrameBadgeOubliPrint;
class TFrameArchiveCourrier;
class TSituationResto;
class TFrameHistoriqueMouvement;

// The red balance strips: 4 pixels high under a shown wallet page, side by side.
class TWarnings {
public:
  void Ajouter(QWidget* bande) { bandes_.append(bande); }
  const QList<QWidget*>& Bandes() const { return bandes_; }
  void Arrange();
  void CollapseForOneService();
  void SetAllVisible(bool visible);

private:
  QList<QWidget*> bandes_;
};

class TFGestionIndividu : public TFrmModele {
  Q_OBJECT
public:
  explicit TFGestionIndividu(const Creation& creation);
  ~TFGestionIndividu() override;

  // ------------------------------------------------------------ controls
  TNavFrame* NavFrame1;
  QWidget* PanelFiltres;
  QLabel* LabelFiltres;
  QPushButton* BtnCancelFiltres;
  QWidget* IdentitePanel;
  QLabel* LabelNom;
  TDBEdit* Nom;
  QLabel* LabelPrenom;
  TDBEdit* Prenom;
  QLabel* LabelBadge;
  TDBEdit* BadgeE;
  TDBEdit* EditIndivID;
  QLabel* LabelDivision2;
  TDBEdit* EditDivision2;
  QLabel* LabelRegime2;
  TDBEdit* EditRegime2;
  QLabel* PanelNoBadgeNum;
  QPushButton* ButtonEnregistrerbadge;
  QPushButton* ButtonNothing;
  TFrameBadgeOubliPrint* FrameBadgeOubliPrint;

  QTabWidget* InformationTPC;
  QWidget *Situation, *TabSheetAcces, *TabSheetCalendrier, *Suspensions, *Bourses, *TabSheetFrais, *Responsables,
      *Informations, *Historiques;
  // Situation
  TDBLookupCombo *DivisionLC, *DBLookupRegime, *DBLStatut, *EtablissementLC, *ComboGroupe;
  QLabel* LabelGroupe;
  TDBRadioGroup* DBRadioGroupTypeBadge;
  QTabWidget* PorteMonnaieTPC;
  QWidget *PageForfait, *PageTicket, *PageCafeteria, *PageProduits, *PagePhotocopie, *PageFoyer, *PageOneService;
  QPushButton *ButtonReconstatation, *ButtonAides, *ButtonVirement, *ButtonEncaissement, *ButtonRemiseOrdre,
      *ButtonMouvements, *ButtonRetard, *ButtonCommentaires, *ButtonCopier;
  QList<QCheckBox*> CasesSuspension;  // "Fiche suspendue", "Resto suspendue", ...
  QLabel* WarningCourriers;
  QLabel* WarningReconstatation;
  QLabel* Label_SEPA_LAST_PRELEV;
  QLabel* LabelBourses;
  QWidget *WarningForfaitSolde, *WarningTicketSolde, *WarningCafetSolde, *WarningFraisSolde, *WarningPhotocopieSolde,
      *WarningFoyerSolde, *WarningOneServiceSolde;
  // Wallet pages
  TZylDBCheckBox *CheckRespectForfait, *CheckPrepaiementForfait, *DBCheckBoxPrelevForfait;
  TZylDBCheckBox *CheckRespectTicket, *CheckPrepaiementTicket, *CheckPrelevTicket;
  TDBRadioGroup *DBRadioGroupPrelevForfait, *DBRadioGroupPrelevTicket;
  TDBEdit *EditDecouvertForfait, *EditDecouvertTicket;
  TFramePorteMonnaieCafet *FrameCafet, *FrameFoyer;
  TSituationFraisFrame* SituationFraisFrame;
  TFramePhotocopieurIndiv* FramePhotocopieur;
  TFrameOneServiceFinance* FrameOneService;
  // Other pages
  TFPlanningAccesIndividu* PlanningAcces;
  TFrameCalendrier* FrameCalendrier;
  TFSuspensionIndiv* FrameSuspension;
  TBoursesFrame* BoursesFrame;
  TFramefraisIndiv* FramefraisIndiv;
  QTabWidget* ResponsableTPC;
  QHash<QString, QWidget*> PlacesResponsables;  // by role caption
  QWidget* PlaceLoginVRK;
  TDBEdit *DBEdit25, *DBEdit28, *DBEdit26, *DBEditDateNaissance, *DBEditLieuNaissance, *DBEditNationalite;
  TDBMemo *DBMemo1, *DBMemo2;
  TDBEdit *DBEditSession, *DBEditPass, *DBEditMail, *DBEditDossier, *DBEditDivisionLastYear, *DBEditRUM, *DBEditRUM2;
  QCheckBox* CheckBoxAfficherPass;
  TZylDBCheckBox* DBCheckBoxNoCourrier;
  QWidget *PanelRUM, *PanelRUM2;
  TFrameArchiveCourrier* FrameArchiveCourrier;
  QStackedWidget* HistCorpsP;
  TSituationResto* SituationResto;
  TFrameHistoriqueMouvement* FrameHistoriqueMouvement;

  // ------------------------------------------------------------ state
  bool BrowseMode = true;
  int ReturnToId = 0;
  int LastPageIndex = 0;
  int PreviousPageIndex = 0;
  bool WarningsEnabled = true;
  bool QuotientChanged = false;
  TSaisieBadge TypedBadge;
  TWarnings Warnings;
  TContexteFiche Contexte;
  TPlanFiche Plan;
  TFicheIndividu* Fiche() const { return fiche_.get(); }

  // ------------------------------------------------------------ operations
  void FormCreate() override;
  void FormShow() override;
  void LoadIndividu(int id);
  void AfficherIndividu(int id);
  void AfficherDetailsIndividu();
  // The search's filter lines and ids ("Division : ", "Régime : ", "Statut : ", "Etabl. : ").
  void AfficherFiltresRecherche(const TFiltreEnAttente& ids, const QStringList& textes);
  void RefreshSoldes();
  void NavFrame1AjouterClick();
  void NavFrame1ModifierClick();
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  void SetEditMode(bool edition);
  void AppliquerDroits(quint8 domaine) override;
  // Asked again on an individual (the openers): shown at once when the file is open.
  void SetIdEnregistrement(int id) override;
  void SizeStrips();
  // The steps the validation runs (the frames' saves), in their order.
  TValidationFiche EtapesValidation();
  TTypePaiement TypePaiementForfait() const;
  TTypePaiement TypePaiementTicket() const;

  // ------------------------------------------------------------ deletion and passages
  // (gestion_individu_suppression.cpp; rules in fiche_suppression.h)
  // One row of the passage list: its "id" column, its "Date" and "Service" cells.
  struct TLignePassage {
    int Id = 0;
    QString Date;
    QString Service;
  };
  void NavFrame1SupprimerClick();
  void PassageGridDblClick(const TLignePassage& ligne);
  // The Delete key runs the popup's item; true when the key was taken.
  bool PassageGridKeyDown(int key, const TLignePassage& ligne);
  void Supprimerlepassage1Click(const TLignePassage& ligne);
  // Whether the passage list's popup opens on this workstation and profile.
  bool PopupPassagesOuvert() const;
  // Set by the passage list: reads the passages again after a deletion.
  std::function<void()> RechargerPassages;
  // A passage was deleted: the individual is loaded again at the next change of page while browsing.
  bool RechargerIndividuAuChangement = false;
  // The navigator's "Supprimer" and the page change (FormCreate calls it).
  void ConnecterSuppression();
  // Gives a passage grid (columns "Date", "Service" and "id" by their
  // titles) its popup "Supprimer le passage ", its Delete key and its double click.
  void BrancherPassageGrid(QTableWidget* grille);
  TLignePassage LignePassage(const QTableWidget* grille, int row) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void construire();
  void appliquerPlan();
  void afficherPagesPorteMonnaie();
  void afficherSuspensions(int id);
  bool touche(QKeyEvent* event);
  void montrerPage(const QString& nom);
  QWidget* page(const QString& nom) const;

  std::unique_ptr<TFicheIndividu> fiche_;
  QList<QWidget*> pagesInfo_;
  QList<QWidget*> pagesPM_;
};

// The open file (nullptr when none).
TFGestionIndividu* FGestionIndividu();
// Registers "TFGestionIndividu" for the openers.
void EnregistrerFGestionIndividu();
