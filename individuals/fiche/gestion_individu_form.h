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
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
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
class QDateEdit;
class QLineEdit;
class QMenu;
class QAction;
class TActionsFiche;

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

  // ------------------------------------------------------------ actions, keys and closing
  // (gestion_individu_actions.cpp; their rules in fiche_actions.h)
  QPushButton *ButtonSituationFiche, *BtnCheckSuspension, *ButtonDeleteMessage, *ButtonDeleteCommentaire,
      *ButtonCreateLogin, *OpenLoginForm, *ButtonPrintFiche, *ButtonPrintCourrier, *ButtonRUM, *ButtonRUM2,
      *ButtonPrintRUM, *ButtonPrintRUM2, *ButtonQuotientFamForfait, *ButtonQuotientFamTicket,
      *ButtonTableBadgeDebugEDI;
  QDateEdit* DateCheckSuspension;
  QLineEdit* HeureCheckSuspension;
  QMenu* PopupLogin;
  QAction *loginCreate_item, *loginCreateAll_item, *loginDeleteAll_item, *OpenLoginForm_item;
  QCheckBox* CheckboxOGILAnneeSuivante;
  TActionsFiche& Actions() const { return *actions_; }

  // A pending edit validated first; false when it is still pending (refused).
  bool ValiderEditionEnCours();
  // "Individu inexistant" when the name edit is empty (false).
  bool IndividuPresent();
  void ButtonCopierClick();
  void EncaissementClick();
  void BtnVirementClick();
  void RemiseOrdreClick();
  void ReconstatationClick();
  void AidesClick();
  void BoursesFrame1ID_SITUATIONBOURSEClick();
  void buttonSituationFicheClick();
  void ButtonHistoMouvementsClick();
  void ButtonTicketRetardClick();
  void ButtonCommentaireClick();
  void FrameHistoriqueMouvement1MouvementGridDblClick();
  void BtnCheckSuspensionClick();
  void loginCreate_itemClick();
  void ButtonCreateLoginClick();
  void loginCreateAll_itemClick();
  void loginDeleteAll_itemClick();
  void OpenLoginFormClick();
  void CheckBoxDisplayPassClick();
  void ButtonDeleteMessageClick();
  void ButtonDeleteCommentaireClick();
  // `ficheInfo`: the button of the information sheet (its stored model).
  void ButtonPrintFicheClick(bool ficheInfo);
  void ButtonRUMClick(bool second);
  void ButtonPrintRUMClick(bool second);
  void ButtonQuotientFamTicketClick();
  void DBEdit18DblClick();
  void CheckboxOGILAnneeSuivanteEnter();
  void CheckboxOGILAnneeSuivanteClick();
  void CheckboxOGILAnneeSuivanteExit();
  void ButtonTableBadgeDebugEDIClick();
  // The keys of the file, before the base form's: true when taken.
  bool FormKeyDown(QKeyEvent* event);
  // F10 in the window or in the badge edit: the card numbers of the badge.
  void AfficherTableBadge();
  void NavFrame1RechercheClick() override;
  void FormClose(bool& fermer) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void construire();
  void appliquerPlan();
  void afficherPagesPorteMonnaie();
  void afficherSuspensions(int id);
  bool touche(QKeyEvent* event);
  void relierActions();
  QWidget* ouvrirSurEnregistrement(const QString& classe, const QString& libelle, int mode, int id);
  void fermerFenetre(const QString& classe);
  std::unique_ptr<TActionsFiche> actions_;
  bool ogilSaisie_ = false;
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
