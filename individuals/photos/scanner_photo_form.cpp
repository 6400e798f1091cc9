/*
 * Asks the user whether to keep a picture, showing it scaled to the window. Montrer builds the
 * dialog, loads the file through Afficher and turns the modal result into a bool. The loaded image
 * is kept at its own size in image_, and majImage derives the displayed pixmap from it at loading
 * and at each resize.
 */
#include "individuals/photos/scanner_photo_form.h"
#include "foundation/common/messages.h"
#include "individuals/photos/image_zyl.h"
#include "individuals/photos/scanner_photo.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

// The files are no longer deleted: the question says what happens now.
const QString TScannerPhotoForm::QuestionChangerDossier = QStringLiteral(
    "Voulez vous changer le répertoire des photos scannées ? Les photos déjà présentes dans le répertoire sont "
    "conservées ; chaque nouvelle photo, une fois traitée, est déplacée dans son sous-répertoire « traitees ».");

TScannerPhotoForm::TScannerPhotoForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ScannerPhotoForm"));
  setWindowTitle(QStringLiteral("Photo"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  Image = new QLabel(this);
  Image->setObjectName(QStringLiteral("Image"));
  Image->setAlignment(Qt::AlignCenter);
  // An explicit minimum replaces the label's own, which follows its pixmap and would keep an
  // enlarged window from shrinking again.
  Image->setMinimumSize(240, 280);
  BtnOk = NamedPushButton(this, "BtnOk", QStringLiteral("Enregistrer la photo"));
  BtnOk->setDefault(true);
  BtnAnnuler = NamedPushButton(this, "BtnAnnuler", QStringLiteral("Annuler"));
  BtnDossier = NamedPushButton(this, "BtnDossier", QStringLiteral("..."));
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(BtnDossier);
  boutons->addStretch();
  boutons->addWidget(BtnOk);
  boutons->addWidget(BtnAnnuler);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Image, 1);
  layout->addLayout(boutons);
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
  // Changing the folder does not close the dialog: the picture on show still waits for its answer.
  connect(BtnDossier, &QPushButton::clicked, this, [] {
    if (Confirmer(QuestionChangerDossier)) TScannerPhoto::ChoisirDossier();
  });
}

void TScannerPhotoForm::Afficher(const QString& fichier) {
  image_ = TImageZyl::ChargerFichierImage(fichier);
  majImage();
}

void TScannerPhotoForm::majImage() {
  if (image_.isNull()) {
    Image->clear();
    return;
  }
  // Scaling starts from image_ and not from the last pixmap, so repeated resizing does not blur
  // it. A 2000 x 1500 picture in a 240 x 280 label becomes 240 x 180.
  Image->setPixmap(QPixmap::fromImage(image_.scaled(Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Montrer loads the picture before the dialog is shown, so the resize that comes with showing it
// fits the picture to the real size.
void TScannerPhotoForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  majImage();
}

bool TScannerPhotoForm::Montrer(const QString& fichier) {
  TScannerPhotoForm form(QApplication::activeWindow());
  form.Afficher(fichier);
  // Escape and the window's close button reject the dialog, so they count as a refusal.
  return form.exec() == QDialog::Accepted;
}
