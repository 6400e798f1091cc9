#pragma once
// The individual's wallets of the quarter after the current one, built in
// memory for what letters, the individual's file and the balance reports
// announce: the flat rate and its remise, the ticket, the products of that
// quarter's school year, with the payments already received, the balances
// carried over from now, and the scholarships and aids the distribution
// gives each. Nothing is written: plain selects on its own dataset. The
// quarter after the third is the first of the next school year.
//
//   TPorteMonnaiesSuivant suivant(nullptr, connection);
//   suivant.Calculer(individu, forfait.TarifQuotient, frais.SoldeAnterieur, ticket.GetSolde(), forfait.GetSolde());
//   suivant.GetPorteMonnaieForfait()->GetSolde();
#include "finance/porte_monnaie.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <memory>

class TBourseIndiv;
class TQuotientFamilialAide;
class TRemisePrincipe;
class Tventilation;

class TPorteMonnaiesSuivant : public QObject {
public:
  // `connection`: an SqlConnection or IBDatabase; nullptr the program's.
  TPorteMonnaiesSuivant(QObject* owner, QObject* connection);
  ~TPorteMonnaiesSuivant() override;

  // Fills the three wallets of the next quarter. `quotientFamilial`: the
  // flat rate is priced by the family quotient (callers pass the current
  // flat-rate wallet's TarifQuotient); the balances are the current
  // products wallet's SoldeAnterieur and the current ticket's and flat
  // rate's GetSolde (0 when a report leaves them out). Query errors but
  // the few the computation does without reach the caller.
  void Calculer(int individu, bool quotientFamilial, Money soldeFrais, Money soldeTicket, Money soldeForfait);
  // The same, the family-quotient flag taken from that computation.
  void CalculerQuotient(int individu, const TQuotientFamilialAide& quotient, Money soldeFrais, Money soldeTicket,
                        Money soldeForfait);

  TPorteMonnaieForfait* GetPorteMonnaieForfait() const { return Forfait.get(); }
  TPorteMonnaieTicket* GetPorteMonnaieTicket() const { return Ticket.get(); }
  TPorteMonnaieFrais* GetPorteMonnaieFrais() const { return Frais.get(); }

  // The individual of the last computation: callers skip a second one.
  int Individu = 0;
  TZylClientDataSet Requete;
  std::unique_ptr<Tventilation> Ventilation;
  std::unique_ptr<TRemisePrincipe> RemisePrincipe;
  std::unique_ptr<TPorteMonnaieForfait> Forfait;
  std::unique_ptr<TPorteMonnaieTicket> Ticket;
  std::unique_ptr<TPorteMonnaieFrais> Frais;
  // The next quarter's scholarship sums, read on a dataset of their own.
  std::unique_ptr<TBourseIndiv> BourseIndiv;
  TZylClientDataSet BoursesCDS;
  // The aids of the next quarter and the current ones carried over.
  Money Aides;
  bool QuotientFamilial = false;
  // The quarter computed.
  int TrimestreSuivant = 0;
  int AnneeSuivante = 0;

private:
  void vider();
  void periode(int& trimestre, int& annee);
  int regime(int individu);
  void lireBourses(int individu);
  void ventiler(int individu);
};
