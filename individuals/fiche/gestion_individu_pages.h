#pragma once
// The parts of the individual's file (TFGestionIndividu): the banner over
// the pages, then one class per page of the notebook. Each holds its
// controls, builds them and binds them to the file's handlers; the window
// is made of them and calls their steps in its creation. The window derives
// from each, so that its controls keep the names the openers, the sweeps and
// the tests reach (FGestionIndividu()->Nom, ->PassageGrid).
//
// A page is built in two steps where the file always made some of its
// controls later (once the context is read): the second step keeps their
// place in the focus chain, hence the tab order.
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

class DataSet;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TBoursesFrame;
class TDBEdit;
class TDBLookupCombo;
class TDBMemo;
class TDBRadioGroup;
class TFGestionIndividu;
class TFPlanningAccesIndividu;
class TFSuspensionIndiv;
class TFrameArchiveCourrier;
class TFrameBadgeOubliPrint;
class TFrameCalendrier;
class TFrameCalendrierPassages;
class TFrameDateQF;
class TFrameHistoriqueMouvement;
class TFrameLimiteConso;
class TFrameOneServiceFinance;
class TFramePhoto;
class TFramePhotoDisplay;
class TFramePhotocopieurIndiv;
class TFramePorteMonnaieCafet;
class TFrameResponsable;
class TFrameResponsableList;
class TFrameRetard;
class TFrameTicketRetard;
class TFramefraisIndiv;
class TNavFrame;
class TQFMoisIndividuFrame;
class TSituationFraisFrame;
class TSituationResto;
class TZylClientDataSet;
class TZylComboBox;
class TZylDBCheckBox;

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

// Over the pages: the navigator, the search filters, the identity banner,
// the photo thumbnail and the forgotten-badge print.
class TEnteteFiche {
public:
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
  // Beside the badge edit, while editing: "Badges disponibles".
  QToolButton* ButtonBadgesDisponibles;
  QPushButton* ButtonNothing;
  TFrameBadgeOubliPrint* FrameBadgeOubliPrint;
  // The temporary badge under the badge edit (nullptr when the installation
  // does not use it); the banner makes room for it when shown.
  QFrame* FrameBadgeTempo1 = nullptr;
  // The photo's thumbnail beside the banner (its frame is on "Informations").
  TFramePhotoDisplay* FramePhotoDisplay1;
  // The hand-reader image of the banner (see TFGestionIndividu::AfficherImageMain)
  // and its pop-up menu's "Recharger les enrôlements".
  QLabel* ImageHK = nullptr;
  QAction* menuMorphoLoad = nullptr;
  // Shown only when the program runs under a debugger.
  QPushButton* ButtonTableBadgeDebugEDI;

protected:
  // `badgesDisponibles`: the dialog of the free badge numbers is registered.
  void construireEntete(TFGestionIndividu& fiche, QVBoxLayout* racine, DataSet* ind, bool badgesDisponibles);
  // The navigator over the central list, its buttons, the banner's buttons
  // and the filters' "-".
  void relierEntete(TFGestionIndividu& fiche);
  // The biometric terminals' users take the hand readers' place on the image.
  void activerMorpho();
  void completerEntete(bool sousDebogueur);
  void relierActionsEntete(TFGestionIndividu& fiche);
};

// "Situation": the combos, the money buttons, the suspension boxes and the notes.
class TPageSituationFiche {
public:
  QWidget* Situation;
  TDBLookupCombo *DivisionLC, *DBLookupRegime, *DBLStatut, *EtablissementLC, *ComboGroupe;
  QLabel* LabelGroupe;
  TDBRadioGroup* DBRadioGroupTypeBadge;
  QPushButton *ButtonReconstatation, *ButtonAides, *ButtonVirement, *ButtonEncaissement, *ButtonRemiseOrdre,
      *ButtonMouvements, *ButtonRetard, *ButtonCommentaires, *ButtonCopier;
  QList<QCheckBox*> CasesSuspension;  // "Fiche suspendue", "Resto suspendue", ...
  QLabel* WarningCourriers;
  QLabel* WarningReconstatation;
  QLabel* Label_SEPA_LAST_PRELEV;
  QLabel* LabelBourses;
  QLabel* LabelisBoursier;
  QPushButton* ButtonSituationFiche;
  QCheckBox* CheckboxOGILAnneeSuivante;

protected:
  void construirePageSituation(DataSet* ind);
  // The scholarship note under the wallets.
  void ajouterLabelBoursier();
  // The combos over the central module's lists and the individual, and
  // their reactions (regime, division, group).
  void relierPageSituation(TFGestionIndividu& fiche);
  // The situation report's button and the OGIL box (`ogil`: shown).
  void completerPageSituation(bool ogil);
  void relierActionsSituation(TFGestionIndividu& fiche);
};

