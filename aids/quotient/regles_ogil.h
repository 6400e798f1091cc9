#pragma once
// The rules of the family-quotient registration windows, without widgets:
// what the position of the justification type in its list allows, the
// tranche a quotient value falls into, which of an individual's
// registrations the form shows, and the quarter a registration goes to.
//
//   const ReglesOgil::EtatPosition e = ReglesOgil::Position(p);
//   int t = ReglesOgil::TrancheDeValeur(tranches, 850, false, defaut);
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <optional>

namespace ReglesOgil {
// How the tranche is taken at a position.
enum class ModeTranche {
  Defaut,             // the default tranche
  Calculee,           // computed from the quotient value
  Manuelle,           // chosen by hand, none at first
  DefautModifiable,   // the default tranche, which the user may change
};

struct EtatPosition {
  bool ValeurActive = false;   // the quotient value can be typed
  bool ValeurVidee = false;    // the value is cleared
  bool ValeurRequise = false;  // a value above 0 is required
  ModeTranche Tranche = ModeTranche::Defaut;
  bool TrancheActive = false;  // the tranche list can be used
};

// Position p of the justification type in its list: 1 for the first, 0 for none.
EtatPosition Position(int p);

// The default tranche: the highest ordinary one of the year, as a collège
// tranche for a collège pupil.
inline int TrancheParDefaut(int base, bool collegien) { return collegien ? base + 100 : base; }

struct TrancheQF {
  int Id = 0;
  std::optional<Money> ValeurQf;  // upper bound of the quotient values of the tranche
};
// Among the tranches of the pupil's family (100 and above for a collège
// pupil, below 100 otherwise; never 0), in id order, the first whose bound
// is not below the value (rounded to a whole number); the default tranche
// when none, or when the value is not above 0.
int TrancheDeValeur(const QList<TrancheQF>& tranches, Money valeur, bool collegien, int defaut);

struct Inscription {
  int Id = 0;
  int Trimestre = 0;
  int Tranche = 0;
  DateTime DateDebutTicket;  // null: none
};
struct ChoixInscription {
  int Index = -1;  // in the list; -1 without registration
  DateTime Date;   // the chosen registration's ticket start date
  int TrancheTrimestreCourant = -1;
  int TrancheTrimestreSuivant = -1;
  int TrancheChoisie = -1;
};
// The registration the form shows: the one of the next quarter when there
// is one; otherwise the one with the latest ticket start date, undated ones
// by the highest id. The current quarter's tranche is the chosen one's of
// that quarter (or the first met), else the chosen tranche.
ChoixInscription ChoisirInscription(const QList<Inscription>& inscriptions, int trimestreCourant);

// The quarter a registration goes to: the current one when asked or in the
// third quarter, else the next.
inline int TrimestreInscription(bool trimestreCourant, int trimestre) {
  return trimestreCourant || trimestre == 3 ? trimestre : trimestre + 1;
}
}  // namespace ReglesOgil
