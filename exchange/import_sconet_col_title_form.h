#pragma once
// TImportSconetFormColTitle ("Fichier importé"): the editor of the column
// titles the SIECLE pupil import accepts for each of its fields (table
// SCONET_FILE), opened modally from the import wizard.
#include "exchange/sconet_file_dm.h"
#include "foundation/ui/form_modale.h"
#include <memory>

class QPlainTextEdit;
class QPushButton;
class TZyldbGrid;

class TImportSconetFormColTitle : public TFormModale {
  Q_OBJECT
public:
  // `connexion`: by default the program's connection.
  explicit TImportSconetFormColTitle(QWidget* parent = nullptr, QObject* connexion = nullptr);
  ~TImportSconetFormColTitle() override;

  TSconetFileDM& Donnees() { return *donnees_; }

  void ValiderClick();
  void FermerClick();

  QPlainTextEdit* MemoExplication;
  TZyldbGrid* Grille;
  QPushButton* BtnInserer;
  QPushButton* BtnSupprimer;
  QPushButton* BtnValider;
  QPushButton* BtnAnnuler;
  QPushButton* BtnFermer;

private:
  std::unique_ptr<TSconetFileDM> donnees_;
};

// The import wizard's F7: SCONET_FILE in the shared grid window, with the
// columns "Champ VRK" and "Titre colonne " + the mode name.
void AfficherTitresColonnesSiecle(const QString& nomMode, QObject* connexion = nullptr);

// The Aplon wizard's F7: IMPORT_COLONNE's rows for Aplon in the same window,
// "Champ VRK" read-only and "Titre colonne".
void AfficherTitresColonnesAplon(QObject* connexion = nullptr);

// Registers the windows of the imports and exports.
void EnregistrerFenetresEchanges();