// The wallet pages inside "Situation" and the warnings of their balances.
class TPortesMonnaieFiche {
public:
  QTabWidget* PorteMonnaieTPC;
  QWidget *PageForfait, *PageTicket, *PageCafeteria, *PageProduits, *PagePhotocopie, *PageFoyer, *PageOneService;
  QWidget *WarningForfaitSolde, *WarningTicketSolde, *WarningCafetSolde, *WarningFraisSolde, *WarningPhotocopieSolde,
      *WarningFoyerSolde, *WarningOneServiceSolde;
  TZylDBCheckBox *CheckRespectForfait, *CheckPrepaiementForfait, *DBCheckBoxPrelevForfait;
  TZylDBCheckBox *CheckRespectTicket, *CheckPrepaiementTicket, *CheckPrelevTicket;
  TDBRadioGroup *DBRadioGroupPrelevForfait, *DBRadioGroupPrelevTicket;
  TDBEdit *EditDecouvertForfait, *EditDecouvertTicket;
  TFramePorteMonnaieCafet *FrameCafet, *FrameFoyer;
  TSituationFraisFrame* SituationFraisFrame;
  TFramePhotocopieurIndiv* FramePhotocopieur;
  TFrameOneServiceFinance* FrameOneService;
  QLabel *LabelPaiementForfait, *LabelPaiementTicket, *LabelSoldeSuivantForfait, *LabelSoldeSuivantTicket;
  QLabel* LabelFinDroits;
  TDBEdit* EditFinDroits;
  QWidget *PanelQuotientForfait, *PanelQuotientTicket;
  QComboBox *ComboQuotientForfait, *ComboQuotientTicket;
  QPushButton *ButtonQuotientFamForfait = nullptr, *ButtonQuotientFamTicket = nullptr;
  TFrameDateQF *FrameDateQFForfait, *FrameDateQFTicket;
  TWarnings Warnings;

protected:
  void construirePortesMonnaie(QWidget* situation);
  // The payment kind, the next quarter, the end of rights and the brackets
  // of the restaurant pages; the payment kind follows the boxes.
  void completerPortesMonnaie(QWidget* fenetre);
  // The debit boxes: the kind group follows its "Prélèvement".
  void relierPortesMonnaie(TFGestionIndividu& fiche);
  void relierActionsPortesMonnaie(TFGestionIndividu& fiche);
  QList<QWidget*> pagesPM_;

private:
  void construirePageForfait(DataSet* forfait);
  void construirePageTicket(DataSet* ticket);
};

// The pages that host one frame each: access, calendar, suspensions (with
// its check), scholarships, products, and the monthly family quotient.
class TPagesCadresFiche {
public:
  QWidget *TabSheetAcces, *TabSheetCalendrier, *Suspensions, *Bourses, *TabSheetFrais;
  TFPlanningAccesIndividu* PlanningAcces;
  TFrameCalendrier* FrameCalendrier = nullptr;
  TFSuspensionIndiv* FrameSuspension;
  TBoursesFrame* BoursesFrame;
  TFramefraisIndiv* FramefraisIndiv;
  QDateEdit* DateCheckSuspension;
  QLineEdit* HeureCheckSuspension;
  QPushButton* BtnCheckSuspension;
  // The monthly family quotient's page "QF mois" (made only when that
  // quotient is in use; nullptr otherwise).
  QWidget* PageQFMois = nullptr;
  TQFMoisIndividuFrame* MonthlyQuotientFrame = nullptr;

protected:
  void construirePagesCadres(TFGestionIndividu& fiche);
  // After the other pages, hidden (the shape shows it).
  void ajouterPageQFMois(QTabWidget* onglets);
  void completerPageSuspensions();
  void relierActionsCadres(TFGestionIndividu& fiche);
};

