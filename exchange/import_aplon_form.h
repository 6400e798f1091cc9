#pragma once
// TImportAplonForm ("Importation Aplon"): the six-step wizard of the Aplon
// pupil import, on the steps of the pupil import wizards. Step 1 has the
// workbook converted and its pupils' sheet read (TFichierAplon); a file that
// is not a workbook goes to the APB import (TFImportAPB) and the wizard
// closes. Step 6 runs TImportAplon: the provisional establishment, every
// line and the missing wallets in one transaction (a stop writes nothing),
// then the counts by state into the dated log of "Database/Aplon".
#include "exchange/assistant_import_form.h"
#include "exchange/fichier_aplon.h"
#include "exchange/import_aplon.h"
#include <QtCore/QDateTime>
#include <functional>
#include <memory>

class TFImportAPB;
class TLogger;

class TImportAplonForm : public TAssistantImportFichier<TFichierAplon> {
  Q_OBJECT
public:
  // `connexion`: by default the program's connection.
  explicit TImportAplonForm(QWidget* parent = nullptr, SqlConnection* connexion = nullptr);
  ~TImportAplonForm() override;

  // The working folder (install path + "Database/Aplon", with "copy") and
  // the log, once; false (with the message shown) when a folder cannot be
  // made.
  bool PreparerDossiers() override;
  QString DossierTravail() const { return dossier_; }
  // "dd.mm.yy_hh'H'nn" of the wizard's creation + ".Log.Import.aplon.txt".
  QString NomLog() const;
  TLogger* Logger() const { return logger_.get(); }
  // One problem line into the import log (level 1), counted.
  void Journaliser(const QString& texte);
  int Problemes() const { return problemes_.size(); }

  void ButtonImportClick() override;
  void ButtonSaveRegimeClick() override;
  void ButtonAideClick() override;
  void ButtonDisplayResultClick();
  void ButtonListClick();
  void SconetDbGridTitleClick(int colonne);

  const ResultatImportAplon& Resultat() const { return resultat_; }

  // The APB window given a file that is not a workbook (by default its modal run).
  std::function<void(TFImportAPB&)> OuvrirAPB;

  // Step 1's option (under a debugger only)
  QCheckBox* CheckConserverCsv;
  // Step 6's buttons after the run, and the list under the steps
  QPushButton* ButtonDisplayResult;
  QPushButton* ButtonList;
  QTableWidget* SconetDbGrid;

protected:
  bool chargerFichier() override;
  QStringList resumeFichier() const override;
  QString nomFichierResume() const override { return QStringLiteral("Aplon"); }
  void showEvent(QShowEvent* event) override;
  // F7: the column titles of IMPORT_COLONNE for Aplon.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void MemoriserChoix();
  void CopierFichierImporte();
  void remplirListe();
  void ecrire(const QString& texte);

  ResultatImportAplon resultat_;
  QDateTime creation_;
  QString dossier_;
  std::unique_ptr<TLogger> logger_;
  QStringList problemes_;
  QStringList journal_;  // every line written into the log
  int triColonne_ = -1;
  bool triCroissant_ = true;
};

