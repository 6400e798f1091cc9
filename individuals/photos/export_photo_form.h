#pragma once
// TExportPhotoForm ("Exporter les photos"): the stored photos of chosen
// individuals written to a folder (by name or registration number), for the
// touch panel or for the Android tablet, and the purge of photos whose
// individual is gone. The export service (TgestionPhoto) does the work.
#include "foundation/ui/form_modale.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TZylEdit;

class TExportPhotoForm : public TFormModale {
  Q_OBJECT
public:
  explicit TExportPhotoForm(QWidget* parent = nullptr);

  static void Executer();

  QTabWidget* PageControl = nullptr;
  QWidget* TabExport = nullptr;
  QWidget* TabTouchPanel = nullptr;
  QWidget* TabSupprimer = nullptr;
  QWidget* TabAndroid = nullptr;
  QGroupBox* RadioGroupNom = nullptr;
  QRadioButton* RadioNomPrenom = nullptr;
  QRadioButton* RadioMatricule = nullptr;
  TZylEdit* EditSeparateur = nullptr;
  QCheckBox* CheckDivision = nullptr;
  QPushButton* BtnSupprimer = nullptr;
  TZylEdit* EditDossier = nullptr;
  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelection = nullptr;
  QPushButton* BtnExporter = nullptr;

  // The naming type the pages and choices make: 0 touch panel, 3 tablet,
  // else 2 by registration number or 1 by name.
  int TypeExport() const;
  // "photos" in the program's folder: what the tablet receives.
  static QString DossierAndroid();

  void ExporterClick();
  void SupprimerClick();
};