// "Responsables": the five roles' places, fed by the guardians' frames.
class TPageResponsablesFiche {
public:
  QWidget* Responsables;
  QTabWidget* ResponsableTPC;
  QHash<QString, QWidget*> PlacesResponsables;  // by role caption
  // The guardians' list (program-wide while the file lives) and its five
  // frames, one per role, in their places of ResponsableTPC.
  TFrameResponsableList* ResponsableList = nullptr;
  TFrameResponsable *FrameResponsable1 = nullptr, *FrameResponsable2 = nullptr, *FrameResponsableBourse = nullptr,
                    *FrameResponsablePrelev = nullptr, *FrameResponsablePrelev2 = nullptr;

protected:
  void construirePageResponsables();
  // The frames of the roles the shape keeps, driven by the list; "Bourses
  // non gérées" in the scholarship role's place where they are not.
  void relierPageResponsables(const QStringList& roles, bool boursesNonGerees);
};

// "Informations": the identity, the comments, the portal login, the
// mandates, the letters and the photo.
class TPageInformationsFiche {
public:
  QWidget* Informations;
  TDBEdit *DBEdit25, *DBEdit28, *DBEdit26, *DBEditDateNaissance, *DBEditLieuNaissance, *DBEditNationalite;
  TDBMemo *DBMemo1, *DBMemo2;
  TDBEdit *DBEditSession, *DBEditPass, *DBEditMail, *DBEditDossier, *DBEditDivisionLastYear, *DBEditRUM, *DBEditRUM2;
  TDBEdit* DBEditbadgeOubliPass;
  QCheckBox* CheckBoxAfficherPass;
  TZylDBCheckBox* DBCheckBoxNoCourrier;
  QWidget *PanelRUM, *PanelRUM2;
  TFrameArchiveCourrier* FrameArchiveCourrier;
  TFramePhoto* FramePhoto1;
  // The portal login fields feed the login frame in its place; its buttons
  // beside them ("+" and "...", the latter also OpenLoginForm).
  QWidget* PlaceLoginVRK;
  QPushButton *ButtonCreateLogin = nullptr, *ButtonLoginVRK = nullptr;
  QPushButton* OpenLoginForm = nullptr;
  QPushButton *ButtonDeleteMessage = nullptr, *ButtonDeleteCommentaire = nullptr, *ButtonPrintFiche,
      *ButtonPrintCourrier, *ButtonRUM = nullptr, *ButtonRUM2 = nullptr, *ButtonPrintRUM, *ButtonPrintRUM2;
  QMenu* PopupLogin;
  QAction *loginCreate_item, *loginCreateAll_item, *loginDeleteAll_item, *OpenLoginForm_item;

protected:
  void construirePageInformations(DataSet* ind);
  // The photo on the individual's row, its thumbnail in the banner.
  void relierPhoto(TFGestionIndividu& fiche);
  // The pupil's mail, the file number and the forgotten-badge password,
  // each with its label, where the school has them.
  void afficherChampsInformations(TZylClientDataSet& requete);
  // The "-" of the message and the comment, the letters, the logins' menu,
  // the mandates' buttons.
  void completerPageInformations(TFGestionIndividu& fiche);
  void relierActionsInformations(TFGestionIndividu& fiche);
};

// "Historiques": the view and service choices over the views' notebook.
class TPageHistoriquesFiche {
public:
  QWidget* Historiques;
  TZylComboBox *HistoriqueCB, *ComboServiceHistorique;
  QStackedWidget* HistCorpsP;
  QCheckBox* CheckBoxRefus;  // "Ne pas afficher les refus"
  QPushButton* ButtonRafraichir;
  QTableWidget* PassageGrid;
  TFrameCalendrierPassages* FrameCalendrierPassages;
  TFrameHistoriqueMouvement* FrameHistoriqueMouvement;
  QTableWidget* GridTableauFinancier;
  QSpinBox* EditAnnee;
  QTabWidget* SituationTPC;  // "Forfait" (SituationResto), "Ticket", "Tous services"
  TSituationResto *SituationResto, *SituationRestoTicket, *SituationRestoOneService;
  TFrameLimiteConso* FrameLimiteConso;
  TFrameRetard* FrameRetard = nullptr;
  TFrameArchiveCourrier* FrameArchiveCourrierHisto;
  TFrameTicketRetard* FrameTicketRetard = nullptr;

protected:
  void construirePageHistoriques(TFGestionIndividu& fiche);
  // The views of this context, the current year, the choices' reactions.
  void relierPageHistoriques(TFGestionIndividu& fiche);
};
