#pragma once
// TWebCamControl: how this installation brings photos in, kept in the global
// row of PARAMETERS, section "photos" ("1" / "0"):
//   webcam_direct           the frame's capture command opens the webcam window;
//   WebCamScannerActivated  a capture device is used (webcam or drop folder):
//                           the main menu shows "WebCam".
// The window itself belongs to the ui, which registers how to show it; the
// main window registers how to show its menu entry.
#include <QtCore/QObject>
#include <functional>

class TWebCamControl : public QObject {
public:
  // Reads both values from the global parameters (errors ignored).
  explicit TWebCamControl(QObject* owner = nullptr);

  static bool WebcamDirect();
  static bool WebCamScannerActive();
  // Store the value in the global parameters; errors ignored.
  static void SetWebcamDirect(bool valeur);
  static void SetWebCamScannerActive(bool valeur);

  // Shows the main menu's "WebCam" and the webcam window (created when
  // there is none), in front.
  static void AfficherWebcam();

  // Set by the main window: shows or hides its menu entry "WebCam".
  static std::function<void(bool visible)> MenuWebcamVisible;
  // Set by the ui: creates the webcam window when there is none, shows it
  // and brings it to the front.
  static std::function<void()> MontrerFenetreWebcam;

private:
  bool direct_ = false;
  bool actif_ = false;
};

// The program's instance, created (owned by the application) on first use.
TWebCamControl& WebCamControl();

// The settings dialog's three choices, and what "Valider" stores.
enum class ChoixPhotos { Aucun = 0, WebcamDirecte = 1, Repertoire = 2 };
ChoixPhotos ChoixPhotosActuel(bool webcamDirect, bool webcamScannerActive);
// Stores the choice; true when it differs from `avant` (a restart is due).
bool EnregistrerChoixPhotos(ChoixPhotos avant, ChoixPhotos choix);
