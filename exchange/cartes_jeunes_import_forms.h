#pragma once
// The youth-card import windows (the runs are the services' in
// exchange/cartes_jeunes_import.h):
//  - TTraiterFichierOccitanieForm ("Importation fichier carte jeune Occitanie");
//  - TFormImportationCarteJeuneRhonesAlpes ("Importation fichier carte jeune Auvergne Rhônes Alpes");
//    both on TFormImportCarteJeune;
//  - TImportGrandEstForm ("Importation de fichiers carte jeunes Grand Est").
// Registered by EnregistrerFenetresCartesJeunesImport().
#include "exchange/cartes_jeunes_import.h"
#include "foundation/ui/form_modale.h"
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
struct TIndivInfo;

// Fills a grid with the rows (titles as headers, sortable on a title click).
void RemplirGrilleCartesJeunes(QTableWidget* grille, const TableCartesJeunes& table);

// What the Occitanie and Auvergne-Rhône-Alpes windows share: a manual tab
// (the file, "Créer les individus qui n'existent pas", the run's memo) and
// the history tab of the runs ("Comptes rendu d'importation"), F1 for the help.
class TFormImportCarteJeune : public TFormModale {
  Q_OBJECT
public:
  // `region`: the name in the printed history's title.
  explicit TFormImportCarteJeune(QWidget* parent, const QString& region);
  ~TFormImportCarteJeune() override;

  QTabWidget* PageControl = nullptr;
  QWidget *TabManuel = nullptr, *TabHistorique = nullptr;
  QLineEdit* EditFichier = nullptr;
  QCheckBox* CheckCreer = nullptr;
  QComboBox* ComboEtab = nullptr;
  QPushButton *ButtonImporter = nullptr, *ButtonFermer = nullptr, *ButtonAide = nullptr;
  QPlainTextEdit* Memo = nullptr;
  QTableWidget* Grille = nullptr;
  QDateEdit* DateImport = nullptr;
  QComboBox* ComboStatut = nullptr;
  QPushButton *ButtonRefresh = nullptr, *ButtonAideHisto = nullptr, *ButtonOpenDirImport = nullptr, *ButtonOpenLog = nullptr,
              *ButtonImprimer = nullptr;

  virtual void Importer() = 0;
  void AfficherHistorique();
  void Imprimer();
  // The result window (by default AfficherResultatLignes).
  std::function<void(const QStringList&, const QString&, const QString&)> AfficherLignes;

protected:
  void FormCreate() override;
  void keyPressEvent(QKeyEvent* e) override;

  virtual TImportCarteJeune& importCarte() = 0;
  // The manual tab's layout; the file's row in it.
  QVBoxLayout* ongletManuel();
  void ajouterCaseCreer(QVBoxLayout* m);
  // "Importer", what `milieu` adds, "?", "Fermer"; then the memo.
  void ajouterBoutonsManuel(QVBoxLayout* m, const std::function<void(QHBoxLayout*)>& milieu);
  // The manual tab added, then the history tab: the day and status row (what
  // `finFiltres` adds at its end), the grid, then the folder button, what
  // `milieu` adds, the log button and "Imprimer".
  void ongletHistorique(const std::function<void(QHBoxLayout*)>& finFiltres, const QString& texteDossier,
                        const std::function<void(QHBoxLayout*)>& milieu, const QString& texteLog);
  // The statuses and the day's history (a history that cannot be read leaves
  // the import usable).
  void ouvrirHistorique();
  // A run's failure for the user.
  void afficherErreur(const std::exception& e);
  // A run done: its report shown, then its day's history.
  void afficherImport(const QString& message);

  bool montre_ = false;

private:
  QString region_;
};

class TTraiterFichierOccitanieForm : public TFormImportCarteJeune {
  Q_OBJECT
public:
  explicit TTraiterFichierOccitanieForm(QWidget* parent = nullptr);
  ~TTraiterFichierOccitanieForm() override;

  TImportCarteJeuneOccitanie& Run() { return run_; }
  QRadioButton* RadioFormats[3] = {nullptr, nullptr, nullptr};
  QLabel* LabelEtab = nullptr;
  QPushButton *ButtonParametres = nullptr, *ButtonConfiguration = nullptr;

  void Importer() override;
  void AssocierIndividu();
  void Parametres();
  // The individual search (by default the program's).
  std::function<bool(TIndivInfo&)> ChoisirIndividu;
  // Stores what the closing stores: the import settings only when the
  // establishment or "Créer les individus" differ from what the window showed.
  void Enregistrer();

  // Closing: what the window keeps is stored.
  void done(int r) override;

protected:
  TImportCarteJeune& importCarte() override { return run_; }

private:
  TImportCarteJeuneOccitanie run_;
  // The choices shown at opening (establishment id, "Créer les individus").
  int etabLu_ = 0;
  bool creerLu_ = false;
};

class TFormImportationCarteJeuneRhonesAlpes : public TFormImportCarteJeune {
  Q_OBJECT
public:
  explicit TFormImportationCarteJeuneRhonesAlpes(QWidget* parent = nullptr);
  ~TFormImportationCarteJeuneRhonesAlpes() override;

  TImportCarteJeuneRhonesAlpes& Run() { return run_; }
  QWidget* PanelAide = nullptr;
  QCheckBox *CheckBoxBadgeTempo = nullptr, *CheckBoxBadgeIndividu = nullptr, *CheckUtf8 = nullptr;
  QComboBox* ComboDivision = nullptr;
  QSpinBox* SpinUID = nullptr;
  QPushButton *ButtonFermerAide = nullptr, *ButtonDelete = nullptr;

  void Importer() override;
  void Supprimer();

  // Closing: what the window keeps is stored.
  void done(int r) override;

protected:
  TImportCarteJeune& importCarte() override { return run_; }

private:
  TImportCarteJeuneRhonesAlpes run_;
  QString dernierFichier_;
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
