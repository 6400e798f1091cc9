#pragma once
// Stands in for the repair of the products wallets' paid amounts ("Executer
// procédure" of the debug menu). The balances engine now gives the fees
// figure the repair selects on, and "MAJ PM produits"
// (TProduitsMAJPorteMonnaie, finance_lots_services) lists those wallets; the
// writing itself stays out (setting their payments to 0 would lose money
// paid without a trace), so nothing replaces this one: each call is
// recorded and says why the repair is not offered; nothing is written.
#include "platform/base/errors.h"

class TRecalculPayeProduits {
public:
  // The calls received (tests read it).
  static int& Appels() {
    static int n = 0;
    return n;
  }
  static QString Message() {
    return QStringLiteral(
        "La mise à jour des paiements de produits n'est pas disponible : elle remettrait à 0 des paiements reçus "
        "sans en garder trace. \"MAJProduits\" liste les porte-monnaie concernés.");
  }
  static void Executer() {
    ++Appels();
    throw Error(Message());
  }
};
