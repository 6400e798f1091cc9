#pragma once
// Every terminals window in the window-class registry: the badge tools,
// the devices and their settings, the passages. The program calls it once
// at start-up, before the main window opens.
void EnregistrerFenetresTerminaux();
