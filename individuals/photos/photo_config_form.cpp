/*
 * Lets the user choose how photos come in and stores that choice. The constructor turns the two
 * stored settings into initial_ and checks the matching radio; Choix reads the radios back, and
 * Valider passes both values on to be stored. The change right is tested twice, once to enable the
 * radios and once more in Valider.
 */
#include "individuals/photos/photo_config_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "individuals/photos/scanner_photo.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

TPhotoConfigForm::TPhotoConfigForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PhotoConfigForm"));
  setWindowTitle(QStringLiteral("Photos configuration"));
  RadioGroupWebcam = new QGroupBox(QStringLiteral("WebCam / Scanner"), this);
  RadioGroupWebcam->setObjectName(QStringLiteral("RadioGroupWebcam"));
  ChoixAucun = new QRadioButton(QStringLiteral("Pas de WebCam ou scanner"), RadioGroupWebcam);
  ChoixWebcam = new QRadioButton(QStringLiteral("Utiliser une WebCam en direct"), RadioGroupWebcam);
  ChoixRepertoire =
      new QRadioButton(QStringLiteral("Utiliser une WebCam ou un scanner via un répertoire des photos"), RadioGroupWebcam);
  auto* radios = new QVBoxLayout(RadioGroupWebcam);
  for (QRadioButton* r : {ChoixAucun, ChoixWebcam, ChoixRepertoire}) radios->addWidget(r);
  BtnRepertoire = NamedPushButton(this, "BtnRepertoire", QStringLiteral("Répertoire des photos"));
  BtnValider = NamedPushButton(this, "BtnValider", QStringLiteral("Valider"));
  BtnValider->setDefault(true);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(BtnRepertoire);
  boutons->addStretch();
  boutons->addWidget(BtnValider);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(RadioGroupWebcam);
  layout->addLayout(boutons);

  // Two booleans become one choice: a direct webcam needs both set, active without direct is the
  // folder, and neither is no device.
  initial_ = ChoixPhotosActuel(TWebCamControl::WebcamDirect(), TWebCamControl::WebCamScannerActive());
  (initial_ == ChoixPhotos::WebcamDirecte ? ChoixWebcam
   : initial_ == ChoixPhotos::Repertoire  ? ChoixRepertoire
                                          : ChoixAucun)
      ->setChecked(true);
  // Called by hand because the toggled signals are connected further down, after the radio has
  // been checked.
  majBoutons();
  // The choice is stored for every workstation: shown, not changed, without
  // the change right of the individuals' files (the photos' right).
  RadioGroupWebcam->setEnabled(DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier));
  for (QRadioButton* r : {ChoixAucun, ChoixWebcam, ChoixRepertoire})
    connect(r, &QRadioButton::toggled, this, [this] { majBoutons(); });
  connect(BtnRepertoire, &QPushButton::clicked, this, [] { TScannerPhoto::ChoisirDossier(); });
  connect(BtnValider, &QPushButton::clicked, this, [this] { Valider(); });
}

// Aucun is also the answer if no radio is checked.
ChoixPhotos TPhotoConfigForm::Choix() const {
  if (ChoixWebcam->isChecked()) return ChoixPhotos::WebcamDirecte;
  if (ChoixRepertoire->isChecked()) return ChoixPhotos::Repertoire;
  return ChoixPhotos::Aucun;
}

void TPhotoConfigForm::majBoutons() { BtnRepertoire->setVisible(ChoixRepertoire->isChecked()); }

// Without the right the dialog closes as cancelled and nothing is written, even though BtnValider
// itself stays enabled.
void TPhotoConfigForm::Valider() {
  if (!DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier)) {
    reject();
    return;
  }
  if (EnregistrerChoixPhotos(initial_, Choix()))
    AfficheMessage(QStringLiteral("Veuillez redémarrer le programme pour que les modifications soient prises en compte"));
  // A further call to Valider then compares with what was just stored, and not with the choice the
  // dialog opened on.
  initial_ = Choix();
  accept();
}
