#include "exchange/ligne_csv.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

struct CasLigne {
  const char* ligne;
  char separateur;
  QStringList attendu;
};

class LigneCsvTest : public ::testing::TestWithParam<CasLigne> {};

// Quoted separators stay in their field, doubled quotes are one, the text
// formula loses its wrapper, and a '+' or '=' inside a value stays.
TEST_P(LigneCsvTest, CutsTheLineIntoTrimmedFields) {
  const CasLigne& c = GetParam();
  EXPECT_EQ(LigneCsv::Decouper(U(c.ligne), QLatin1Char(c.separateur)), c.attendu) << c.ligne;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, LigneCsvTest,
    ::testing::Values(CasLigne{"a;b;c", ';', {"a", "b", "c"}},
                      CasLigne{" a ; b ;", ';', {"a", "b", ""}},
                      CasLigne{"1,\"12, rue X\",Paris", ',', {"1", "12, rue X", "Paris"}},
                      CasLigne{"\"il dit \"\"oui\"\"\";z", ';', {"il dit \"oui\"", "z"}},
                      CasLigne{"=\"0612\";=0612; =\"06;12\"", ';', {"0612", "0612", "06;12"}},
                      CasLigne{"a+b@x.fr;x=y;+33", ';', {"a+b@x.fr", "x=y", "+33"}},
                      CasLigne{"", ';', {""}},
                      CasLigne{"Hélène;Noël", ';', {U("Hélène"), U("Noël")}}));
