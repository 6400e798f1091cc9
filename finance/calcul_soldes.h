#pragma once
// The balances engine.
//
// The balances engine is the one place an individual's balances of the
// current quarter come from: it loads his flat-rate, ticket and fees
// wallets through the wallet module, lets the scholarship module rebuild
// his lines (remise de principe, percentage and meal-ticket aids, quotients
// or reduction, exemption), distributes scholarships and aids over the
// wallets and copies what each wallet got into it. The start-up binds the
// shared engine to the program's two modules; any other engine makes
// modules of its own, which never take the program's place.
//
//   TCalculSoldes calcul;                       // modules of its own
//   calcul.CalculSoldeIndividu(Ecole::Individu::DupontChloe);
//   calcul.GetPorteMonnaieTicket()->GetSolde();  // 30.00 paid, 12.60 before, 12.60 eaten: 30.00
#include "aids/bourses.h"
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>
#include <memory>

class DataSet;
class SqlConnection;
class TBourseDM;
class TCDMMonnaie;
class TPorteMonnaieForfait;
class TPorteMonnaieFrais;
class TPorteMonnaieOneServiceFinance;
class TPorteMonnaieTicket;

class TCalculSoldes : public QObject {
public:
  explicit TCalculSoldes(QObject* owner = nullptr);
  ~TCalculSoldes() override;
  // Modules bound by the caller are not owned.
  void SetBourseDM(TBourseDM* module) { bourse_ = module; }
  void SetCDMMonnaie(TCDMMonnaie* module) { monnaie_ = module; }
  TBourseDM* BourseDM() const { return bourse_; }
  TCDMMonnaie* CDMMonnaie() const { return monnaie_; }
  // Makes the modules not bound yet: a wallet module and a scholarship
  // module of the engine's own. Every operation starts with it.
  void CreerModules();
  // The first dataset of the two modules (made first when missing) that is
  // not on that connection, named "module.dataset"; "" when all are.
  QString JeuHorsConnexion(const SqlConnection* connexion);

  // Every balance of the individual for the current quarter. With
  // `sansFrais` the fees are not loaded: the fees wallet is then an empty
  // one, so that nobody else's fees enter the distribution. 0: empty
  // wallets, nothing read.
  void CalculSoldeIndividu(int individu, bool sansFrais = false);
  // The wallets alone, for a caller that shows no wallet dataset (the
  // access decision): the restaurant wallets and the scholarships paid on no
  // service are read in one statement and the two wallet datasets are left
  // closed (TCDMMonnaie::ChargerRestoSansJeux).
  bool SansJeux = false;
  // Every yearly wallet the individual has (cafeteria, "Foyer",
  // photocopier), in use or not: what the individual's file shows beside
  // the quarter's balances. Not part of a computation: the batch callers
  // read those balances by GetSoldeService.
  void ChargerPorteMonnaiesAnnuels(int individu);
  // The wallets and the scholarship steps without the distribution.
  void ChargerPorteMonnaies(int individu);
  // The distribution again over the wallets as they are now (a caller
  // changes wallet values first), with the scholarship module's totals.
  void Recalculer();
  // The scholarship totals the distribution takes.
  struct TTotauxBourses {
    Money Payees;     // paid to the payee
    Money Forcees;    // deducted, the deduction forced
    Money NonPayees;  // deducted from the wallets
  };
  // The distribution with these totals in place of the module's.
  void Ventiler(const TTotauxBourses& totaux);
  // A new remise de principe of the loaded individual, its line written.
  void CalculRemisePrincipe();
  // Spreads the capped aids the distribution applied over the aid rows
  // with a maximum, in their order (the module's aids when none given).
  // Rows are posted, never applied here.
  void RepartirAidesPlafonnees(DataSet* aides = nullptr);

  // The balances as if the loaded individual had that regime and division
  // (the file, while a change is not saved): fresh wallets without row
  // values. Nothing is written.
  void RecalculerRegime(int regime, int division);
  void RecalculerDivision(int division, int regime);

  // Computes and returns a balance: service 6 the combined wallet's, 1 the
  // restaurant's (kind 0 both, 1 flat rate, 2 ticket), 2 the fees', any
  // other the closed balance of the service's wallet.
  Money CalculSoldeService(int individu, int service, int genreResto = 0);
  // The balance of the loaded individual without computing: 1 flat rate and
  // ticket, 2 fees, any other the service's closed balance.
  Money GetSoldeService(int service);
  // Every balance of the individual this year, to the cent; 0 under half a cent.
  Money GetSoldeGlobal(int individu);

  int Individu() const { return individu_; }
  bool SansFrais() const { return sansFrais_; }
  // The objects of the last computation (nullptr before the first).
  Tventilation* Ventilation() const { return ventilation_.get(); }
  TRemisePrincipe* RemisePrincipe() const { return remisePrincipe_.get(); }
  TQuotientBourses* QuotientBourses() const { return quotientBourses_.get(); }
  TReductionBourses* ReductionBourses() const { return reductionBourses_.get(); }

  // The wallet module's wallets (nullptr without module).
  TPorteMonnaieForfait* GetPorteMonnaieForfait();
  TPorteMonnaieTicket* GetPorteMonnaieTicket();
  TPorteMonnaieFrais* GetPorteMonnaieFrais();
  // The combined wallet; nullptr outside single-service finance.
  TPorteMonnaieOneServiceFinance* GetPorteMonnaieOneService();

private:
  void viderPorteMonnaies(int individu);
  void etapesBourses();
  void recalculerApresTarifs();

  TBourseDM* bourse_ = nullptr;
  TCDMMonnaie* monnaie_ = nullptr;
  std::unique_ptr<TCDMMonnaie> propreMonnaie_;
  std::unique_ptr<TBourseDM> propreBourse_;
  int individu_ = 0;
  bool sansFrais_ = false;
  // Inside CalculSoldeIndividu: what the loading read for the distribution
  // that follows at once (the scholarships on no service) is kept for it.
  bool dansCalcul_ = false;
  std::unique_ptr<Tventilation> ventilation_;
  std::unique_ptr<TRemisePrincipe> remisePrincipe_;
  std::unique_ptr<TQuotientBourses> quotientBourses_;
  std::unique_ptr<TReductionBourses> reductionBourses_;
};

#include "finance/porte_monnaies_suivant.h"

// The shared engine (null until the start-up creates it).
TCalculSoldes* CalculSoldes();
void SetCalculSoldes(TCalculSoldes* engine);


#include "finance/lecteur_cheque_magtek.h"

#include "finance/pre_encaissement_dm.h"
