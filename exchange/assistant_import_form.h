#pragma once
// TAssistantImportForm: the six steps shared by the pupil import wizards
// (SIECLE/SCONET's TImportSconetForm, Aplon's TImportAplonForm). Step 1
// reads the file, 2 picks the establishment, 3 the divisions and the regime
// correspondence, 4 the first badge, 5 the groups of data an existing
// individual may have overwritten, 6 runs the import. A summary of the steps
// passed sits beside them.
//
// A wizard gives its file's regime codes and divisions, reads the file when
// step 1 is left, writes the correspondence when step 3 is left, and runs the
// import; the captions that differ are set by the wizard after the build.
#include "exchange/assistant_siecle.h"
#include "exchange/fichier_siecle.h"
#include "foundation/ui/form_modale.h"
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;
class SqlConnection;
class TFormSelection;

class TAssistantImportForm : public TFormModale {
  Q_OBJECT
public:
  using Regimes = std::vector<TFichierSiecle::RegimeSconet>;
  using Divisions = std::vector<TFichierSiecle::DivisionSconet>;

  // `connexion`: by default the program's connection. Reads the
  // establishments (with the provisional one) and the first free badge.
  explicit TAssistantImportForm(QWidget* parent = nullptr, SqlConnection* connexion = nullptr);
  ~TAssistantImportForm() override;

  // Install path of the workstation (tests set their own before showing).
  QString CheminInstallation;

  // ------------------------------------------------------------ steps
  int Etape() const;  // 0 to 5
  void Buttonprecedent1Click();
  void ButtonSuivant1Click();
  // The left button of step 6: "Stop" asks the run to stop, "Fermer" closes,
  // "<- Précédent" goes back one step.
  void ButtonStopClick();
  virtual void ButtonImportClick() = 0;
  void ButtonChoixDivisionClick();
  virtual void ButtonSaveRegimeClick() = 0;
  void ButtonAllRubriquesClick(bool tout);
  virtual void ButtonAideClick() = 0;
  void CodeEtablissementChange(const QString& code);
  // The key rules of the code edit: true when `touche` may be typed after
  // `actuel` (a small letter becomes its capital).
  static bool CodeEtablissementKeyPress(const QString& actuel, QString& touche);
  void ListeEtablissementChange(int index);
  void DBGridSconetVRKCellClick(int ligne);
  void ComboRegimeVRKChange(const QString& designation);
  void CheckBoxImportClick(bool importer);
  // The working folders and the log, once; false (with the message shown)
  // when a folder cannot be made.
  virtual bool PreparerDossiers() = 0;
  // The summary of the steps passed.
  QStringList Resume() const;
  void AfficherResume();

  const std::vector<EtablissementSiecle>& Etablissements() const { return etablissements_; }

  // The division dialog's answer (by default its modal run).
  std::function<int(TFormSelection&)> ChoisirDivisions;
  // The result window of a run with problems (by default the rich-text window).
  std::function<void(const QStringList&)> AfficherLog;

  // Step 1
  QLabel* LabelFichier;
  QLineEdit* EditFichier;
  QPushButton* ButtonParcourir;
  QGroupBox* PanelOptions;
  QLabel* LabelChargement;
  QProgressBar* ProgressChargement;
  // Step 2
  QComboBox* ListeEtablissement;
  QLineEdit* CodeEtablissement;
  QGroupBox* GroupeType;
  QRadioButton* RadioCollege;
  QRadioButton* RadioLycee;
  QLabel* NoteEtablissement;  // hidden unless the wizard gives a text
  QLabel* NoteType;
  // Step 3
  QPushButton* ButtonChoixDivision;
  QLabel* LabelDivisions;
  QTableWidget* DBGridSconetVRK;
  QComboBox* ComboRegimeVRK;
  QCheckBox* CheckBoxImport;
  // Step 4
  QSpinBox* EditBadge;
  QCheckBox* CheckExternes;
  QLabel* NoteBadge;
  // Step 5
  QGroupBox* GroupeRubriques;
  QCheckBox* CheckDivision;
  QCheckBox* CheckRegime;
  QCheckBox* CheckBourses;
  QCheckBox* CheckCiviles;
  QCheckBox* CheckFinancieres;
  QPushButton* ButtonAllRubriques;
  QPushButton* ButtonNoRubriques;
  QLabel* NoteRubriques;
  // Step 6
  QPushButton* ButtonImport;
  QProgressBar* ProgressImport;
  QLabel* LabelInfo;
  // Around the steps
  QStackedWidget* Pages;
  QPlainTextEdit* MemoResume;
  QPushButton* ButtonPrecedent;
  QPushButton* ButtonSuivant;
  QPushButton* ButtonAide;

protected:
  // ------------------------------------------------------------ the wizard's part
  virtual Regimes& regimesFichier() = 0;
  virtual Divisions& divisionsFichier() = 0;
  // The pick list of the regimes (an empty entry, then every REGIME).
  virtual QStringList listeRegimesVRK() const = 0;
  // Step 1 left: reads the file; false (the message shown) keeps the step.
  virtual bool chargerFichier() = 0;
  // The summary's lines of step 1.
  virtual QStringList resumeFichier() const { return {}; }
  // The file's name in the summary ("-Régimes " + it + " importés vers :").
  virtual QString nomFichierResume() const { return {}; }

