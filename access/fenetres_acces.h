#pragma once
// Every access window in the window-class registry: the services and the
// prestations editor, then the regime editor. The program calls it once at
// start-up, before the main window opens.
void EnregistrerFenetresAcces();
