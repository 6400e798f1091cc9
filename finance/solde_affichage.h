#pragma once
// What the balances strip of the receipt and transfer forms shows for an
// individual: his balances per service, computed by the balances engine
// with his fees, or the one all-services balance in single-service finance.
//
//   TSoldeAffichage a = CalculerSoldeAffichage(*CalculSoldes(), individu);
//   a.Forfait;   // "-72,50"
#include <QtCore/QString>

class TCalculSoldes;

struct TSoldeAffichage {
  // Single-service finance: only TexteOneService is shown.
  bool OneService = false;
  QString TexteOneService;
  QString Forfait, Ticket, Cafet, Boissons, Photocop, Frais;
};

// Computes the individual's balances on `calcul` (its wallet module's
// FINANCE_ONE_SERVICE switch chooses the mode).
TSoldeAffichage CalculerSoldeAffichage(TCalculSoldes& calcul, int individu);
// The strip of nobody: every balance at zero, in the mode of `calcul`'s
// wallet module, nothing computed.
TSoldeAffichage SoldeAffichageVide(TCalculSoldes& calcul);
