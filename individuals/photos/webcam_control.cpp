/*
 * Remembers how photos are brought in and passes requests for the webcam window to the user
 * interface. Two flags are read from the global parameters when the single instance is created on
 * first use; afterwards the getters answer from memory, and the setters update memory and then the
 * stored value. ChoixPhotosActuel and EnregistrerChoixPhotos translate between these two flags and
 * the single choice of the settings dialog.
 */
#include "individuals/photos/webcam_control.h"
#include "foundation/data/parameters.h"
#include "platform/base/program_state.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

std::function<void(bool)> TWebCamControl::MenuWebcamVisible;
std::function<void()> TWebCamControl::MontrerFenetreWebcam;

namespace {
QPointer<TWebCamControl> g_control;
const bool g_reset = RegisterProgramStateReset([] {
  delete g_control.data();
  g_control = nullptr;
  TWebCamControl::MenuWebcamVisible = nullptr;
  TWebCamControl::MontrerFenetreWebcam = nullptr;
});

const QString kSection = QStringLiteral("photos");
const QString kDirect = QStringLiteral("webcam_direct");
const QString kActive = QStringLiteral("WebCamScannerActivated");

// Anything other than "1", a failed read included, counts as off.
bool lire(const QString& nom) {
  try {
    return EnsureParameters().GetGlobalValue(kSection, nom) == QLatin1String("1");
  } catch (const std::exception&) {
    return false;
  }
}

void ecrire(const QString& nom, bool valeur) {
  try {
    EnsureParameters().SetGlobalValue(kSection, nom, valeur ? QStringLiteral("1") : QStringLiteral("0"));
  } catch (const std::exception&) {
    // A workstation that cannot write the settings keeps the value for this session.
  }
}
}  // namespace

TWebCamControl::TWebCamControl(QObject* owner) : QObject(owner), direct_(lire(kDirect)), actif_(lire(kActive)) {}

TWebCamControl& WebCamControl() {
  // The application owns the instance and may delete it; the QPointer then turns null and the next
  // call would create a new one.
  if (g_control.isNull()) g_control = new TWebCamControl(QCoreApplication::instance());
  return *g_control;
}

bool TWebCamControl::WebcamDirect() { return WebCamControl().direct_; }
bool TWebCamControl::WebCamScannerActive() { return WebCamControl().actif_; }

void TWebCamControl::SetWebcamDirect(bool valeur) {
  // Memory is set first, so the new value holds for this session even when the write below fails.
  WebCamControl().direct_ = valeur;
  ecrire(kDirect, valeur);
}

void TWebCamControl::SetWebCamScannerActive(bool valeur) {
  WebCamControl().actif_ = valeur;
  ecrire(kActive, valeur);
}

void TWebCamControl::AfficherWebcam() {
  if (MenuWebcamVisible) MenuWebcamVisible(true);
  if (MontrerFenetreWebcam) MontrerFenetreWebcam();
}

// webcamDirect is tested first because the direct webcam is stored with both flags on; the other
// order would report it as Repertoire.
ChoixPhotos ChoixPhotosActuel(bool webcamDirect, bool webcamScannerActive) {
  if (webcamDirect) return ChoixPhotos::WebcamDirecte;
  if (webcamScannerActive) return ChoixPhotos::Repertoire;
  return ChoixPhotos::Aucun;
}

// Stores direct/active as 0/0 for Aucun, 1/1 for WebcamDirecte and 0/1 for Repertoire. Both are
// written even when the choice equals avant.
bool EnregistrerChoixPhotos(ChoixPhotos avant, ChoixPhotos choix) {
  TWebCamControl::SetWebcamDirect(choix == ChoixPhotos::WebcamDirecte);
  TWebCamControl::SetWebCamScannerActive(choix != ChoixPhotos::Aucun);
  return choix != avant;
}
