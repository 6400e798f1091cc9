#pragma once
// TImportSconetForm ("Importation SIECLE"): the six-step wizard of the pupil
// import. Step 1 reads the file, 2 picks the establishment, 3 the divisions
// and the regime correspondence, 4 the first badge, 5 the groups of data an
// existing individual may have overwritten, 6 runs the import
// (TExecutionImportSiecle: the database copy, then one transaction).
//
// Opened from the main menu with the property Mode = "siecle"; the mode is
// settled before the working folders are made (at the first show or run),
// so that a SIECLE run keeps its files in "Database/SIECLE".
#include "exchange/assistant_siecle.h"
#include "exchange/execution_siecle.h"
#include "exchange/fichier_siecle.h"
#include "foundation/ui/form_modale.h"
#include <QtCore/QDateTime>
#include <functional>
#include <memory>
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
class TFormSelection;

class TImportSconetForm : public TFormModale {
  Q_OBJECT
  Q_PROPERTY(QString Mode READ Mode WRITE SetMode)
public:
  // `connexion`: by default the program's connection.
  explicit TImportSconetForm(QWidget* parent = nullptr, SqlConnection* connexion = nullptr);
  ~TImportSconetForm() override;

  // ------------------------------------------------------------ mode
  QString Mode() const { return fichier_.NomMode().toLower(); }
  // "siecle" (any case) switches to SIECLE mode.
  void SetMode(const QString& mode);
  void ModeSiecle();
  QString NomMode() const { return fichier_.NomMode(); }

  // ------------------------------------------------------------ folders
  // Install path of the workstation (tests set their own before showing).
  QString CheminInstallation;
  // The working folders and the log, once, with the mode in force; false
  // (with the message shown) when a folder cannot be made.
  bool PreparerDossiers();

  // ------------------------------------------------------------ steps
  int Etape() const;  // 0 to 5
  void Buttonprecedent1Click();
  void ButtonSuivant1Click();
  void ButtonStopClick();
  void ButtonImportClick();
  void ButtonChoixDivisionClick();
  void ButtonSaveRegimeClick();
  void ButtonAllRubriquesClick(bool tout);
  void ButtonAideClick();
  void CodeEtablissementChange(const QString& code);
  // The key rules of the code edit: true when `touche` may be typed after
  // `actuel` (a small letter becomes its capital).
  static bool CodeEtablissementKeyPress(const QString& actuel, QString& touche);
  void ListeEtablissementChange(int index);
  void DBGridSconetVRKCellClick(int ligne);
  void ComboRegimeVRKChange(const QString& designation);
  void CheckBoxImportClick(bool importer);
  // The summary of the steps passed.
  QStringList Resume() const;
  void AfficherResume();

  TFichierSiecle& Fichier() { return fichier_; }
  TExecutionImportSiecle& Execution() { return *execution_; }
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
  QPushButton* ButtonOptions;
  QPushButton* ButtonColtitle;
  QPushButton* ButtonColtitle2;
  QLabel* LabelChargement;
  QProgressBar* ProgressChargement;
  // Step 2
  QComboBox* ListeEtablissement;
  QLineEdit* CodeEtablissement;
  QRadioButton* RadioCollege;
  QRadioButton* RadioLycee;
  // Step 3
  QPushButton* ButtonChoixDivision;
  QLabel* LabelDivisions;
  QTableWidget* DBGridSconetVRK;
  QComboBox* ComboRegimeVRK;
  QCheckBox* CheckBoxImport;
  // Step 4
  QSpinBox* EditBadge;
  QCheckBox* CheckExternes;
  // Step 5
  QCheckBox* CheckDivision;
  QCheckBox* CheckRegime;
  QCheckBox* CheckBourses;
  QCheckBox* CheckCiviles;
  QCheckBox* CheckFinancieres;
  QPushButton* ButtonAllRubriques;
  QPushButton* ButtonNoRubriques;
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
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* objet, QEvent* event) override;

private:
  void construire();
  void afficherEtape(int etape);
  bool quitterEtape(int etape);
  void remplirRegimes();
  void majCaptions();
  int etablissementChoisi() const;
  QString texteDivisions_;

  SqlConnection* connexion_ = nullptr;
  TFichierSiecle fichier_;
  std::unique_ptr<TExecutionImportSiecle> execution_;
  std::vector<EtablissementSiecle> etablissements_;
  QDateTime creation_;
  bool dossiersPrets_ = false;
  bool stop_ = false;
  bool enCours_ = false;
  bool termine_ = false;
  bool majCode_ = false;
  int etapesPassees_ = 0;  // steps left forward
};

// Registers the windows of the imports and exports (the column-title
// editor and the wizard).
void EnregistrerFenetresEchanges();
