// The rules of the registration windows, without database nor widgets.
#include "aids/quotient/regles_ogil.h"
#include <gtest/gtest.h>

namespace {
using namespace ReglesOgil;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

// The rows take both ends of the 1 to 3 range, each position from 4 to 6, and 7 and 9 for the open
// range above. Position 0 must behave as position 4: the value is cleared and the default tranche
// kept.
TEST(ReglesOgil, PositionTable) {
  struct {
    int p;
    bool active, videe, requise;
    ModeTranche tranche;
    bool trancheActive;
  } cas[] = {
      {0, false, true, false, ModeTranche::Defaut, false},
      {1, true, false, true, ModeTranche::Calculee, false},
      {2, true, false, true, ModeTranche::Calculee, false},
      {3, true, false, true, ModeTranche::Calculee, false},
      {4, false, true, false, ModeTranche::Defaut, false},
      {5, false, true, false, ModeTranche::Manuelle, true},
      {6, false, true, false, ModeTranche::DefautModifiable, true},
      {7, false, false, false, ModeTranche::Defaut, false},
      {9, false, false, false, ModeTranche::Defaut, false},
  };
  for (const auto& c : cas) {
    const EtatPosition e = Position(c.p);
    EXPECT_EQ(e.ValeurActive, c.active) << c.p;
    EXPECT_EQ(e.ValeurVidee, c.videe) << c.p;
    EXPECT_EQ(e.ValeurRequise, c.requise) << c.p;
    EXPECT_EQ(e.Tranche, c.tranche) << c.p;
    EXPECT_EQ(e.TrancheActive, c.trancheActive) << c.p;
  }
}

// Tranche 0 comes first with a bound of 9999, so it would win for nearly every value if it were
// not skipped. Tranches 4 and 10 have no bound and can only be reached as the default, which is
// why 1300 passes 1200 and ends at 10.
TEST(ReglesOgil, TrancheFromTheQuotientValue) {
  const QList<TrancheQF> tranches = {{0, M("9999")}, {1, M("500")}, {2, M("800")}, {3, M("1200")}, {4, std::nullopt},
                                     {10, std::nullopt}, {101, M("600")}, {102, M("1000")}};
  struct {
    const char* valeur;
    bool collegien;
    int attendue;
  } cas[] = {
      {"850", false, 3},     {"800", false, 2},     {"800.4", false, 2},  {"800.6", false, 3},
      {"1300", false, 10},   {"0", false, 10},      {"1", false, 1},      {"850", true, 102},
      {"500", true, 101},    {"2000", true, 110},
  };
  for (const auto& c : cas) {
    // The default for a collège pupil is 110, an id that is not in the list: 2000 exceeds 600 and
    // 1000, and the default comes back without being looked up.
    const int defaut = TrancheParDefaut(10, c.collegien);
    EXPECT_EQ(TrancheDeValeur(tranches, M(c.valeur), c.collegien, defaut), c.attendue) << c.valeur << c.collegien;
  }
}

TEST(ReglesOgil, RegistrationChosenAndQuarter) {
  const DateTime d10 = DateTime::fromDate(2025, 1, 10), d20 = DateTime::fromDate(2025, 1, 20);
  // Dated ones: the latest date; the current quarter's tranche is the chosen one's.
  ChoixInscription c = ChoisirInscription({{1, 2, 3, d20}, {2, 2, 4, d10}}, 2);
  EXPECT_EQ(c.Index, 0);
  EXPECT_EQ(c.Date, d20);
  EXPECT_EQ(c.TrancheChoisie, 3);
  EXPECT_EQ(c.TrancheTrimestreCourant, 3);
  EXPECT_EQ(c.TrancheTrimestreSuivant, -1);
  // Undated ones: the highest id.
  c = ChoisirInscription({{5, 2, 1, {}}, {7, 2, 2, {}}, {6, 2, 3, {}}}, 2);
  // Id 5 is taken as the first entry, 7 replaces it, and 6 does not replace 7.
  EXPECT_EQ(c.Index, 1);
  EXPECT_EQ(c.TrancheChoisie, 2);
  // A registration of the next quarter wins; the current quarter keeps its tranche.
  c = ChoisirInscription({{1, 2, 3, d10}, {2, 3, 1, {}}}, 2);
  EXPECT_EQ(c.Index, 1);
  EXPECT_EQ(c.TrancheTrimestreSuivant, 1);
  // Tranche 3 was recorded from the first entry; the second belongs to quarter 3 and leaves it
  // alone.
  EXPECT_EQ(c.TrancheTrimestreCourant, 3);
  EXPECT_EQ(c.TrancheChoisie, 1);
  // None.
  c = ChoisirInscription({}, 2);
  EXPECT_EQ(c.Index, -1);
  EXPECT_EQ(c.TrancheChoisie, -1);
  EXPECT_EQ(c.TrancheTrimestreCourant, -1);

  // Quarter 3 stays 3 even when the next one is asked for, as there is no step to a fourth.
  struct {
    bool courant;
    int trimestre, attendu;
  } trimestres[] = {{true, 1, 1}, {false, 1, 2}, {false, 2, 3}, {false, 3, 3}, {true, 3, 3}};
  for (const auto& t : trimestres) EXPECT_EQ(TrimestreInscription(t.courant, t.trimestre), t.attendu);
}
}  // namespace
