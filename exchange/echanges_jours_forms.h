#pragma once
// The windows of the attendance days, the Pronote link, the passages and
// cafeteria files and the departmental aid exports:
//  - TImportSIECLEJoursForm ("Importation SIECLE : Jours de présences");
//  - TPronote ("Pronote"): the pupils' links and the absences export;
//  - TFormExportPassages ("Exportations des passages");
//  - TFExportConsoCafet ("Extraction consommé cafétéria");
//  - TExportTauxBoursesCollegeForm ("Exportation aides départemental");
//  - TCollege34ExportForm ("Export collège 34").
// The runs are the services' (TImportSIECLEJours, TPronoteDataModule,
// TExportPassages, TExportConsoCafet, TExportAidesDepartement, EXTRACT_ARS).
#include "exchange/pronote.h"
#include "exchange/siecle_jours.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"
#include <QtCore/QDateTime>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TFrameSelect;
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TZylDateBetweenPanel;

class TImportSIECLEJoursForm : public TFormModale {
  Q_OBJECT
public:
  explicit TImportSIECLEJoursForm(QWidget* parent = nullptr);
  ~TImportSIECLEJoursForm() override;

  static QStringList TexteFormat();

  QStackedWidget* Pages = nullptr;
  QLineEdit* EditFichier = nullptr;
  QPushButton *ButtonParcourir = nullptr, *ButtonFormatFileInfo = nullptr, *ButtonNext1 = nullptr;
  QWidget* PanelInfos = nullptr;
  QPlainTextEdit* MemoFormat = nullptr;
  QPushButton* ButtonCloseInfos = nullptr;
  QListWidget* ListeRegimes = nullptr;
  QPushButton *ButtonAll = nullptr, *ButtonAucun = nullptr, *ButtonNext2 = nullptr;
  QPushButton *ButtonExec = nullptr, *Button1 = nullptr, *ButtonFermer = nullptr;
  QPlainTextEdit *MemoImportes = nullptr, *MemoNonImportes = nullptr;

  void ButtonNext1Click();
  void ButtonNext2Click();
  void ButtonAllClick();
  void ButtonAucunClick();
  void ButtonExecClick();
  void Button1Click();
  // The run's choices, by default the choice window and the questions.
  std::function<int(const QString&, const QList<PrestationJoursSiecle>&)> Choisir;
  std::function<bool(const QString&)> Confirmer;
  // The result window (by default AfficherResultatLignes).
  std::function<void(const QStringList& log)> AfficherLog;

private:
  QStringList log_;
};

class TPronote : public TFormModale {
  Q_OBJECT
public:
  explicit TPronote(QWidget* parent = nullptr);
  ~TPronote() override;

  TPronoteDataModule& DM() { return *dm_; }
  QTabWidget* PageControl = nullptr;
  QLineEdit* EditFichierImport = nullptr;
  QCheckBox* CheckRemplacer = nullptr;
  QPushButton* ButtonImporter = nullptr;
  QProgressBar* JaugeImport = nullptr;
  QComboBox *ComboMidi = nullptr, *ComboSoir = nullptr;
  QLineEdit* EditDerniereExportation = nullptr;
  TZylDateBetweenPanel* Periode = nullptr;
  QLineEdit* EditFichierExport = nullptr;
  QPushButton *ButtonExporter = nullptr, *ButtonEtatAbsences = nullptr, *ButtonFermer = nullptr;
  QProgressBar* JaugeExport = nullptr;

  void ImporterClick();
  void ExporterClick();
  void EtatAbsencesClick();
  // The result windows (by default AfficherResultatLignes).
  std::function<void(const QStringList&, const QString& caption, const QString& message)> AfficherLignes;

private:
  std::unique_ptr<TPronoteDataModule> dm_;
};

class TFormExportPassages : public TFormModale {
  Q_OBJECT
public:
  explicit TFormExportPassages(QWidget* parent = nullptr);
  ~TFormExportPassages() override;

  QLabel* LabelNota = nullptr;
  QComboBox* ComboService = nullptr;
  TZylDateBetweenPanel* Periode = nullptr;
  TFrameSelectIndivListBoxEtabDivisionRegime* Selection = nullptr;
  QLineEdit* EditFichier = nullptr;
  QPushButton *ButtonParcourir = nullptr, *ButtonExporter = nullptr, *ButtonFermer = nullptr;
  // The clock the proposed file names are taken from.
  std::function<QDateTime()> Maintenant = [] { return QDateTime::currentDateTime(); };

  // The file proposed (a name from the clock) is named anew at each export,
  // from the clock of that export; a name the user typed or chose is kept.
  void ExporterClick();

private:
  // Proposes the clock's name in `dossier`.
  void proposerFichier(const QString& dossier);
  QString propose_;  // the name proposed, as shown
};

class TFExportConsoCafet : public TFormModale {
  Q_OBJECT
public:
  explicit TFExportConsoCafet(QWidget* parent = nullptr);
  ~TFExportConsoCafet() override;

  TFrameSelect *FSelectEtablissement = nullptr, *FSelectDivision = nullptr, *FSelectRegime = nullptr;
  QCheckBox *CheckEleve = nullptr, *CheckCommensal = nullptr;
  TZylDateBetweenPanel* Periode = nullptr;
  QLineEdit* EditFichier = nullptr;
  QPushButton *ButtonParcourir = nullptr, *ButtonExecuter = nullptr, *ButtonFermer = nullptr;

  void ExecuterClick();

private:
  TZylClientDataSet etablissements_, divisions_, regimes_;
};

class TExportTauxBoursesCollegeForm : public TFormModale {
  Q_OBJECT
public:
  explicit TExportTauxBoursesCollegeForm(QWidget* parent = nullptr);
  ~TExportTauxBoursesCollegeForm() override;

  TFrameSelect *FSelectEtablissement = nullptr, *FSelectDivision = nullptr, *FSelectRegime = nullptr;
  QLineEdit *EditCodeEtablissement = nullptr, *EditUai = nullptr, *EditDossier = nullptr;
  QPushButton *ButtonParcourir = nullptr, *ButtonExporter = nullptr, *ButtonOuvrir = nullptr, *ButtonFermer = nullptr;

  void ExporterClick();
  void OuvrirClick();
  QString CheminFichier() const;

private:
  TZylClientDataSet etablissements_, divisions_, regimes_;
};

class TCollege34ExportForm : public TFormModale {
  Q_OBJECT
public:
  explicit TCollege34ExportForm(QWidget* parent = nullptr);
  ~TCollege34ExportForm() override;

  TFrameSelectIndivListBoxEtabDivisionRegime* Selection = nullptr;
  QDateEdit *EditDu = nullptr, *EditAu = nullptr;
  QPushButton *ButtonExporter = nullptr, *ButtonFermer = nullptr;

  void ExporterClick();
  // The result window (by default AfficherResultatDataset).
  std::function<void(DataSet&, const QString& caption, const QString& message)> AfficherResultat;

private:
  TZylClientDataSet resultat_;
};

// Registers the six windows (called by EnregistrerFenetresEchanges).
void EnregistrerFenetresEchangesJours();
