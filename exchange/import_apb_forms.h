#pragma once
// The windows of the APB, Libellule and Faste imports of pupils:
//  - TFImportAPB ("Importation Aplon"): the APB text file; the Aplon wizard
//    hands it a file that is not a workbook through the property Fichier;
//  - TFImportLibellule ("Importation Libellule"), with its regime filter;
//  - TFImportFaste ("Importation Faste").
// Each owns its TDataModuleImport; the runs are the services' (TImportAPB,
// TImportLibellule, TImportFaste). Logs go to Dossier (by default the
// install folder of the user).
#include "exchange/import_apb.h"
#include "exchange/import_simple_forms.h"

class QGroupBox;

// What the three windows share: the establishment and its code edited in
// place, the first badge, "Affecter aux externes", and the group
// "Modification des rubriques" ("Régime", "Division").
class TFormImportElevesBase : public TFormImportSimpleBase {
  Q_OBJECT
public:
  explicit TFormImportElevesBase(QWidget* parent, SqlConnection* connexion);

  QLineEdit* EditCodeEtab = nullptr;
  QSpinBox* EditFirstBadge = nullptr;
  QCheckBox* CheckBoxBadgeExterne = nullptr;
  QGroupBox* GroupeRubriques = nullptr;
  QComboBox* RegimeRG = nullptr;
  QComboBox* DivisionRG = nullptr;
  // The provisional "Nouvel établissement" (TImportSimple::IdEtablissementProvisoire),
  // its id once an import saved it.
  int EtablissementProvisoire() const { return provisoire_; }
  // "   Executer": reads the whole file, then imports and saves.
  virtual void ValiderClick() = 0;

protected:
  // Builds the shared controls (the file with its filter among them).
  void construire(const QString& filtre);
  // The layout: `haut` (reminder, help…) above the fields, `regimes` (the
  // regime filter, or null) among them.
  void disposer(const QList<QWidget*>& haut, QComboBox* regimes, int largeur, int hauteur);
  // The run's options; raises on a missing code or file. Starts the log.
  OptionsImportEleves options(TImportSimple& import);
  // "Importation terminée"; the report and its log file when rows were left
  // or the log holds more than its ends; the central lists read again, the
  // window ready for another run.
  void terminer(TImportSimple& import, const ResultTable& rapport, const QString& prefixe);

private:
  void etablissementChange();
  int provisoire_ = 0;
};

class TFImportAPB : public TFormImportElevesBase {
  Q_OBJECT
  Q_PROPERTY(QString Fichier READ Fichier WRITE SetFichier)
public:
  explicit TFImportAPB(QWidget* parent = nullptr, SqlConnection* connexion = nullptr);

  QPlainTextEdit* Memo1 = nullptr;
  QCheckBox* CheckBoxAccess = nullptr;
  QComboBox* ComboRegime = nullptr;

  void ValiderClick() override;
  QString Fichier() const;
  void SetFichier(const QString& fichier);
};

class TFImportLibellule : public TFormImportElevesBase {
  Q_OBJECT
public:
  explicit TFImportLibellule(QWidget* parent = nullptr, SqlConnection* connexion = nullptr);

  QPlainTextEdit* MemoFormat = nullptr;
  QComboBox* ComboRegime = nullptr;

  void ValiderClick() override;
};

class TFImportFaste : public TFormImportElevesBase {
  Q_OBJECT
public:
  explicit TFImportFaste(QWidget* parent = nullptr, SqlConnection* connexion = nullptr);

  void ValiderClick() override;
};

// Registers the three windows (called by EnregistrerFenetresEchanges).
void EnregistrerFenetresImportsEleves();
