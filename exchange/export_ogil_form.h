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
class QTabWidget;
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
  QPushButton* ButtonFermer;
  QPlainTextEdit* MemoLog;
  TZyldbGrid* GridHistorique;

private:
  QList<QObject*> optionsSauvees() const;

  std::unique_ptr<TDataModuleFTP> ftp_;
  std::unique_ptr<TExportOGIL> export_;
  std::unique_ptr<TLogger> log_;
  TLogger* logPrecedent_ = nullptr;
  TZylClientDataSet historique_;
  QString fichierLog_;
};
