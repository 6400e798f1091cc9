#pragma once
// Percentages typed at and past the bounds every percentage editor keeps
// (0 to 100, MontantSaisi's two decimals), and whether the editor keeps
// them: 100 is stored as typed, anything above or below is refused with a
// French message before anything is written. Shared by the tests of those
// editors, which run them as a table (INSTANTIATE_TEST_SUITE_P with
// ::testing::ValuesIn(PourcentagesSaisis)).
#include <array>
#include <ostream>
#include <string>

struct PourcentageSaisiCas {
  const char* texte;   // as typed
  bool garde;          // kept and stored
  const char* stocke;  // what is stored, with two decimals, when kept
};

inline constexpr std::array<PourcentageSaisiCas, 5> PourcentagesSaisis{{
    {"100", true, "100.00"},
    {"0", true, "0.00"},
    {"100,01", false, ""},
    {"-1", false, ""},
    {"1000", false, ""},
}};

inline void PrintTo(const PourcentageSaisiCas& c, std::ostream* os) { *os << '"' << c.texte << '"'; }

// A test name from the text typed: "100,01" -> "p100_01", "-1" -> "moins1".
inline std::string NomPourcentageSaisi(const PourcentageSaisiCas& c) {
  std::string nom = "p";
  for (const char* p = c.texte; *p; ++p) {
    if (*p == '-') nom = "moins";
    else if (*p == ',' || *p == '.') nom += '_';
    else nom += *p;
  }
  return nom;
}
