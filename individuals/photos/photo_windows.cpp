#include "individuals/photos/photo_windows.h"
#include "foundation/ui/get_valeur_form.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/photos/scanner_photo.h"
#include "individuals/photos/scanner_photo_form.h"
#include "individuals/photos/webcam_control.h"
#include "individuals/photos/webcam_form.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

void InstallerFenetresPhotos() {
  TDataModPhotos::SaisirTailleMax = [](const QString& caption, const QString& texte, int actuelle) {
    return SaisirEntier(caption, texte, actuelle);
  };
  TScannerPhoto::DemanderDossier = [](const QString& depart) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString(), depart);
  };
  TScannerPhoto::Apercu = [](const QString& fichier) { return TScannerPhotoForm::Montrer(fichier); };
  TWebCamControl::MontrerFenetreWebcam = [] { MontrerFenetreWebcam(); };
}
