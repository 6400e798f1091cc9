#pragma once
// The windows of the simple imports of individuals:
//  - TFImportIndividusTexte ("Importation individus"): the text file
//    "Badge;Nom;prenom;division;régime" into one establishment;
//  - TFExportIndividusTexte ("Extraction individus"): the same file from a
//    selection or a free query kept in "Export_Individus.sql";
//  - TFormImportYPareo ("Importation Yparéo").
// Each owns its TDataModuleImport (the exports its lists); the runs are the
// services' (TImportIndividusTexte, TExportIndividusTexte, TImportYPareo).
// The logs and the free query live in the install folder of the user
// (TVarnokeCSv2Ini::InstallPath); tests set Dossier.
#include "exchange/import_dm.h"
#include "exchange/individus_texte.h"
#include "exchange/import_ypareo.h"
#include "foundation/ui/form_modale.h"
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class ResultTable;
class TFrameSelect;
class TZylComboBox;

// What the import windows share: the file edit, the gauge, the report.
class TFormImportSimpleBase : public TFormModale {
  Q_OBJECT
public:
  explicit TFormImportSimpleBase(QWidget* parent, SqlConnection* connexion);
  ~TFormImportSimpleBase() override;

  TDataModuleImport& DM() { return *dm_; }
  // The folder of the logs (by default the install folder of the user).
  QString Dossier;
  // The report window (by default AfficherResultatImport); it may change the log lines.
  std::function<void(const ResultTable&, const QString& titre, const QString& message, QStringList* log)> AfficherRapport;

  QLineEdit* EditFichier = nullptr;
  QPushButton* ButtonParcourir = nullptr;
  TZylComboBox* ComboEtablissement = nullptr;
  QLabel* LabelEtape = nullptr;
  QProgressBar* Jauge = nullptr;
  QPushButton* Valider = nullptr;
  QPushButton* Fermer = nullptr;

  void FermerClick();

protected:
  void construireFichier(const QString& filtre);
  void construireBoutons();
  void remplirEtablissements();
  void avancer(const QString& etape, int position, int maximum);
  // "Individus non importés", then the log saved to the log path.
  void rapport(const ResultTable& table, QStringList& log, const QString& chemin);

  std::unique_ptr<TDataModuleImport> dm_;
};

class TFImportIndividusTexte : public TFormImportSimpleBase {
  Q_OBJECT
public:
  explicit TFImportIndividusTexte(QWidget* parent = nullptr, SqlConnection* connexion = nullptr);

  QPlainTextEdit* MemoFormat = nullptr;
  void ValiderClick();
  static QStringList TexteFormat();
};

class TFExportIndividusTexte : public TFormModale {
  Q_OBJECT
public:
  explicit TFExportIndividusTexte(QWidget* parent = nullptr, SqlConnection* connexion = nullptr);
  ~TFExportIndividusTexte() override;

  // The folder of "Export_Individus.sql" (by default the install folder of
  // the user); the query is read again when it changes.
  QString Dossier() const { return dossier_; }
  void SetDossier(const QString& dossier);

  QLabel* LabelInfo = nullptr;
  QLineEdit* EditFichier = nullptr;
  QPushButton* ButtonParcourir = nullptr;
  QTabWidget* PageControl = nullptr;
  TFrameSelect* FSelectDivision = nullptr;
  TFrameSelect* FSelectRegime = nullptr;
  QCheckBox* CheckEleve = nullptr;
  QCheckBox* CheckCommensal = nullptr;
  TZylComboBox* ComboEtablissement = nullptr;
  QPlainTextEdit* MemoRequete = nullptr;
  QPushButton* Valider = nullptr;
  QPushButton* Fermer = nullptr;

  void ValiderClick();
  // The query "Executer" runs on the current tab.
  QString Requete() const;
  // FormClose: the free query written back.
  void done(int result) override;

private:
  TExportIndividusTexte export_;
  QString dossier_;
};

class TFormImportYPareo : public TFormImportSimpleBase {
  Q_OBJECT
public:
  explicit TFormImportYPareo(QWidget* parent = nullptr, SqlConnection* connexion = nullptr);

  QLineEdit* EditCode = nullptr;
  QSpinBox* EditBadge = nullptr;
  QCheckBox* CheckExternes = nullptr;
  QComboBox* ComboRegime = nullptr;
  QComboBox* ComboDivision = nullptr;
  QComboBox* ComboResponsable = nullptr;

  void ValiderClick();
  // The provisional "Nouvel établissement" (TImportSimple::IdEtablissementProvisoire),
  // its id once an import saved it.
  int EtablissementProvisoire() const { return provisoire_; }

private:
  void etablissementChange();
  int provisoire_ = 0;
};

// Registers the three windows (called by EnregistrerFenetresEchanges).
void EnregistrerFenetresImportsSimples();
