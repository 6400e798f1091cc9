#pragma once
// The program's start with its real modules: the start-up sequence
// (startup.h) given the workstation settings, the server module, the login,
// the shared data modules and the main window.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class QApplication;
class TFClientMain;

struct OptionsLancement {
  // Where the one-copy lock lives; empty: the user's runtime folder.
  QString DossierVerrou;
  // The program folder ("fonds/", the skins); empty: the executable's.
  QString DossierProgramme;
  // In debug mode, "Paramètres base" before the first connection (the
  // program's own start gives it; a test that does not look at it leaves it off).
  bool DialogueConnexionDebug = false;
  // Called once the main window is shown (tests look at it, then close it).
  std::function<void(TFClientMain&)> FenetreOuverte;
};

int LancerProgramme(QApplication& app, const QStringList& arguments, const OptionsLancement& options = {});
