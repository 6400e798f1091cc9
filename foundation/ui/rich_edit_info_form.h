#pragma once
// The result window of batch operations: lines or the rows of a query laid
// out as a fixed-width text table, a message above, and the means to keep
// the result (save as RTF or text, print, export the rows as CSV). Some
// callers ask for a confirmation after the table, or let the user edit lines.
#include "foundation/ui/result_table.h"
#include <QtWidgets/QDialog>
#include <optional>

class DataSet;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QTextEdit;
class QToolButton;
class QWidget;

class TFRichEditInfo : public QDialog {
  Q_OBJECT
public:
  explicit TFRichEditInfo(QWidget* parent = nullptr);
  ~TFRichEditInfo() override;

  // Entries: each creates the window, shows it modally and frees it.
  static void AfficherLignes(const QStringList& lines, const QString& caption, const QString& message);
  static void AfficherDataset(const ResultTable& table, const QString& caption, const QString& message,
                              bool maximise = false);
  // The table with "Valider" / "Annuler": ModalResult mrOk or mrCancel ("Fermer" too).
  static int ConfirmerDataset(const ResultTable& table, const QString& caption, const QString& message);
  // The lines, editable, with "Enregistrer". On mrOk `lines` holds the
  // edited text (given a value when it had none).
  static int EditerLignes(const QString& caption, const QString& message, std::optional<QStringList>& lines);

  // The message above the document; the panel collapses without one.
  void SetMessage(const QString& text);
  void SetInfoTitre(const QString& text);
  // Appends the table of the rows, its record count unless
  // SansNombreEnregistrements, and widens the window to the table.
  void AfficherDatasetTexte(const ResultTable& table);
  // Empties the document and lays out the named columns under the titles.
  void AfficherDatasetColonnes(const ResultTable& table, const QStringList& champs, const QStringList& titres,
                               const QString& message);
  void AjouterLignes(const QStringList& lines);
  QString Texte() const;
  QStringList Lignes() const;

  // A document to load, read-only, when the window shows.
  void SetFileName(const QString& fileName) { fileName_ = fileName; presetFile_ = !fileName.isEmpty(); }
  const QString& FileName() const { return fileName_; }
  void SetCsvFileName(const QString& fileName) { csvFileName_ = fileName; }
  void SetMaximise(bool maximise) { maximise_ = maximise; }
  void SetModeEdition(bool on);
  void SetModalOK(bool on);

  // Document handling; file errors raise Error.
  void ChargerFichier(const QString& fileName);
  // RTF, or plain text for a ".txt" name.
  void EnregistrerFichier(const QString& fileName);
  void ExporterCsv(const QString& fileName) const;
  void Imprimer(QPrinter& printer);

  QWidget* PanelMessage = nullptr;
  QLabel* LabelMessage = nullptr;
  QWidget* PanelModalOK = nullptr;
  QPushButton* ButtonValider = nullptr;
  QPushButton* ButtonAnnuler = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QToolButton* OpenButton = nullptr;
  QToolButton* SaveButton = nullptr;
  QToolButton* PrintButton = nullptr;
  QToolButton* ButtonExportCSV = nullptr;
  QTextEdit* editor = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* ButtonSaveToFile = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

private:
  void ouvrir();
  void enregistrer();
  void imprimer();
  void exporter();
  void adapterLargeur(int characters);
  void majPanelMessage();

  QString fileName_;
  bool presetFile_ = false;
  QString csvFileName_;
  std::optional<ResultTable> table_;
  bool maximise_ = false;
  bool shownOnce_ = false;
};

// The closing windows call the entries through this name.
class TFormInfos : public TFRichEditInfo {
  Q_OBJECT
public:
  using TFRichEditInfo::TFRichEditInfo;
};

// The same entries on a dataset (left on its first row).
void AfficherResultatDataset(DataSet& dataSet, const QString& caption, const QString& message, bool maximise = false);
void AfficherResultatDatasetColonnes(DataSet& dataSet, const QStringList& champs, const QStringList& titres,
                                     const QString& caption, const QString& message, bool maximise = false);
void AfficherResultatImport(DataSet& dataSet, const QString& caption, const QString& message, QStringList* log);
int ConfirmerDataset(DataSet& dataSet, const QString& caption, const QString& message);

void AfficherResultatLignes(const QStringList& lines, const QString& caption, const QString& message);
void AfficherResultatDataset(const ResultTable& table, const QString& caption, const QString& message,
                             bool maximise = false);
// Raises "Champ 'X' non trouvé" for a field the rows lack.
void AfficherResultatDatasetColonnes(const ResultTable& table, const QStringList& champs, const QStringList& titres,
                                     const QString& caption, const QString& message, bool maximise = false);
// The message, the table, then the log lines; afterwards `log` (when given)
// holds the window's whole text.
void AfficherResultatImport(const ResultTable& table, const QString& caption, const QString& message,
                            QStringList* log);
