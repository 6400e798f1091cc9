/*
 * Checks the splitting, joining and field-tidying routines against fixed inputs. The splitting
 * cases are a table run through one parameterised test, where each row gives the separator, the
 * text, the trim flag and the exact pieces expected. The other routines are checked by direct
 * calls, mostly on edge cases such as bad indexes and empty texts.
 */
#include "foundation/common/text_split.h"
#include "platform/testing/test_support.h"
#include <cctype>
#include <cstring>
#include <gtest/gtest.h>

namespace {
struct ExplodeCase {
  const char* separator;
  const char* text;
  bool trim;
  QStringList pieces;
};

// Test names built from the case, kept to plain ASCII for CTest.
void PrintTo(const ExplodeCase& c, std::ostream* os) {
  std::string name = c.trim ? "trim_" : "";
  // The text " a ; b" followed by a tab, with trim on, becomes trim__a_SEP_b_. The cast matters
  // because isalnum is undefined for negative char values.
  for (const char* p = c.text; *p; ++p) name += *p == ';' ? std::string("SEP") : std::isalnum(static_cast<unsigned char>(*p)) ? std::string(1, *p) : std::string("_");
  // Without this suffix, "a;;b" cut at ";" and at ";;" would both print as aSEPSEPb; the second
  // becomes aSEPSEPb_sep2.
  if (std::string(c.separator) != ";") name += "_sep" + std::to_string(std::strlen(c.separator));
  *os << (name.empty() ? std::string("empty") : name);
}

class Explode : public ::testing::TestWithParam<ExplodeCase> {};

TEST_P(Explode, SplitsAsListed) {
  const ExplodeCase& c = GetParam();
  EXPECT_EQ(ExplodeString(U(c.separator), U(c.text), c.trim), c.pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Explode,
    ::testing::Values(ExplodeCase{";", "a;b", false, {"a", "b"}}, ExplodeCase{";", ";a", false, {"", "a"}},
                      ExplodeCase{";", "a;;b", false, {"a", "", "b"}}, ExplodeCase{";", "a;", false, {"a"}},
                      ExplodeCase{";", "a;b;", false, {"a", "b"}}, ExplodeCase{";", "", false, {}},
                      ExplodeCase{";", ";", false, {""}}, ExplodeCase{";;", "a;;b", false, {"a;;b"}},
                      ExplodeCase{"", "ab", false, {"ab"}}, ExplodeCase{";", " a ; b\t", true, {"a", "b"}},
                      ExplodeCase{";", " a ; b\t", false, {" a ", " b\t"}}));

TEST(TextSplit, PiecesAndJoins) {
  EXPECT_EQ(GetExplodeItem(5, U(";"), U("a;b")), QString());
  // The blank survives because the item getters split without trimming.
  EXPECT_EQ(GetExplodeItem(1, U(";"), U("a; b")), U(" b"));
  EXPECT_EQ(GetExplodeItem(-1, U(";"), U("a;b")), QString());
  EXPECT_EQ(GetFirstExplodeItem(U(";"), U("x;y")), U("x"));
  EXPECT_EQ(ImplodeString(U(";"), {"a", "", "b"}), U("a;;b"));
  EXPECT_EQ(ImplodeString(QString(), {"a", "b"}), U("ab"));
  // Join and split give back the pieces, a final empty piece apart.
  const QStringList pieces{"Dupont", "", "Jean"};
  EXPECT_EQ(ExplodeString(U(";"), ImplodeString(U(";"), pieces)), pieces);
}

TEST(TextSplit, CapitaliserTexte) {
  EXPECT_EQ(CapitaliserTexte(U("  dUPONT ")), U("Dupont"));
  EXPECT_EQ(CapitaliserTexte(U("ÉLODIE")), U("élodie"));  // only a-z is raised
  EXPECT_EQ(CapitaliserTexte(QString()), QString());
}

TEST(TextSplit, EnleverCaractereEncadrant) {
  // A lone quote is used up by the removal at the start, so the second step has nothing left to
  // remove.
  struct Case { const char* in; const char* out; } cases[] = {
      {"\"abc\"", "abc"}, {"\"a\"b\"", "a\"b\""}, {"abc\"", "abc"}, {"\"", ""}, {"abc", "abc"}, {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(EnleverCaractereEncadrant(U(c.in), u'"'), U(c.out));
  }
}
}  // namespace
