#pragma once
// TFModelEtat: the base of the report forms. A derived form builds its
// selection controls and its "Visualiser" button in its constructor; the
// base gives them the common machinery:
//   - the templates it loads (ChargerEtat): every one gets the begin- and
//     end-document hooks (the file name proposed by the preview, the print
//     date, the execution time, the archive of the prepared report); the last
//     loaded is the form's report;
//   - the archive frame, the CSV button and its menu item, the execution time;
//   - the controls remembered per user and per form;
//   - the CSV export of the report's data, and the signatures line.
//
//   void TFEtatDivisions::VisualiserClick() {
//     TFModelEtat::VisualiserClick();                  // the execution time
//     Report& etat = ChargerEtat(QStringLiteral("Informations\\Division"));
//     etat.setVariableIfDeclared(QStringLiteral("Title"), windowTitle());
//     etat.bindDataset(QStringLiteral("main"), &Data);
//     RunReport(this, Data, etat);
//   }
#include "foundation/ui/form_modale.h"
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <functional>
#include <memory>
#include <vector>

class DataSet;
class DatasetCheckList;
class PreparedReport;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class Report;
class TArchiveEtat_Frame;
class TFrameChooseEtab;
class TZylCheckListBox;
class TZylClientDataSet;
class TZylDatasetCheckListBox;

class TFModelEtat : public TFormModale {
  Q_OBJECT
public:
  explicit TFModelEtat(QWidget* parent = nullptr);
  ~TFModelEtat() override;

  QLineEdit* EditExecTime = nullptr;
  TArchiveEtat_Frame* ArchiveEtat_Frame1 = nullptr;
  QPushButton* ButtonExportCSV = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction* MenuExportCSV = nullptr;
  // On a form with Tag 1 and a page "TabSheet1", when the workstation has
  // establishments eligible as header: the header's chooser at the bottom of
  // that page, following the last check list lying on it.
  TFrameChooseEtab* ChooseEtab = nullptr;
  TZylCheckListBox* ListeEnTete() const { return listeEnTete_; }
  // One establishment checked: the chooser takes it; otherwise the main one.
  void SynchroniserEnTete();

  // The template at `chemin` (ReportPath::resolve's path); raises
  // "le fichier état <chemin> n'existe pas " when the file is missing.
  static Report ChargerFichierEtat(const QString& chemin);
  // The template `cheminRelatif` of the templates folder ("Informations\\Division"),
  // hooked, and from now on the form's report.
  Report& ChargerEtat(const QString& cheminRelatif);
  // The same for a template given by its whole path.
  Report& ChargerEtatChemin(const QString& chemin);
  // The last template loaded, or nullptr.
  Report* Rapport() const { return etats_.empty() ? nullptr : etats_.back().get(); }

  // ------------------------------------------------ one-off queries
  // The report module's scratch dataset (TDM::CDSSelect) closed, given `sql`
  // and opened: lists a form fills once, counts. Raises the server's error.
  static TZylClientDataSet& OuvrirRequete(const QString& sql);
  static TZylClientDataSet& GetDataSetSelect();

  // ------------------------------------------------ remembered controls
  // Enable: on "Etats/SaveEtatsValue" = 1 at creation. The list, when made,
  // holds the form's radio groups, check boxes and radio buttons whose Tag
  // (property "Tag") is not -1.
  void SetMemoriserControles(bool enable, bool restoreNow);
  // Adds a control (of any kind kept) to the list, making the list when
  // `creerListe` and none exists. Nothing happens without a list.
  void AjouterControleMemorise(QWidget* control, bool creerListe);
  // Tag -1: never remembered (call it before FormCreate runs).
  static void ExclureControleMemorise(QWidget* control);
  const QList<QPointer<QWidget>>* ControlesMemorises() const { return memorises_.get(); }
  void RestaurerControles();
  void SauverControles();
  // "Software\Zyl\VarnokeCSv2\Etats\" and the form's objectName.
  QString CleControles() const;

  // ------------------------------------------------ CSV export
  DataSet* GetExportDataSet() const { return exportDataSet_; }
  TFModelEtat& SetExportDataSet(DataSet* dataSet) { exportDataSet_ = dataSet; return *this; }
  bool ExportEnCours() const { return exportEnCours_; }
  static const QString MessageInfoCSV, MessageSansVisualiser, MessageSansDataSet, MessageExportTermine;

  // ------------------------------------------------ report texts
  // Appends the signatures line to "MemoSignature" and "MemoSignature1"
  // when the setting ETATS/SIGNATURES is on. Errors are ignored.
  void AjouterSignatures();
  // "Sélections\r\n" followed by each label.
  static QString TexteSelections(const QStringList& libelles);
  // The clock of the hooks (tests set it).
  std::function<QDateTime()> Maintenant = [] { return QDateTime::currentDateTime(); };
  // The elapsed milliseconds since VisualiserClick (tests set it).
  std::function<qint64()> Ecoule;

  // ------------------------------------------------ showing the report
  // Where Montrer hands the prepared report (tests set it); unset, it runs.
  std::function<void(Report&)> MontrerEtat;
  // The report over its data: to MontrerEtat when set, else RunReport.
  void Montrer(Report& etat, DataSet& donnees);
  // The report over `donnees` as its "main" dataset, the data of the CSV
  // export too, then shown (Montrer).
  void MontrerDonnees(Report& etat, DataSet& donnees);

  // ------------------------------------------------ virtual operations
  virtual void FormShow();
  virtual void FormDestroy();
  virtual void VisualiserClick();
  virtual void AfficherTempsExecution();
  virtual int GetIndividuSelectionne() { return 0; }
  virtual bool RemplirListeEtablissements(TZylDatasetCheckListBox& liste);
  // The regimes and the statuses of the report module, read again (nothing
  // without the module); with `avecAucun`, the none item first.
  static void RemplirListeRegimes(TZylDatasetCheckListBox& liste, bool avecAucun = false);
  static void RemplirListeStatuts(TZylDatasetCheckListBox& liste, bool avecAucun = false);
  // The same for the aids (TDM::CDSOngletAides).
  static void RemplirListeAides(TZylDatasetCheckListBox& liste, bool avecAucun = false);
  virtual void ExporterCSV(DataSet* dataSet = nullptr);

  // The WHERE text of a check list of establishments, joined with " and ":
  // its own condition, else the workstation's establishments.
  static void AjouterFiltreEtablissement(QString& where, const DatasetCheckList& liste);

  // The handlers of the hooks (public for the derived forms' own reports).
  void RapportBeginDoc(Report& etat);
  void RapportEndDoc(const PreparedReport& etat);

protected:
  // Creation: remembered controls, the summary tree's size, the CSV button,
  // the archive frame's place, the execution time's edit.
  void FormCreate() override;
  void FormActivate();
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void done(int result) override;

private:
  void accrocher(Report& etat);
  void cliquerVisualiser();
  void listeParDefaut();

  std::vector<std::unique_ptr<Report>> etats_;
  std::unique_ptr<QList<QPointer<QWidget>>> memorises_;
  bool memoriser_ = false;
  bool montre_ = false;
  bool detruit_ = false;
  bool exportEnCours_ = false;
  DataSet* exportDataSet_ = nullptr;
  QElapsedTimer debut_;
  TZylCheckListBox* listeEnTete_ = nullptr;
  void creerChoixEnTete();
};
