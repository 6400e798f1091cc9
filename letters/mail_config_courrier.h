#pragma once
// The letters subsystem's windows that the other windows open.
#include <QtCore/QString>

// The mail settings dialog "Mail pour les courriers", modal, on its
// "Connexion" tab with "Essai Envoi" shown and "Adresses" hidden.
void ShowMailConfigCourrier();
// The letters window "Courriers" (class "TFEtatCourrier2"): created, shown
// modally, freed; the placeholder window until the letters run is built.
void OuvrirFenetreCourriers();
