#pragma once
// Stand-in for the biometric users until the terminals subsystem brings
// them: the MorphoWave menu stays hidden, and reloading the enrolments says
// it is not available yet.
#include "platform/base/errors.h"
#include <QtCore/QList>
#include <QtCore/QString>

class TMorphoUsers {
public:
  static bool IsActif() { return false; }
  static void Rafraichir() { throw Error(QStringLiteral("Le rechargement des enrôlements n'est pas encore disponible.")); }
};

// The biometric terminals' database: never in use yet.
inline bool IsMorphoActif() { return false; }
struct TMorphoMySQL {
  bool Actif() const { return false; }
  void AjouterIndividu(int, int, const QString&, const QString&) {}
  // The removal of a deleted individual: recorded, and refused while the
  // biometric database is not there.
  void SupprimerIndividu(int individu) {
    Suppressions().append(individu);
    throw Error(QStringLiteral("La base biométrique n'est pas disponible"));
  }
  static QList<int>& Suppressions() {
    static QList<int> ids;
    return ids;
  }
};
