#pragma once
// The badge exports: "Exportation Dialog900" (TFormExportationUnitecnic) and
// "Exportation badges virtuels" (TFormExportSTIDMobileID). Rules:
// TExportDialog900, TExportSTIDMobileID.
#include "foundation/ui/form_modale.h"
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TExportSTIDMobileID;
class TFrameSelectIndivListBoxEtabDivisionRegime;

class TFormExportationUnitecnic : public TFormModale {
  Q_OBJECT
public:
  explicit TFormExportationUnitecnic(QWidget* parent = nullptr);
  ~TFormExportationUnitecnic() override;

  // Creates, prepares and shows the dialog; the main menu exports with the
  // identifiers.
  static int Exporter(bool avecIdentifiant);
  // The boxes and the file name for the mode (the menu's "Mode" property
  // prepares it too).
  void Preparer(bool avecIdentifiant);
  void ExporterClick();

  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelection = nullptr;
  QCheckBox* CheckPorteCle = nullptr;
  QCheckBox* CheckGroupe = nullptr;
  QLineEdit* EditFichier = nullptr;
  QPlainTextEdit* MemoColonnes = nullptr;
  QPushButton* ButtonExporter = nullptr;
  QPushButton* ButtonFermer = nullptr;

protected:
  bool event(QEvent* e) override;
  void done(int result) override;

private:
  bool colonneBadge2_ = false;
  QString dossier_;
};

class TFormExportSTIDMobileID : public TFormModale {
  Q_OBJECT
public:
  explicit TFormExportSTIDMobileID(QWidget* parent = nullptr);
  ~TFormExportSTIDMobileID() override;

  // "...": behind the administrator password, shows or hides the settings
  // and the selection.
  void ConfigurerClick();
  void ExporterClick();
  bool ModeConfiguration() const { return configuration_; }
  const QString& Fichier() const { return fichier_; }
  // Where the files go (the program's folder "BadgesVirtuelsExports").
  QString Dossier;
  // The administrator password prompt; replaced by tests.
  std::function<bool()> DemanderMotPasse;

  QGroupBox* PanelConfiguration = nullptr;
  QLineEdit* EditConfiguration = nullptr;
  QLineEdit* EditDesign = nullptr;
  QLineEdit* EditDestinataire = nullptr;
  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelection = nullptr;
  QPushButton* ButtonConfigurer = nullptr;
  QPushButton* ButtonExporter = nullptr;
  QPushButton* ButtonOuvrirFichier = nullptr;
  QPushButton* ButtonOuvrirDossier = nullptr;
  QPushButton* ButtonFermer = nullptr;

protected:
  void done(int result) override;

private:
  void afficherConfiguration();
  std::unique_ptr<TExportSTIDMobileID> regles_;
  bool configuration_ = false;
  QString fichier_;
};
