/*
 * Checks the text routines against fixed inputs, without files or state shared between tests.
 * Routines that return text are listed in one table of lambdas and expected results, run by a
 * single loop. Number conversions, name comparison, the DOS table, random codes and Contient have
 * their own tests, which check numbers, booleans, exceptions, a changed argument or properties of
 * a random result.
 */
#include "foundation/common/text_routines.h"
#include "platform/base/errors.h"
#include "platform/base/win1252.h"
#include <QtCore/QSet>
#include <functional>
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
struct TextCase {
  const char* what;
  // Called in the loop, not while the table is built, so a failure is reported under the trace
  // that names its case.
  std::function<QString()> got;
  const char* expected;  // UTF-8
};

TEST(TextRoutines, GiveTheListedTexts) {
  // Œ and Æ give two letters each, so a folded text can be longer than its source. The tab
  // survives SansEspaces, which removes only the blank, and 127 survives SansCaracteresControle,
  // which removes only codes below 32. An empty expected text also matches a null string, as Qt
  // compares them equal.
  const TextCase cases[] = {
      {"PadGauche cuts on the left", [] { return PadGauche(U("12345"), 3, u'0'); }, "345"},
      {"PadGauche fills", [] { return PadGauche(U("12"), 5, u'0'); }, "00012"},
      {"PadDroite fills", [] { return PadDroite(U("AB"), 4, u' '); }, "AB  "},
      {"PadDroite cuts on the right", [] { return PadDroite(U("ABCDEF"), 3, u'x'); }, "ABC"},
      {"RepeteCar 0", [] { return RepeteCar(0, u'x'); }, ""},
      {"StrGauche short text", [] { return StrGauche(U("abc"), 5); }, "abc"},
      {"StrDroite", [] { return StrDroite(U("abcdef"), 2); }, "ef"},
      {"StrDroite short text", [] { return StrDroite(U("ab"), 5); }, "ab"},
      {"MajusculeSansAccent", [] { return MajusculeSansAccent(U("élève-Œuvre ÿ"), false); }, "ELEVE-OEUVRE Y"},
      {"MajusculeSansAccent letters, fill", [] { return MajusculeSansAccent(U("d'Ærø 2"), true, u'_'); }, "D_AERO__"},
      {"MajusculeSansAccent letters, drop", [] { return MajusculeSansAccent(U("Jean-Noël µ"), true, QChar(0)); }, "JEANNOEL"},
      {"SansAccent keeps case", [] { return SansAccent(U("Hélène d'Åre"), false); }, "Helene d'Are"},
      {"SansAccent letters, fill", [] { return SansAccent(U("Zoé 2ème"), true, u'*'); }, "Zoe**eme"},
      {"LettresSeules", [] { return LettresSeules(U("J-P. 2é")); }, "JP"},
      {"LettresOuCar", [] { return LettresOuCar(U("a1b"), u'*'); }, "a*b"},
      {"ChiffresSeuls", [] { return ChiffresSeuls(U("tél : 06 12")); }, "0612"},
      {"AlphaNumOuCar", [] { return AlphaNumOuCar(U("a-1 é"), u'_'); }, "a_1__"},
      {"SansEspaces", [] { return SansEspaces(U(" a b\t")); }, "ab\t"},
      {"SupprimeCaracteres", [] { return SupprimeCaracteres(U("a-b.c"), u"-."); }, "abc"},
      {"AsciiImprimable", [] { return AsciiImprimable(U("a\tbé~\x7f")); }, "ab~"},
      {"SansCaracteresControle", [] { return SansCaracteresControle(U("a\tbé\x7f")); }, "abé\x7f"},
      {"NomCaractere with brackets", [] { return NomCaractere(u'\r', true); }, "(#13)"},
      {"CaracteresControleVisibles", [] { return CaracteresControleVisibles(U("a\r\n")); }, "a#13#10"},
      {"SlashToPoint", [] { return SlashToPoint(U("01/02/2024")); }, "01.02.2024"},
      {"EntreGuillemets plain", [] { return EntreGuillemets(U("abc")); }, "\"abc\""},
      {"EntreGuillemets already quoted", [] { return EntreGuillemets(U("\"abc\"")); }, "\"abc\""},
      {"EntreGuillemets half quoted", [] { return EntreGuillemets(U("abc\"")); }, "\"abc\""},
      {"EntreGuillemets empty", [] { return EntreGuillemets(QString()); }, ""},
      {"TrimGuillemets", [] { return TrimGuillemets(U("  \"x y\" ")); }, "x y"},
      {"TrimGuillemets one quote", [] { return TrimGuillemets(U("\"")); }, "\""},
      {"MinStrEntier keeps the untrimmed text", [] { return MinStrEntier(U(" 10"), U("9 ")); }, "9 "},
      {"MaxStrEntier tie gives the second", [] { return MaxStrEntier(U("5"), U("05")); }, "05"},
      {"Int64ToHex", [] { return Int64ToHex(255, 4); }, "00FF"},
      {"Int64ToHex negative", [] { return Int64ToHex(-1, 2); }, "FFFFFFFFFFFFFFFF"},
      {"TString::Remplace first only", [] { return TString::Remplace(U("a-a-a"), U("-"), U("+"), 0); }, "a+a-a"},
      {"TString::Remplace all, any case",
       [] { return TString::Remplace(U("xAxa"), U("a"), U("b"), TString::ReplaceAll | TString::IgnoreCase); }, "xbxb"},
      {"TrimAnsi", [] { return TrimAnsi(U("\t a b \r\n")); }, "a b"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got(), U(c.expected));
  }
}

