#pragma once
// The yearly cafeteria (service 5) or "Foyer" (service 9) wallet of an
// individual as his file shows it: the figures of the current year, the
// payment-type and direct-debit flags the user may change, and whether the
// wallet counts as in use (its page is shown).
//
//   PorteMonnaieCafetModel cafet(5);
//   cafet.Charger(individu);
//   cafet.RespectRegime = false;  cafet.Modifie = true;   // a click
//   cafet.Enregistrer(individu);   // inside the file's validation transaction
#include "platform/base/money.h"

class TCDMMonnaie;
class TZylClientDataSet;

class PorteMonnaieCafetModel {
public:
  // `service` 5 or 9. The modules default to the program's: the wallet
  // module reads the row and finds the wallet's id; `execution` runs the
  // update (the first central module's SelectCDS).
  explicit PorteMonnaieCafetModel(int service, TCDMMonnaie* monnaie = nullptr, TZylClientDataSet* execution = nullptr);

  int Service() const { return service_; }
  void SetService(int service) { service_ = service; }

  // Reads the wallet of the current year; without a row, zeros and the
  // flags of a new wallet.
  void Charger(int individu);
  // Writes the three flags when the user changed one (Modifie); the wallet
  // is created when missing. Runs on the wallet module's connection, so in
  // the transaction its caller holds there.
  void Enregistrer(int individu);

  bool Existe = false;
  Money SoldeAnterieur, Consomme, Paye, Solde;
  bool RespectRegime = true;
  bool Prepaiement = false;
  bool Prelevement = false;
  // The figures say the wallet is used, or the individual's regime has a
  // cafeteria tariff.
  bool Utilise = false;
  bool SoldeNegatif = false;
  // Set by a click on a flag; only a new model clears it.
  bool Modifie = false;

  // "Prépaiement" matters only when the regime's rule is not followed.
  bool PrepaiementVisible() const { return !RespectRegime; }

private:
  TCDMMonnaie& monnaie() const;
  int service_;
  TCDMMonnaie* monnaie_;
  TZylClientDataSet* execution_;
};
