#pragma once
// "Exportations OGIL": the OGIL exchange files (TExportOGIL) made and sent
// by hand, with their options kept per user, the log of the opening shown
// in the memo, and the history of the transfers (page "Historiques").
// Opened by the main menu's "Export OGIL" and "Exportation OGIL".
//
// While the window is open, its log ("OGILEXPORT_<time stamp>.log" in the
// sub-folder "log" of the export folder) is the application log; the
// previous one is given back when the window is destroyed.
#include "exchange/data_module_ftp.h"
#include "exchange/export_ogil.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class TLogger;
class TZylDateBetweenPanel;
class TZyldbGrid;

class TFormOGILExport : public TFormModale {
  Q_OBJECT
public:
  explicit TFormOGILExport(QWidget* parent = nullptr);
  ~TFormOGILExport() override;

  void FormCreate() override;

  // The export folder: the install folder's "OGIL".
  static QString DossierExport();
  // The family's program that schedules the automatic runs.
  static QString ProgrammeTransfert() { return QStringLiteral("OgilTransfert"); }

  // The automatic mode, read from the command line at creation ("repas",
  // "eleves", "debug"); a test may set the flags before the window is
  // created (AssurerCreation).
  bool Repas = false;
  bool Eleves = false;
  bool Debug = false;
  bool Automatique() const { return Repas || Eleves; }
  // The program's exit code after an automatic run: 1 after "Export avorté".
  int CodeSortie() const { return avorte_ ? 1 : 0; }

  TExportOGIL& Export() { return *export_; }
  TDataModuleFTP& FTP() { return *ftp_; }
  TZylClientDataSet& Historique() { return historique_; }
  const QString& FichierLog() const { return fichierLog_; }

  // The options of the boxes handed to the export.
  void AppliquerOptions();
  void ButtonExporterElevesClick();
  void ButtonExportRepasClick(QPushButton* sender);
  void ButtonTestClick();
  void EnvoyerLogClick();
  void MajLabels();
  void TimerExecTransfertTimer();
  void TimerCloseTimer();
  void ButtonShedulerClick();

  QLabel* LabelVersion;
  QTabWidget* PageControl;
  QWidget* TabExport;
  QWidget* TabHistorique;
  QLabel* PanelEnCours;
  QCheckBox* CheckNePasEnvoyer;
  QCheckBox* CheckMethodeORT;
  QCheckBox* CheckAncienneMethode;
  QCheckBox* CheckLogFTP;
  QCheckBox* CheckVersion2019;
  QCheckBox* CheckAnneeSuivante;
  QCheckBox* CheckToutExporter;
  QCheckBox* CheckEleves;
  QCheckBox* CheckRepas;
  QCheckBox* CheckRepasConvives;
  QCheckBox* CheckRepasRes;
  QCheckBox* CheckPassBorne;
  QCheckBox* CheckAfficherResultat;
  QLabel* LabelNePasEnvoyer;
  QLabel* LabelMethodeORT;
  QLabel* LabelAncienneMethode;
  TZylDateBetweenPanel* Periode;
  QPushButton* ButtonExporterEleves;
  QPushButton* ButtonExportRepas;
  QPushButton* ButtonExportRepasConvives;
  QPushButton* ButtonExportRepasRes;
  QPushButton* ButtonExportPassBorne;
  QPushButton* ButtonExportConfigures;
  QPushButton* ButtonTest;
  QPushButton* ButtonRegimes;
  QPushButton* ButtonStatutDivisions;
  QPushButton* ButtonConfigFTP;
  QPushButton* ButtonOuvrirDossier;
  QPushButton* ButtonDossierLog;
  QPushButton* ButtonEnvoyerLog;
  QPushButton* ButtonSheduler;
  QTimer* TimerExecTransfert;
  QTimer* TimerClose;
  QSystemTrayIcon* TrayIcon = nullptr;  // only when the desktop has a tray
  QPushButton* ButtonFermer;
  QPlainTextEdit* MemoLog;
  TZyldbGrid* GridHistorique;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QList<QObject*> optionsSauvees() const;
  bool avorte_ = false;

  std::unique_ptr<TDataModuleFTP> ftp_;
  std::unique_ptr<TExportOGIL> export_;
  std::unique_ptr<TLogger> log_;
  TLogger* logPrecedent_ = nullptr;
  TZylClientDataSet historique_;
  QString fichierLog_;
};