TEST(TextRoutines, ConvertNumbers) {
  // 1, then 1 * 16 + 15, gives 31; the hyphen and the z are skipped.
  EXPECT_EQ(HexToInt(U("1F-z")), 31);
  EXPECT_EQ(HexToInt(U("FFFFFFFFF")), -1);  // wraps at 32 bits
  EXPECT_EQ(HexToInt(QString()), 0);
  EXPECT_EQ(HexToInt64(U("ff")), 255);
  // Only the top bit is set, so the unsigned value becomes the smallest signed one.
  EXPECT_EQ(HexToInt64(U("8000000000000000")), INT64_MIN);
  EXPECT_THROW(HexToInt64(U("xyz")), Error);
  // The first text is valid; the error comes from the second, as both are converted before the
  // comparison.
  EXPECT_THROW(MinStrEntier(U("1"), U("un")), Error);
  EXPECT_EQ(VariantToInt(QVariant()), 0);
  EXPECT_EQ(VariantToInt(QVariant(42)), 42);
  EXPECT_FALSE(IsAlphaNum(u'é'));
  EXPECT_TRUE(IsCaractereControle(QChar(127)));
  EXPECT_FALSE(IsCaractereControle(QChar(128)));
  // An empty text holds no digit, so the answer is true.
  EXPECT_TRUE(SansChiffre(QString()));
  EXPECT_FALSE(SansChiffre(U("a1")));
  EXPECT_EQ(UpCaseAscii(u'é'), QChar(u'é'));
  EXPECT_EQ(SigneEuro(), QChar(0x20AC));
}

TEST(TextRoutines, ComparerLettresComparesLettersOnly) {
  // In the first case position 6 is skipped, since neither the hyphen nor the blank is a letter.
  // DUPOND and DUPONT differ only at position 5, so they match on the first 3 positions but not on
  // the whole names.
  struct Case { const char* a; const char* b; int n; bool same; } cases[] = {
      {"DUPONT-MARTIN", "Dupont Martin", 0, true},
      {"DUPOND", "DUPONT", 3, true},
      {"DUPOND", "DUPONT", 0, false},
      {"Dupont", "Dupont-Martin", 0, false},  // n = 0: lengths must agree
      {"Dupont", "Dupont-Martin", 20, true},  // positions past the shorter name are ignored
      {"Léa", "Lea", 0, true},                // an accented letter is not a letter
      {"", "", 0, false},
      {"A", "", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(ComparerLettres(U(c.a), U(c.b), c.n), c.same);
  }
}

TEST(TextRoutines, DosToAnsiFollowsTheTable) {
  // byte -> byte, spot checks of every range of the table
  const int table[][2] = {{'A', 'A'}, {15, 164}, {20, 182}, {21, 167}, {128, 192}, {130, 233}, {135, 231},
                          {137, 235}, {138, 232}, {175, 239}, {176, 45}, {179, 166}, {180, 43}, {191, 172},
                          {200, 200}, {208, 166}, {214, 227}, {223, 45}, {224, 224}, {255, 255}};
  for (const auto& t : table) {
    SCOPED_TRACE(t[0]);
    QByteArray b(1, char(t[0]));
    DosToAnsi(b);
    // Without the cast, where char is signed, the byte 233 would read as -23 and never equal the
    // table's number.
    EXPECT_EQ(static_cast<unsigned char>(b[0]), t[1]);
  }
  // Bytes 130 and 135 become 233 and 231, é and ç in Windows-1252. Decoding first gives the string
  // one character for each DOS byte, the form the QString overload expects. The literal is split
  // before a, which the escape would otherwise take as another digit.
  QString text = Win1252::decode("\x82t\x82 \x87" "a");
  DosToAnsi(text);
  EXPECT_EQ(text, U("été ça"));
  QString empty;
  DosToAnsi(empty);
  EXPECT_TRUE(empty.isEmpty());
}

TEST(TextRoutines, CodeAleatoireAvoidsLookalikesAndRepeats) {
  // The 59 characters of the alphabet give about 42 billion codes of six, and 500 draws form
  // 124,750 pairs, so a repeat by pure chance is expected in about three runs out of a million.
  QSet<QString> seen;
  for (int i = 0; i < 500; ++i) {
    const QString code = CodeAleatoire(6);
    ASSERT_EQ(code.size(), 6);
    for (QChar c : code) ASSERT_FALSE(c == u'o' || c == u'O' || c == u'0') << qPrintable(code);
    seen.insert(code);
  }
  // Codes made in one burst (a bulk creation of logins) all differ.
  EXPECT_EQ(seen.size(), 500);
  EXPECT_TRUE(CodeAleatoire(0).isEmpty());
}

TEST(TextRoutines, ContientIgnoresAsciiCaseOnRequest) {
  EXPECT_TRUE(TString::Contient(U("abc"), U("xABCy"), false));
  EXPECT_FALSE(TString::Contient(U("abc"), U("xABCy"), true));
  // Only a-z are upper-cased, so é and É stay different even when case is ignored.
  EXPECT_FALSE(TString::Contient(U("é"), U("É"), false));
}
}  // namespace
