/*
 * Registers the terminals' windows by calling four registration functions in turn, for badges,
 * devices, passages and appareils.
 */
#include "terminals/fenetres_terminaux.h"
#include "terminals/badges/fenetres_badges.h"
#include "terminals/devices/fenetres_devices.h"
#include "terminals/passages/fenetres_passages.h"

void EnregistrerFenetresTerminaux() {
  EnregistrerFenetresBadges();
  EnregistrerFenetresDevices();
  EnregistrerFenetresPassages();
  EnregistrerFenetresAppareils();
}
