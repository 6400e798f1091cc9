#pragma once
// Stands in for the repair of the products wallets' paid amounts ("Executer
// procédure" of the debug menu) until the finance core computes the fees
// figure that repair selects its individuals on: each call is recorded and
// says it is not available yet; nothing is written.
#include "platform/base/errors.h"

class TRecalculPayeProduits {
public:
  // The calls received (tests read it).
  static int& Appels() {
    static int n = 0;
    return n;
  }
  static void Executer() {
    ++Appels();
    throw Error(QStringLiteral("La mise à jour des paiements de produits n'est pas encore disponible."));
  }
};
