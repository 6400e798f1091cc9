/*
 * Connects the photo rules to the windows they need, through static function hooks and the
 * registry of window classes. Nothing is opened here: each lambda builds or shows its window when
 * it is called, so the installation has to come before the first use of a hook.
 */
#include "individuals/photos/photo_windows.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/get_valeur_form.h"
#include "app/data/cdm.h"
#include "app/window_classes.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/photos/export_photo_form.h"
#include "individuals/photos/import_photos_form.h"
#include "individuals/photos/scanner_photo.h"
#include "individuals/photos/scanner_photo_form.h"
#include "individuals/photos/webcam_control.h"
#include "individuals/photos/webcam_form.h"
#include "terminals/gestion_photo.h"
#include <QtWidgets/QApplication>

namespace {
// The hooks carry no widget, so the active window becomes the dialog's parent; it is null when the
// program has none.
QString choisirDossier(const QString& depart) {
  FileDialogs::Request demande;
  demande.kind = FileDialogs::Request::Folder;
  demande.proposed = depart;
  return FileDialogs::choose(QApplication::activeWindow(), demande);
}
}  // namespace

void InstallerFenetresPhotos() {
  TDataModPhotos::SaisirTailleMax = [](const QString& caption, const QString& texte, int actuelle) {
    return SaisirEntier(caption, texte, actuelle);
  };
  TScannerPhoto::DemanderDossier = choisirDossier;
  TScannerPhoto::Apercu = [](const QString& fichier) { return TScannerPhotoForm::Montrer(fichier); };
  TWebCamControl::MontrerFenetreWebcam = [] { MontrerFenetreWebcam(); };
  // The webcam window offers the program's individuals, on the current one.
  TWebCamFormU::ListeIndividus = []() -> DataSet* {
    Tcdm* c = cdm();
    // Without the data module there is no list to offer. Otherwise the list is opened on first
    // need, and the pointer returned still belongs to the module.
    if (c == nullptr) return nullptr;
    if (!c->ListIndividuCDS.Active()) c->ListIndividuCDS.Open();
    return &c->ListIndividuCDS;
  };
  TgestionPhoto::DemanderDossier = choisirDossier;
  // The main menu's "Importer les photos" and "Exporter les photos".
  FabriqueFenetre import;
  import.Genre = GenreFenetre::Dialogue;
  import.Creer = [](int, int) -> QWidget* { return new TFormImportPhotos; };
  EnregistrerClasseFenetre(QStringLiteral("TFormImportPhotos"), std::move(import));
  FabriqueFenetre exportation;
  exportation.Genre = GenreFenetre::Dialogue;
  exportation.Creer = [](int, int) -> QWidget* { return new TExportPhotoForm; };
  EnregistrerClasseFenetre(QStringLiteral("TExportPhotoForm"), std::move(exportation));
}
