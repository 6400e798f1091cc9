#pragma once
// The account position of the flat-rate wallets ("Position des comptes
// forfait"): one line per flat-rate wallet of the chosen quarter with its
// components at the quarter's end or up to a date, on an engine of its own.
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QString>
#include <functional>
#include <memory>

class ClientDataSet;
class TSoldesGeneraux;

struct TSelectionPosition {
  int Annee = 0;
  int Trimestre = 0;          // the quarter's identifier ("Trimestre suivant": the current quarter)
  bool TrimestreSuivant = false;
  QString ConditionsIndividus;  // the tabs' conditions, each with its leading " and "
  bool NePasAfficherPreleves = false;
  bool ADate = false;
  DateTime Date;
  bool SoldeAnterieurCrediteur = true;
  bool SoldeAnterieurDebiteur = true;
  bool SoldesNuls = false;
  int Debiteur = 2;           // 0 "Que les soldes débiteurs", 1 "Que les soldes créditeurs", 2 "Tous"
  int TypePaiement = 2;       // 0 prepaid, 1 postpaid, 2 all
  bool TypePaiementVisible = false;
  int Tri = 0;                // "NOM,PRENOM", "BADGE", "DIVISION,NOM,PRENOM", "REGIME,NOM,PRENOM"
};

// The report's "Display": the debtor choice with the threshold 0 (zero
// balances shown) or 0.005.
QString AffichagePosition(int debiteur, bool soldesNuls);

class TPositionComptes {
public:
  TPositionComptes();
  ~TPositionComptes();
  int AnneeCourante() const;
  int TrimestreCourant() const;
  TSoldesGeneraux& Soldes() { return *soldes_; }

  bool PeriodeCourante(const TSelectionPosition& sel) const;
  // Values bound: :ANNEE, :TRIMESTRE, :JOUR.
  QString RequeteLignes(const TSelectionPosition& sel) const;
  // The current period's missing flat-rate wallets (as the general balances).
  int CreerPorteMonnaiesManquants(const TSelectionPosition& sel, bool consultationSeule,
                                  const std::function<void(const QString&)>& avertir);
  // The lines, the display and prepayment filters in force. Returns the number computed.
  int Remplir(const TSelectionPosition& sel, ClientDataSet& lignes, const std::function<void()>& avance);
  static void CreerLignes(ClientDataSet& lignes);

private:
  std::unique_ptr<TSoldesGeneraux> soldes_;
};