  // Shows a text in a note of the steps (hidden while empty).
  static void note(QLabel* label, const QString& texte);
  // Step 1's reading: the bar shown while `lire` runs (its failure shown),
  // then `libelle` under it and, after a good read, the regimes listed.
  bool lireFichier(const std::function<void()>& lire, const QString& libelle);
  // The bar of step 1's reading.
  std::function<void(int position, int total)> progressionChargement();

  // ------------------------------------------------------------ the run (step 6)
  // The establishment of a run that may start: none (null) while a run is
  // under way or done, when the folders cannot be made or when no
  // establishment is chosen (the message shown).
  const EtablissementSiecle* etablissementImport();
  // The choices of steps 2 to 5 into the run's options (Aplon's or SIECLE's,
  // which name them alike).
  struct ChoixImport {
    int typeEtablissement = 2;  // 1 collège, 2 lycée
    int premierBadge = 1;
    bool badgesExternes = false;
    bool division = false, regime = false, civiles = false, financieres = false;
    // The regime codes ticked; empty when all are (every line is imported).
    QStringList regimes;
  };
  ChoixImport choixImport();
  template <class Options>
  void remplirOptions(Options& o, const EtablissementSiecle& e) {
    const ChoixImport c = choixImport();
    o.etablissement = e.id;
    o.typeEtablissement = c.typeEtablissement;
    o.premierBadge = c.premierBadge;
    o.badgesExternes = c.badgesExternes;
    o.division = c.division;
    o.regime = c.regime;
    o.civiles = c.civiles;
    o.financieres = c.financieres;
    o.regimes = c.regimes;
  }
  // The progress of the run's lines: the bar follows them, the window answers
  // at most every 50 ms; false once "Stop" is clicked.
  std::function<bool(int position, int total)> progressionImport();
  // The step under way in the label of step 6, shown at once.
  void afficherEtat(const QString& texte);
  // The window while a run is under way: "Stop" on the left button, the other
  // buttons off, the wait cursor. Its end, whatever way the run leaves, marks
  // the run done and leaves "Fermer".
  class ExecutionImport {
  public:
    explicit ExecutionImport(TAssistantImportForm& f);
    ~ExecutionImport();
    ExecutionImport(const ExecutionImport&) = delete;
    ExecutionImport& operator=(const ExecutionImport&) = delete;

  private:
    TAssistantImportForm& f_;
  };
  void afficherEtape(int etape);
  void remplirRegimes();
  int etablissementChoisi() const;
  bool eventFilter(QObject* objet, QEvent* event) override;

  // The file choice's filter (Qt form) and first folder.
  QString filtreFichier_;
  QString dossierInitial_;
  // The window's layout: the steps and summary, then the buttons' row.
  QVBoxLayout* disposition_ = nullptr;
  SqlConnection* connexion_ = nullptr;
  std::vector<EtablissementSiecle> etablissements_;
  QString texteDivisions_;
  bool stop_ = false;
  bool enCours_ = false;
  bool termine_ = false;
  int etapesPassees_ = 0;  // steps left forward

private:
  // The window's building: the six steps, the summary and buttons, then the wiring.
  void construire();
  QWidget* etapeFichier();
  QWidget* etapeEtablissement();
  QWidget* etapeRegimes();
  QWidget* etapeBadges();
  QWidget* etapeRubriques();
  QWidget* etapeLancement();
  void construireDisposition();
  void brancher();
  bool quitterEtape(int etape);
  bool majCode_ = false;
};

// The steps over a wizard's file (TFichierSiecle, TFichierAplon): its regime
// codes and divisions are the steps'.
template <class FichierImport>
class TAssistantImportFichier : public TAssistantImportForm {
public:
  explicit TAssistantImportFichier(QWidget* parent = nullptr, SqlConnection* connexion = nullptr)
      : TAssistantImportForm(parent, connexion), fichier_(connexion) {}

  FichierImport& Fichier() { return fichier_; }

protected:
  Regimes& regimesFichier() override { return fichier_.RegimeSconetVRK(); }
  Divisions& divisionsFichier() override { return fichier_.DivisionSconetCDS(); }
  QStringList listeRegimesVRK() const override { return fichier_.ListeRegimesVRK(); }

  FichierImport fichier_;
};
