#pragma once
// Registers the services and prestations windows for the main menu:
// "TFGestionService" (a modal dialog) and "TFGestionPrestation" (an editor).
void EnregistrerFenetresPrestations();
