#pragma once
// Registers the windows of the biometric terminals and hand readers in the
// window-class registry, each under its class name.
void EnregistrerFenetresDevices();
