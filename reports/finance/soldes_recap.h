#pragma once
// The rules of two wallet reports beside the general balances:
// - "Créances" (debtor recap): per individual the restaurant balances of the
//   three quarters of a calendar year, of the year before and the older
//   claims, the current quarter from the balances engine;
// - "Respect régime désactivé": the wallets of the current period whose
//   regime check is off, for the services ticked.
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

class TCalculSoldes;

// One line of the debtor recap.
struct TLigneCreances {
  Money soldeT1, soldeT2, soldeT3, soldeYear;
  Money soldeT1_before, soldeT2_before, soldeT3_before, soldeYear_before;
  Money creance_before;
  Money soldecourant;
  // Some amount of the line is negative.
  bool display = false;
};

class TCreancesRecap {
public:
  // An engine of its own; the current school year and quarter read now.
  TCreancesRecap();
  ~TCreancesRecap();
  int AnneeCourante = 0;
  int TrimestreCourant = 0;

  // The calendar years offered: from the school year + 1 down to the
  // calendar year of `aujourdhui` − 10.
  static QList<int> Annees(int anneeCourante, int anneeAujourdhui);
  // The lines' statement: the tabs' WHERE text (without "where") and the ORDER BY.
  static QString RequeteLignes(const QString& conditions, const QString& ordre);
  // The individual's restaurant quarters from a year on (:INDIVIDU, :ANNEE).
  static QString RequeteTrimestres();
  // The line of the individual for the calendar year `annee`.
  TLigneCreances Calculer(int individu, int annee);

private:
  std::unique_ptr<TCalculSoldes> moteur_;
};

// "Respect régime désactivé": the condition of the ticked services (each
// pair: item index 0 flat rate, 1 ticket, 2 cafeteria, 3 photocopier), empty
// when all or none are ticked.
QString ConditionServicesRespectRegime(const QList<bool>& coches);
// The statement with the tabs' WHERE text (leading " and ") and the ORDER BY fields.
QString RequeteRespectRegimeDesactive(const QString& where, const QString& ordre);
