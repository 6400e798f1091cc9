#pragma once
// Register the windows of the family's devices in the window-class registry,
// each under its class name: the biometric terminals and hand readers, and
// the touch panels, the payment kiosks and the readers' states.
void EnregistrerFenetresDevices();
void EnregistrerFenetresAppareils();
