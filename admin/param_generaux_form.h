#pragma once
// TFParamGeneraux ("Paramètres généraux"): the installation-wide and
// workstation settings, on twelve pages, over the single-row stores of the
// central data module (rules: TParamGenerauxDM). It has its own three
// buttons and status panel instead of a navigator:
//   "     Modifier"  every store in edit, the data controls enabled;
//   "     Valider"   the ordered save (one transaction), back to view;
//   "     Annuler"   the changes dropped, back to view.
// Data controls (boxes, edits, combos, grids) are enabled in edit mode only;
// action buttons ("...", "?", passwords) carry the tag -9 and act at once in
// both modes. docs/admin.md tells how a page and its settings are added.
//
//   auto* f = TFrmModele::CreateAvecId<TFParamGeneraux>(0, -1);   // first page
//   auto* g = TFParamGeneraux::CreateAvecPage(3);                  // visible tab 3 ("Etats")
#include "admin/param_actions.h"
#include "admin/param_generaux_dm.h"
#include "app/data/modele_form.h"
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtGui/QColor>
#include <optional>
#include <array>
#include <functional>

class DataSet;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDBEdit;
class TDBLookupCombo;
class TFrameEchelonsInternats;
class TFrameLecteurDefaut;
class TFrameParamBadges;
class TZylDBCheckBox;
class TZyldbGrid;

class TFParamGeneraux : public TFrmModele {
  Q_OBJECT
public:
  // `creation.Mode` is the visible tab shown first (0: the first page).
  explicit TFParamGeneraux(const Creation& creation);
  ~TFParamGeneraux() override;
  static TFParamGeneraux* CreateAvecPage(int page);

  TParamGenerauxDM& DM() { return dm_; }

  // ------------------------------------------------------------ window
  QTabWidget* ParamGenTPC;
  QWidget *general, *Restauration, *Bourse, *TabSheetEtat, *Cafeteria, *PageVieScolaire, *TabSheetFinances,
      *TabSheet2, *TabSheetControleAcces, *TabSheetBadges, *TabSheetAffichage, *TabSheetLecteurs;
  QPushButton* Modifier;
  QPushButton* Valider;
  QPushButton* Annuler;
  QLabel* PanelEtat;

  // ------------------------------------------------------------ "Général"
  TDBEdit* EditAnnee;
  TDBEdit* EditTrimestre;
  QLabel* EditAnneeScolaire;
  std::array<QDateEdit*, 3> DateDebut, DateFin;
  TDBLookupCombo* ComboEtabPrincipal;
  QPushButton* ButtonPassTous;
  QPushButton* ButtonPassPoste;

  // ------------------------------------------------------------ "Restauration"
  TZyldbGrid* GrilleRepas;
  QGroupBox* GroupReservation;
  TZylDBCheckBox* CheckUseResaJours;
  QPushButton* ButtonPlanning;
  QPushButton* ButtonFeries;
  QGroupBox* GroupResaHebdo;

  // ------------------------------------------------------------ "Bourses"
  QList<QGroupBox*> GroupesBourses;
  QGroupBox* GroupAides;
  TFrameEchelonsInternats* FrameEchelons;
  QCheckBox* CheckUseQuotient;
  QCheckBox* CheckQuotientBefore;
  QCheckBox* CheckUseReduction;
  QCheckBox* CheckForcerDeduction;
  TZylDBCheckBox* CheckBourseNotActif;
  TZylDBCheckBox* CheckAidesNotActif;

  // ------------------------------------------------------------ unbound controls of the other pages
  QComboBox* ComboEtabEnTete;
  QCheckBox* CheckFqeValider;
  QComboBox* ComboCafetLiee;
  QCheckBox* CheckCafetForfaitMidi;
  QCheckBox* CheckProposerMontant;
  QCheckBox* CheckGestionDecouvert;
  QRadioButton* RadioOuvreFiche;
  QRadioButton* RadioAffecteBadge;
  QCheckBox* CheckNoSkin;
  QGroupBox* GroupLettreFiche;
  QComboBox* ComboLettreFiche;
  QCheckBox* CheckGererGroupes;
  QCheckBox* CheckDisplayBoursier;
  QCheckBox* CheckDisplayBoursierMontant;
  TFrameParamBadges* FrameParamBadges;
  TFrameLecteurDefaut* FrameLecteurDefaut;

