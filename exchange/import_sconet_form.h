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
#include "exchange/assistant_import_form.h"
#include "exchange/execution_siecle.h"
#include "exchange/fichier_siecle.h"
#include <QtCore/QDateTime>
#include <memory>

class TImportSconetForm : public TAssistantImportFichier<TFichierSiecle> {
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
  // The working folders and the log, once, with the mode in force; false
  // (with the message shown) when a folder cannot be made.
  bool PreparerDossiers() override;

  void ButtonImportClick() override;
  void ButtonSaveRegimeClick() override;
  void ButtonAideClick() override;

  TExecutionImportSiecle& Execution() { return *execution_; }

  // Step 1's options
  QPushButton* ButtonOptions;
  QPushButton* ButtonColtitle;
  QPushButton* ButtonColtitle2;

protected:
  bool chargerFichier() override;
  QStringList resumeFichier() const override;
  QString nomFichierResume() const override { return fichier_.NomMode(); }
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void majCaptions();

  std::unique_ptr<TExecutionImportSiecle> execution_;
  QDateTime creation_;
  bool dossiersPrets_ = false;
};

// Registers the windows of the imports and exports (the column-title
// editor and the wizard).
void EnregistrerFenetresEchanges();
