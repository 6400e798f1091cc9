#pragma once
// Amounts typed with digits below the cent, and what every money editor of
// the finance windows must hold, show and store for them under each of the
// installation's rounding rules (the cent below, or the nearest cent with
// halves to the even one). Shared by the tests of those editors.
#include "foundation/common/amount_routines.h"
#include "foundation/common/montant_saisi.h"
#include <QtCore/QString>
#include <array>

struct MontantSaisiCas {
  const char* texte;      // as typed
  const char* inferieur;  // the cent below (general/ArrondiVrai off)
  const char* vrai;       // the nearest cent, halves to even (ArrondiVrai on)
};

inline constexpr std::array<MontantSaisiCas, 5> MontantsSaisis{{
    {"5,005", "5.00", "5.00"},
    {"5,0049", "5.00", "5.00"},
    {"-0,005", "-0.01", "0.00"},
    {"1 000,005", "1000.00", "1000.00"},
    {"5,015", "5.01", "5.02"},
}};

// The rule in force for a test, put back afterwards.
class RegleArrondiPour {
public:
  explicit RegleArrondiPour(bool vrai) : avant_(RegleArrondiVrai()), avantRemise_(RegleArrondiVraiRemisePrincipe()) {
    SetReglesArrondi(vrai, avantRemise_);
  }
  ~RegleArrondiPour() { SetReglesArrondi(avant_, avantRemise_); }
  RegleArrondiPour(const RegleArrondiPour&) = delete;
  RegleArrondiPour& operator=(const RegleArrondiPour&) = delete;

private:
  bool avant_;
  bool avantRemise_;
};

inline Money MontantAttendu(const MontantSaisiCas& c, bool vrai) {
  return Money::fromString(QString::fromLatin1(vrai ? c.vrai : c.inferieur));
}