  // ------------------------------------------------------------ hooks (tests answer them)
  // The administrator password of the guarded pages (DemanderMotPasseMemorise).
  std::function<bool()> DemanderMotPasseAdmin;
  // A new start password (DemanderNouveauMotPasse, masked).
  std::function<bool(QString& motPasse)> DemanderNouveauPasse;
  // The reservation planning dialog.
  std::function<void()> OuvrirPlanning;
  // The maker override password (VerifierZylPassword).
  std::function<bool()> VerifierZyl;
  // The colour dialog (nullopt: cancelled).
  std::function<std::optional<QColor>(const QColor&)> ChoisirCouleur;
  // The backup file of a purge: title, proposed path; empty when cancelled.
  std::function<QString(const QString& titre, const QString& proposition)> ChoisirSauvegarde;
  // The quotient limit date (raises "Action abandonnée" when cancelled).
  std::function<QDate()> DemanderDateQuotient;
  // The copy a purge's backup makes (ParamActions::CopierBaseArchive).
  ParamActions::CopieBase CopieSauvegarde;

  // ------------------------------------------------------------ immediate actions
  // (admin/param_generaux_actions_form.cpp)
  QCheckBox* CheckNumBordereau = nullptr;
  QCheckBox* CheckTypeSkin = nullptr;
  QCheckBox* CheckRetardTicket = nullptr;
  // The installation's IBAN mode; switched, the conversion window's preset
  // turns the guardians' bank details over.
  QCheckBox* CheckModeIBAN = nullptr;
  void ModeIBANClick(bool iban);
  QWidget* PanelPreEncaissement = nullptr;
  QLabel* LabelPreEncaissement = nullptr;
  QPushButton* ButtonPreEncaissement = nullptr;
  QPushButton* ButtonNPassages = nullptr;
  QLabel* LabelFamille = nullptr;
  QPushButton* ButtonOptionsComplementaires = nullptr;
  void ModesBordereauClick();
  void NumeroBordereauClick();
  void FqeValiderClick(bool coche);
  void FamilleDoubleClick();
  void MajCouleurFamille();
  void TerminalCBClick();
  void LecteurChequesClick();
  void PreEncaissementClick();
  void MajPreEncaissement();
  void PurgerCourriersClick();
  void PurgerEtatsClick();
  void EtablissementsClick();
  void QuotientValiderClick();
  void QuotientDateClick();
  void TouchPanelClick();
  void ConfigLecteursClick();

  // ------------------------------------------------------------ handlers
  void ModifierClick();
  void ValiderClick();
  void AnnulerClick();
  void ParamGenTPCChange();
  void FormCreate() override;
  void FormShow() override;
  void FormClose(bool& fermer) override;
  // The record form's skin, then the page's particular looks.
  void AppliquerSkin() override;
  // 0 view, 2 edit.
  bool EnEdition() const { return Mode != 0; }
  // The tab index of a page counted among the visible ones.
  int IndexVisible(QWidget* page) const;

  // Scholarship groups and aids group after the "Ne pas gérer…" boxes.
  void MajGroupesBourses();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The page mechanism (docs/admin.md): a page is a QWidget added by
  // ajouterPage; its bound settings come from caseDB / editDB, bound once
  // the stores are open (lier), hidden when their column is missing.
  enum Option { Aucune = 0, Optionnel = 1, Inverse = 2 };
  QWidget* ajouterPage(const char* nom, const QString& titre);
  TZylDBCheckBox* caseDB(QWidget* parent, QLayout* layout, const QString& titre, DataSet& ds, const QString& colonne,
                         int options = Aucune);
  TDBEdit* editDB(QWidget* parent, QLayout* layout, const QString& titre, DataSet& ds, const QString& colonne,
                  int options = Aucune, bool montant = false);
  QPushButton* boutonAction(QWidget* parent, const char* nom, const QString& titre, bool actif);
  void construireGeneral();
  void construireRestauration();
  void construireBourses();
  void construireEtats();
  void construireCafeteria();
  void construireVieScolaire();
  void construireFinances();
  void construireApplication();
  void construireControleAcces();
  void construireBadges();
  void construireAffichage();
  void construireLecteurs();
  void lier();
  void appliquerPages();
  void afficherSaisie(const TSaisieParamGeneraux& s);
  TSaisieParamGeneraux saisie() const;
  void modeVue();
  void activer(bool edition);
  void anneeTapee(const QString& texte);
  void passeDemarrage(bool tousLesPostes);
  void brancherActions();
  void chargerActions();
  QString nomSauvegarde(const QString& titre, const QString& prefixe, const QDate& date);

  struct Liaison {
    QWidget* controle;
    DataSet* ds;
    QString colonne;
    bool optionnel;
  };
  TParamGenerauxDM dm_;
  QList<Liaison> liaisons_;
  int pageDepart_ = 0;
  int longueurAnnee_ = 0;
  bool echelons_ = false;
  bool paramResa_ = false;
  bool guard_ = false;
  bool numeroArme_ = false;
};

// Registers "TFParamGeneraux" for the openers (the menu entries and the
// reports menu's "Configuration", mode 3).
void EnregistrerFParamGeneraux();
