#pragma once
// The letters subsystem's windows that the other windows open.
#include <QtCore/QString>

// The mail settings dialog "Mail pour les courriers", modal, on its
// "Connexion" tab with "Essai Envoi" shown and "Adresses" hidden.
void ShowMailConfigCourrier();
// The letters window "Courriers" (class "TFEtatCourrier2", the letters run
// that letters_run_ui registers): created, shown modally, freed; the
// placeholder window only when no routine registered the class.
void OuvrirFenetreCourriers();
