#pragma once
// The letters subsystem's windows that the portal-login window opens. They
// stand in until the letters subsystem is built: each opens the window
// registered under its class name, which is the placeholder window saying
// the function is not available yet until that subsystem registers its own.
#include <QtCore/QString>

// The SMTP settings dialog (class "TMailFormCourrier") on its connection tab, modal.
void ShowMailConfigCourrier();
// The letters window "Courriers" (class "TFEtatCourrier2"): created, shown modally, freed.
void OuvrirFenetreCourriers();
