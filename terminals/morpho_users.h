#pragma once
// Stand-in for the biometric users until the terminals subsystem brings
// them: the MorphoWave menu stays hidden.
class TMorphoUsers {
public:
  static bool IsActif() { return false; }
};
