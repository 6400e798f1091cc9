#pragma once
// TFGestionIndividu ("Fiche individuelle", help 38): the individual's file,
// a record window over the second central module's IndividuCDS, the
// navigation list of the central module and the wallet module's rows. The
// rules are those of TFicheIndividu (individuals/fiche/fiche_individu.h) and
// the shape that of PlanFiche (fiche_plan.h); the window lays the controls
// out, binds them and routes its navigator to the rules. One instance at a
// time (FGestionIndividu()).
//
// The controls are those of the banner and of the pages, each a class of
// gestion_individu_pages.h that builds and binds its own. The guardians'
// frames (five roles) and the portal login fields of the "Informations"
// page are fed by their own frames: the pages keep their places
// (PlaceResponsable_* and PlaceLoginVRK).
#include "app/data/modele_form.h"
#include "individuals/fiche/fiche_individu.h"
#include "individuals/fiche/fiche_plan.h"
#include "individuals/fiche/fiche_soldes.h"
#include "individuals/fiche/gestion_individu_pages.h"
#include <functional>
#include <memory>

class QKeyEvent;
class QTextEdit;
class RechercheIndividu;
class TActionsFiche;
class FieldDataLink;
struct TFicheBadgeTempo;

// The window is made of its banner and its pages (gestion_individu_pages.h):
// their controls are its own.
class TFGestionIndividu : public TFrmModele,
                          public TEnteteFiche,
                          public TPageSituationFiche,
                          public TPortesMonnaieFiche,
                          public TPagesCadresFiche,
                          public TPageResponsablesFiche,
                          public TPageInformationsFiche,
                          public TPageHistoriquesFiche {
  Q_OBJECT
public:
  explicit TFGestionIndividu(const Creation& creation);
  ~TFGestionIndividu() override;

  // ------------------------------------------------------------ controls
  // The notebook of the pages, tabs at the bottom.
  QTabWidget* InformationTPC;

  // ------------------------------------------------------------ state
  bool BrowseMode = true;
  int ReturnToId = 0;
  int LastPageIndex = 0;
  int PreviousPageIndex = 0;
  bool WarningsEnabled = true;
  bool QuotientChanged = false;
  TSaisieBadge TypedBadge;
  TContexteFiche Contexte;
  TPlanFiche Plan;
  TFicheIndividu* Fiche() const { return fiche_.get(); }

  // ------------------------------------------------------------ operations
  void FormCreate() override;
  void FormShow() override;
  void LoadIndividu(int id);
  // The list read again, then his file read again from the database.
  void RafraichirMaster() override;
  void AfficherIndividu(int id);
  // Asked by name by the money windows, which do not link the file.
  Q_INVOKABLE void AfficherDetailsIndividu();
  // The search's filter lines and ids ("Division : ", "Régime : ", "Statut : ", "Etabl. : ").
  void AfficherFiltresRecherche(const TFiltreEnAttente& ids, const QStringList& textes);
  void NavFrame1AjouterClick();
  void NavFrame1ModifierClick();
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  // The navigator's moves: the navigation list goes to its first, previous,
  // next or last row in its present order and the file shows that
  // individual; a pending edit is validated first and, refused, the file
  // stays where it is.
  void NavFrame1PremierClick();
  void NavFrame1PrecedentClick();
  void NavFrame1SuivantClick();
  void NavFrame1DernierClick();
  void SetEditMode(bool edition);
  void AppliquerDroits(quint8 domaine) override;
  // Asked again on an individual (the openers): shown at once when the file is open.
  void SetIdEnregistrement(int id) override;
  void SizeStrips();
  // The photo frame on the individual (0: none) and the thumbnail after
  // it: shown with a photo, the navigator and the banner then 589 wide.
  void ChargerPhoto(int id);
  void RafraichirMiniature();
  void FramePhoto1MenuShowWebcamClick();
  void FramePhoto1Changerformatadapteraucadretailleoriginal1Click();
  // A press on the thumbnail: the photo frame's menu there.
  void FramePhotoDisplay1Panel1MouseDown(const QPoint& global);
  // The steps the validation runs (the frames' saves), in their order.
  TValidationFiche EtapesValidation();
  TTypePaiement TypePaiementForfait() const;
  TTypePaiement TypePaiementTicket() const;

  // ------------------------------------------------------------ rights, openers
  // The profile's rights last applied (empty without logins).
  TPlanDroits Droits;
  // The regime combo locked (tag -10) by a regime change of the quarter,
  // else following the edit state and the rights.
  void VerrouillerRegime(bool verrouille);
  // The search's filters: lines and ids as chosen; the panel shows only
  // when the search left its list filtered.
  void AfficherFiltresRecherche(const RechercheIndividu& recherche, bool listeFiltree);
  // Division and regime on the banner (the program option, or F6): the
  // navigator 72 high, the filter panel 38, the banner at top 74 and 60
  // high with the first name under the name and the read-only division and
  // regime at left 530 (less the thumbnail's width), 173 wide.
  void AfficherDivisionRegimeBandeau();
  // The banner's division and regime, placed by hand for the thumbnail shown or not.
  void placerDivisionRegime();
  // The navigator's buttons and combo end there (placed by hand).
  static constexpr int LargeurNavigateur = 629;
  bool BandeauDivisionRegime = false;
  // The hand-reader image of the banner (ImageHK): the badge is enrolled
  // on the hand readers (when they are in use), or, when the biometric
  // users table is in use (MorphoActif), among the biometric terminals'
  // users; then its pop-up menu holds "Recharger les enrôlements" (menuMorphoLoad).
  bool HandKeyActif = false;
  bool MorphoActif = false;
  // The biometric users read again (their export program run first), then
  // the image shown again for the individual's badge.
  void menuMorphoLoadClick();
  // The image for the individual's badge (errors leave it as it was).
  void AfficherImageMain();
  // Said when the biometric terminals' database refused the individual
  // saved (followed by its error); the individual stays stored.
  static QString MessageMorphoRefuse();
  // Each activation of the file: the regimes' and divisions' windows are
  // closed; from the second on, the list goes back to ReturnToId when set,
  // and the file reloads the list's individual while browsing.
  void FormActivate();
  int Activations = 0;
  // "..." beside the badge: the card registration of the individual.
  void ButtonEnregistrerbadgeClick();
  // "Badge non enrolé": card numbers registered on this workstation and
  // none for the individual's badge.
  void MajBadgeNonEnrole();
  // Run on each change of REGIME or DIVISION while editing (see suivreRegimeEtDivision).
  void RegimeChanged(int regime);
  void DivisionChanged(int division);
  // The main window's refresh of its individual lists, run after a
  // validation and after an addition is given up (set at start-up).
  static void SetRafraichirIndividus(std::function<void()> rafraichir);
  // The dialog of the free badge numbers (the badge tools register it with
  // their windows): the number chosen, 0 for none. Without it the button
  // beside the badge edit is hidden.
  static void SetChoisirBadgeDisponible(std::function<int()> choisir);
  // The card registrations the badge button opens (the badge tools register
  // them with their windows): the proximity card bound to the individual's
  // badge (individual, badge; the badge saved or 0), and the smart-card
  // enrolment of the installations whose BADGE has KORRIGO (individual).
  // Without them the button does nothing.
  static void SetEnregistrerCarte(std::function<int(int individu, int badge)> enregistrer);
  static void SetEnregistrerCarteKorrigo(std::function<void(int individu)> enregistrer);
  void ButtonBadgesDisponiblesClick();
  // ------------------------------------------------------------ wallets and histories
  // (gestion_individu_soldes.cpp; the rules are those of fiche_soldes.h)
  // What the wallet pages show now, and the last passage list and financial table.
  TAffichagePorteMonnaies AffichageSoldes;
  TListePassages Passages;
  TTableauTextes TableauFinancier;
  bool SituationDejaAffichee = false;
  // The balances computed again and shown.
  void RefreshSoldes();
  void DisplayPorteMonnaies();
  void SelectPorteMonnaiePage();
  // 0: no regime given (the wallets' flags decide).
  void ShowQuotientFamilialPanels(int regime = 0);
  void ShowHistorique(bool rafraichir);
  // Opens "Historiques" on a view (the "Mouvements" and "Retard" buttons: 2 and 8).
  void AfficherVueHistorique(int code);
  void AfficherPassages();
  void AfficherTableauFinancier();
  void AfficherSituationRestauration();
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
  // ------------------------------------------------------------ actions, keys and closing
  // (gestion_individu_actions.cpp; their rules in fiche_actions.h)
  // The hidden editor a rich-text letter is merged in (made on first use).
  QTextEdit* EditeurLettre = nullptr;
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
  // The banner and the pages, in the order of the tabs (the focus follows it).
  void construire();
  // The steps of FormCreate: the rules over the central modules' rows and
  // the navigator over the list; the regime and division followed; the
  // page change; the shape by this workstation, database and profile; the
  // on-screen keyboard; the wallets' strips; the actions' controls.
  void creerFiche();
  void suivreRegimeEtDivision();
  void relierOnglets();
  void lireContexte(TZylClientDataSet& requete);
  void appliquerPlan();
  void lierClavierVirtuel();
  void ajouterPagesOptionnelles();
  void initialiserSoldes();
  // The pages shown, a regime given after its change.
  void afficherPagesPorteMonnaie(int regime = 0);
  void afficherSuspensions(int id);
  void deplacer(void (TNavFrame::*deplacement)());
  bool touche(QKeyEvent* event);
  // The controls the actions add to the pages, and their handlers.
  void relierActions();
  QWidget* ouvrirSurEnregistrement(const QString& classe, const QString& libelle, int mode, int id);
  // Closes the open window of `classe`; false when it stays open (a record
  // typed there): the user is told to finish it before `libelle` opens.
  bool fermerFenetre(const QString& classe, const QString& libelle);
  std::unique_ptr<TActionsFiche> actions_;
  bool ogilSaisie_ = false;
  void montrerPage(const QString& nom);
  TFicheBadgeTempo ficheBadgeTempo();
  void creerBadgeTempo(TZylClientDataSet& requete);
  void placerBadgeTempo();
  bool badgeTempoPlace_ = false;
  QWidget* page(const QString& nom) const;

  std::unique_ptr<TFicheIndividu> fiche_;
  // REGIME and DIVISION followed, with the values last seen; "Ajouter"
  // creating its record (its values are no changes).
  std::unique_ptr<FieldDataLink> suiviRegime_, suiviDivision_;
  QVariant regimeVu_, divisionVu_;
  bool creation_ = false;
  bool regimeSuivi_ = false;  // the last change of REGIME has run its reaction
  QList<QWidget*> pagesInfo_;
};

// The open file (nullptr when none).
TFGestionIndividu* FGestionIndividu();
// Registers "TFGestionIndividu" for the openers.
void EnregistrerFGestionIndividu();
// The file on the individual a search in file mode validated (the list's
// current row), opened or brought forward through `ouvrir` (the main
// window's opener; mode 1 when the search asked for a new file), then
// given the search's filters. nullptr when no file could be opened.
TFGestionIndividu* OuvrirFicheDepuisRecherche(const RechercheIndividu& recherche,
                                              const std::function<QWidget*(int mode, int id)>& ouvrir);
