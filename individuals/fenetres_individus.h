#pragma once
// The individuals' windows in the window-class registry: the individual's
// file, the photo windows, the deletion, creation and message windows, and
// the logins windows. The program calls it once, before the main window
// opens.
void EnregistrerFenetresIndividus();
