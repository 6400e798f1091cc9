#pragma once
// Stands in for the re-indexing dialog "Réindexation VarnokeCSv2" until the
// settings and maintenance subsystem brings it: the main menu's "Réindexation de la base" is
// recorded and says it is not available yet, before anything is
// disconnected, so that the program keeps its database.
#include "platform/base/errors.h"
#include <functional>

class TSaveRestoreForm {
public:
  // The calls received (tests read it).
  static int& Appels() {
    static int n = 0;
    return n;
  }
  // `deconnecter` disconnects the program before the dialog shows; the
  // stand-in never calls it.
  static void Reindexer(const std::function<void()>& deconnecter) {
    (void)deconnecter;
    ++Appels();
    throw Error(QStringLiteral("La réindexation de la base n'est pas encore disponible."));
  }
};
