#pragma once
// The youth-card import windows (the runs are the services' in
// exchange/cartes_jeunes_import.h):
//  - TTraiterFichierOccitanieForm ("Importation fichier carte jeune Occitanie");
//  - TFormImportationCarteJeuneRhonesAlpes ("Importation fichier carte jeune Auvergne Rhônes Alpes");
//  - TImportGrandEstForm ("Importation de fichiers carte jeunes Grand Est").
// Registered by EnregistrerFenetresCartesJeunesImport().
#include "exchange/cartes_jeunes_import.h"
#include "foundation/ui/form_modale.h"
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
struct TIndivInfo;

// Fills a grid with the rows (titles as headers, sortable on a title click).
void RemplirGrilleCartesJeunes(QTableWidget* grille, const TableCartesJeunes& table);

class TTraiterFichierOccitanieForm : public TFormModale {
  Q_OBJECT
public:
  explicit TTraiterFichierOccitanieForm(QWidget* parent = nullptr);
  ~TTraiterFichierOccitanieForm() override;

  TImportCarteJeuneOccitanie& Run() { return run_; }
  QTabWidget* PageControl = nullptr;
  QWidget *TabManuel = nullptr, *TabHistorique = nullptr;
  QLineEdit* EditFichier = nullptr;
  QRadioButton* RadioFormats[3] = {nullptr, nullptr, nullptr};
  QCheckBox* CheckCreer = nullptr;
  QLabel* LabelEtab = nullptr;
  QComboBox* ComboEtab = nullptr;
  QPushButton *ButtonImporter = nullptr, *ButtonFermer = nullptr, *ButtonParametres = nullptr, *ButtonAide = nullptr;
  QPlainTextEdit* Memo = nullptr;
  QTableWidget* Grille = nullptr;
  QDateEdit* DateImport = nullptr;
  QComboBox* ComboStatut = nullptr;
  QPushButton *ButtonRefresh = nullptr, *ButtonAideHisto = nullptr, *ButtonOpenDirImport = nullptr,
              *ButtonConfiguration = nullptr, *ButtonOpenLog = nullptr, *ButtonImprimer = nullptr;

  void Importer();
  void AfficherHistorique();
  void AssocierIndividu();
  void Imprimer();
  void Parametres();
  // The individual search (by default the program's).
  std::function<bool(TIndivInfo&)> ChoisirIndividu;
  // The result window (by default AfficherResultatLignes).
  std::function<void(const QStringList&, const QString&, const QString&)> AfficherLignes;
  // Stores what the closing stores.
  void Enregistrer();

  // Closing: what the window keeps is stored.
  void done(int r) override;

protected:
  void FormCreate() override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  TImportCarteJeuneOccitanie run_;
  bool montre_ = false;
};

class TFormImportationCarteJeuneRhonesAlpes : public TFormModale {
  Q_OBJECT
public:
  explicit TFormImportationCarteJeuneRhonesAlpes(QWidget* parent = nullptr);
  ~TFormImportationCarteJeuneRhonesAlpes() override;

  TImportCarteJeuneRhonesAlpes& Run() { return run_; }
  QTabWidget* PageControl = nullptr;
  QWidget *TabManuel = nullptr, *TabHistorique = nullptr, *PanelAide = nullptr;
  QLineEdit* EditFichier = nullptr;
  QCheckBox *CheckCreer = nullptr, *CheckBoxBadgeTempo = nullptr, *CheckBoxBadgeIndividu = nullptr, *CheckUtf8 = nullptr;
  QComboBox *ComboEtab = nullptr, *ComboDivision = nullptr;
  QSpinBox* SpinUID = nullptr;
  QPushButton *ButtonImporter = nullptr, *ButtonFermer = nullptr, *ButtonAide = nullptr, *ButtonFermerAide = nullptr;
  QPlainTextEdit* Memo = nullptr;
  QTableWidget* Grille = nullptr;
  QDateEdit* DateImport = nullptr;
  QComboBox* ComboStatut = nullptr;
  QPushButton *ButtonRefresh = nullptr, *ButtonAideHisto = nullptr, *ButtonOpenDirImport = nullptr, *ButtonOpenLog = nullptr,
              *ButtonImprimer = nullptr, *ButtonDelete = nullptr;

  void Importer();
  void AfficherHistorique();
  void Supprimer();
  void Imprimer();
  std::function<void(const QStringList&, const QString&, const QString&)> AfficherLignes;

  // Closing: what the window keeps is stored.
  void done(int r) override;

protected:
  void FormCreate() override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  TImportCarteJeuneRhonesAlpes run_;
  QString dernierFichier_;
  bool montre_ = false;
};

class TImportGrandEstForm : public TFormModale {
  Q_OBJECT
public:
  explicit TImportGrandEstForm(QWidget* parent = nullptr, const QString& dossierInstallation = QString());
  ~TImportGrandEstForm() override;

  TImportCarteJeuneGrandEst& Run() { return run_; }
  QTableWidget* Grille = nullptr;
  QGroupBox* GroupGrille = nullptr;
  QLabel *LabelModele = nullptr, *LabelCompte = nullptr;
  QPushButton *ButtonReset = nullptr, *ButtonCharger = nullptr, *ButtonExecuter = nullptr, *ButtonImprimer = nullptr;
  QCheckBox* CheckUID = nullptr;
  QRadioButton* RadioFiltres[3] = {nullptr, nullptr, nullptr};
  QPlainTextEdit* Memo = nullptr;

  // Opening: the INI read, the reader model asked when not known yet.
  void Ouvrir();
  void Reset();
  void ChargerFichier();
  void Executer();
  void Imprimer();
  void Sauver();
  void Recharger();
  void AfficherLignes();
  static QStringList TexteAide();
  // The file dialog (by default QFileDialog in the install folder).
  std::function<QString()> ChoisirFichier;
  std::function<void(const QStringList&, const QString&, const QString&)> AfficherResultat;

  // Closing: the result saved.
  void done(int r) override;

private:
  int filtre() const;
  TImportCarteJeuneGrandEst run_;
};

void EnregistrerFenetresCartesJeunesImport();
