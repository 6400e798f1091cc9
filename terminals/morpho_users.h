#pragma once
// Stand-in for the biometric users until the terminals subsystem brings
// them: the MorphoWave menu stays hidden, and reloading the enrolments says
// it is not available yet.
#include "platform/base/errors.h"

class TMorphoUsers {
public:
  static bool IsActif() { return false; }
  static void Rafraichir() { throw Error(QStringLiteral("Le rechargement des enrôlements n'est pas encore disponible.")); }
};
