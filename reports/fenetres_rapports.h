#pragma once
// The report windows the menu commands open, in the window-class registry.
// The program calls it once at start-up.
void EnregistrerFenetresRapports();
