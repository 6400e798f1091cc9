/*
 * Pins down how amounts are rounded, read from typed text, shown and written to files, with
 * expected amounts built from decimal text rather than from doubles. A table drives the cent
 * roundings; exact quotients, unit counts, text formats and booleans follow. The rounding rule and
 * the default locale are global state, so the tests that depend on them set them through scoped
 * objects and repeat the same texts under several settings. The last tests carry the reading of
 * typed text into a dataset field and a control, where a text that is no amount must raise instead
 * of becoming 0.
 */
#include "foundation/common/amount_routines.h"
#include "foundation/common/unites_payables.h"
#include "platform/base/errors.h"
#include <QtCore/QLocale>
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
Money M(const char* s) { return Money::fromString(QString::fromLatin1(s)); }
// Dereferences the parse result unchecked, so the text must be a readable decimal; unreadable
// texts are tested through MontantExact::parse itself.
MontantExact X(const char* s) { return *MontantExact::parse(QString::fromLatin1(s)); }

// One input with its three expected cents. The values stay decimal texts because a double could
// not hold 0.125 and 2.675 alike: the second would already lie off its half before any rounding.
struct RoundCase {
  const char* in;
  const char* monetaire;
  const char* inferieur;
  const char* superieur;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// RoundCase. It prints the input with '.' as '_' and '-' as 'm': "-0.125" becomes "m0_125".
void PrintTo(const RoundCase& c, std::ostream* os) {
  std::string name = c.in;
  for (char& ch : name) if (ch == '.' || ch == '-') ch = ch == '.' ? '_' : 'm';
  *os << name;
}

class Rounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(Rounding, ToTheCent) {
  const RoundCase& c = GetParam();
  EXPECT_EQ(ArrondiMonetaire(X(c.in)), M(c.monetaire));
  EXPECT_EQ(ArrondiInferieur(X(c.in)), M(c.inferieur));
  EXPECT_EQ(ArrondiSuperieur(X(c.in)), M(c.superieur));
  // Only 1 and 3 select a directed rounding; 2 and the arbitrary 7 both have to fall back to the
  // rounding to the nearest cent.
  EXPECT_EQ(ArrondiSelonMode(1, X(c.in)), M(c.inferieur));
  EXPECT_EQ(ArrondiSelonMode(2, X(c.in)), M(c.monetaire));
  EXPECT_EQ(ArrondiSelonMode(3, X(c.in)), M(c.superieur));
  EXPECT_EQ(ArrondiSelonMode(7, X(c.in)), M(c.monetaire));
}

// The directed roundings follow the number line, not the magnitude: -0.125 goes down to -0.13 and
// up to -0.12. The tolerance is narrow: 1.2300101 is 123.00101 cents, 0.00101 over a cent, so it
// goes up to 1.24, while 1.2300004 is 0.00004 over and stays. -1.2399999 is -123.99999 cents,
// close enough to -124 for all three to agree.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rounding,
    ::testing::Values(
        // in           monetaire inferieur superieur
        RoundCase{"0.125", "0.12", "0.12", "0.13"},        // exact halves go to the even cent
        RoundCase{"0.375", "0.38", "0.37", "0.38"},
        RoundCase{"-0.125", "-0.12", "-0.13", "-0.12"},
        RoundCase{"2.675", "2.68", "2.67", "2.68"},
        RoundCase{"1.239995", "1.24", "1.24", "1.24"},     // hundredfold 123.9995: within 0.001 cent of 1.24
        RoundCase{"1.23998", "1.24", "1.23", "1.24"},      // hundredfold 123.998: floors
        RoundCase{"1.2300004", "1.23", "1.23", "1.23"},    // within 0.001 cent over 1.23: stays
        RoundCase{"1.231", "1.23", "1.23", "1.24"},
        RoundCase{"1.2300101", "1.23", "1.23", "1.24"},
        RoundCase{"-1.2399999", "-1.24", "-1.24", "-1.24"},
        RoundCase{"7", "7", "7", "7"}));

TEST(Amounts, ExactSharesRoundWithoutDrift) {
  const MontantExact third = MontantExact::produit(M("100"), 1, 3);
  EXPECT_EQ(ArrondiMonetaire(third), M("33.33"));
  EXPECT_EQ(ArrondiInferieur(third), M("33.33"));
  EXPECT_EQ(ArrondiSuperieur(third), M("33.34"));
  // Both signs are negative, so the share is +33.333..., and the cent above is 33.34. A
  // denominator left negative would turn the comparison with the cent around.
  EXPECT_EQ(ArrondiSuperieur(MontantExact::produit(M("-100"), 1, -3)), M("33.34"));
  // 1999.5 cents lies between 1999 and 2000, and the even one wins.
  EXPECT_EQ(ArrondiMonetaire(M("19.995")), M("20.00"));
  EXPECT_EQ(TronqueMillieme(X("1.23456")), M("1.234"));
  EXPECT_EQ(TronqueMillieme(X("-1.23456")), M("-1.234"));
  EXPECT_FALSE(MontantExact::parse(u"1.2.3").has_value());
  EXPECT_FALSE(MontantExact::parse(u"").has_value());
  // The product still fits the 128-bit numerator, but the rounded amount is far beyond 64 bits:
  // the call has to raise rather than return a wrapped amount.
  EXPECT_THROW(ArrondiMonetaire(MontantExact::produit(Money::fromRaw(INT64_MAX), INT64_MAX, 1)), Error);
}

// The count is the quotient cut to a whole number: 12345.67 / 0.07 is 176366.7..., hence 176366. A
// price of zero or less gives 0 units instead of a division, and so does a negative balance.
TEST(Amounts, UnitesPayablesCountsWholeUnitsOfAPositiveBalance) {
  const struct { const char *solde, *prix; int unites; } cases[] = {
      {"3.00", "0.15", 20}, {"2.99", "0.15", 19}, {"1.00", "0.30", 3},   {"0.29", "0.15", 1},
      {"0.14", "0.15", 0},  {"1.005", "0.10", 10}, {"0.00", "0.10", 0},  {"-0.01", "0.15", 0},
      {"3.00", "0.00", 0},  {"3.00", "-0.15", 0},  {"12345.67", "0.07", 176366}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.solde) + " / " + c.prix);
    EXPECT_EQ(UnitesPayables(M(c.solde), M(c.prix)), c.unites);
  }
}

// The tolerance works on the magnitude: 7.9999995 is half a millionth under 8 and counts as 8,
// 2.999998 is two millionths under 3 and stays 2, and -2.9999999 becomes -3 just as its opposite
// becomes 3.
TEST(Amounts, PartieEntiereToleratesAMillionth) {
  const struct { double x; int expected; } cases[] = {
      {-0.5, 0}, {7.9999995, 8}, {2.9999999, 3}, {2.5, 2}, {3.5, 3}, {-3.7, -3}, {0.0, 0}, {2.999998, 2}, {-2.9999999, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(PartieEntiere(c.x), c.expected);
  }
}

TEST(Amounts, StrToFloatSoupleReadsWhatIsTyped) {
  const struct { const char* in; const char* lenient; const char* checked; } cases[] = {
      // text          lenient     checked (nullptr: refused)
      {"12,50 €", "12.5", "12.5"},
      {"12.50", "12.5", "12.5"},
      {"1.234,56", "0", nullptr},  // two decimal separators
      {"", "0", nullptr},
      {"  ", "0", nullptr},
      {"-3,5", "-3.5", "-3.5"},
      {"1 234,5", "1234.5", "1234.5"},
      {"abc", "0", nullptr},
      {"1-2", "0", nullptr},
      {"12a5", "125", nullptr},  // lenient while typing, refused when validating
      {",5", "0.5", "0.5"},
  };
  // In the American locale ',' separates groups, yet "12,50 €" must still read as 12.5 there;
  // running the table under both locales proves that a typed comma stays a decimal separator.
  for (const QLocale& locale : {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    LocaleScope scope(locale);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.in) + " in " + locale.name().toStdString());
      EXPECT_EQ(StrToFloatSouple(U(c.in)), M(c.lenient));
      const auto checked = StrToFloatSoupleVerifie(U(c.in));
      if (c.checked) {
        ASSERT_TRUE(checked.has_value());
        EXPECT_EQ(*checked, M(c.checked));
      } else {
        EXPECT_FALSE(checked.has_value());
      }
    }
  }
}

TEST(Amounts, FileFormatsIgnoreTheLocale) {
  for (const QLocale& locale : {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::German, QLocale::Germany)}) {
    LocaleScope scope(locale);
    SCOPED_TRACE(locale.name().toStdString());
    // The sign is dropped on purpose in this format, so a caller that needs the direction of an
    // amount must carry it separately.
    EXPECT_EQ(MontantToStrPoint(M("-1234.5")), U("1234.50"));
    EXPECT_EQ(MontantToStrPoint(M("1234567.891")), U("1234567.89"));
    EXPECT_EQ(MontantToStrPoint(M("-0.005")), U("0.01"));  // halves away from zero, as the number format
    EXPECT_EQ(MontantToStrPoint(Money()), U("0.00"));
  }
}

TEST(Amounts, MontantToStrFollowsTheUserLocale) {
  const LocaleScope french;
  // The separator is asked of the locale rather than written out, since the blank used for French
  // groups is not the ordinary space.
  const QString g = QLocale().groupSeparator();
  EXPECT_EQ(MontantToStr(M("1234.5")), U("1") + g + U("234,50"));
  // Display takes halves away from zero, so -0.125 shows as -0,13, whereas ArrondiMonetaire gives
  // -0.12. An amount has to be rounded before it is shown if both must agree.
  EXPECT_EQ(MontantToStr(M("-0.125")), U("-0,13"));
  EXPECT_EQ(MontantToStr2(M("7")), U("7,00"));
}

TEST(Amounts, FloatToStrPointUsesTheSystemGroupSeparator) {
  // The expected text follows the machine's own locale, not the default one. Where that locale
  // groups with '.', the groups run together, because '.' is already the decimal separator.
  QString g = QLocale::system().groupSeparator();
  if (g == U(".")) g.clear();
  EXPECT_EQ(FloatToStrPoint(1234567.125, 2), U("1") + g + U("234") + g + U("567.13"));
  // As a double, 1.005 lies slightly below 1.005 and would round to 1.00; taking 15 significant
  // digits first restores the half.
  EXPECT_EQ(FloatToStrPoint(1.005, 2), U("1.01"));  // 15 significant digits first, then half up
  // A value that rounds to zero loses its minus sign.
  EXPECT_EQ(FloatToStrPoint(-0.001, 2), U("0.00"));
  EXPECT_EQ(FloatToStrPoint(-12.5, 0), U("-13"));
  EXPECT_EQ(FloatToStrPoint(0.000123, 5), U("0.00012"));
  EXPECT_EQ(FloatToStrPoint(999.999, 2), U("1") + g + U("000.00"));
  EXPECT_EQ(FloatToStrPoint(M("-1234.5"), 6), U("-1") + g + U("234.500000"));
}

TEST(Amounts, Booleans) {
  EXPECT_EQ(BoolToInt(true), 1);
  EXPECT_EQ(BoolToInt(false), 0);
  EXPECT_EQ(BoolToStr10(true), U("1"));
  EXPECT_EQ(BoolToStr10(false), U("0"));
  EXPECT_EQ(BoolToOuiNon(true), 1);
  EXPECT_EQ(BoolToOuiNon(false), 2);
  EXPECT_TRUE(OuiNonToBool(1));
  EXPECT_FALSE(OuiNonToBool(2));
  EXPECT_FALSE(OuiNonToBool(0));
}
}  // namespace

// ---------------------------------------------------------------- typed amounts

#include "foundation/common/montants_saisis_cas.h"

namespace {
TEST(MontantSaisi, TypedDigitsBelowTheCentGoToTheCentByTheInstallationsRule) {
  for (const bool vrai : {false, true}) {
    RegleArrondiPour regle(vrai);
    for (const MontantSaisiCas& c : MontantsSaisis) {
      const QString texte = QString::fromUtf8(c.texte);
      EXPECT_EQ(MontantSaisi(texte), MontantAttendu(c, vrai)) << c.texte << (vrai ? " vrai" : " inférieur");
      EXPECT_EQ(MontantSaisiVerifie(texte), MontantAttendu(c, vrai)) << c.texte;
      // Rounding must change nothing the second time, so code that applies ArrondiMontant again to
      // an amount already read cannot shift it by a cent.
      EXPECT_EQ(ArrondiMontant(MontantSaisi(texte)), MontantSaisi(texte)) << "already at the cent";
    }
    // Nothing lies below the cent here, so both rules must agree.
    EXPECT_EQ(MontantSaisi(QStringLiteral("12,50 €")), M("12.50"));
    EXPECT_EQ(MontantSaisiVerifie(QStringLiteral("12a5")), std::nullopt);
    EXPECT_EQ(MontantSaisiVerifie(QString()), std::nullopt);
  }
}

// What a money editor shows (MontantToStr, grouped as the user's locale
// groups) is read back as the amount it shows, whatever that locale.
TEST(Amounts, AnAmountShownIsReadBackAsItselfInEveryLocale) {
  // German groups with '.', so 9999999.99 is shown as "9.999.999,99". Read back there, the dots
  // must count as groups, although "1.234,56" is refused under the French and American locales
  // above.
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                QLocale(QLocale::French, QLocale::France), QLocale(QLocale::German, QLocale::Germany)}) {
    LocaleScope scope(locale);
    for (const char* montant : {"9999999.99", "-1234567.5", "1000", "0.05", "-0.01"}) {
      const QString montre = MontantToStr(M(montant));
      SCOPED_TRACE(montre.toStdString() + " in " + locale.name().toStdString());
      EXPECT_EQ(MontantSaisiVerifie(montre), M(montant));
      EXPECT_EQ(MontantSaisi(montre), M(montant));
      EXPECT_EQ(StrToFloatSoupleVerifie(montre), M(montant));
    }
  }
}
}  // namespace

// ---------------------------------------------------------------- amounts typed into fields

#include "foundation/common/constants.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include <QtCore/QObject>

namespace {
// What a data-aware control writes into a field of cents (numeric(15,2))
// is read as every amount typed: to the cent by the installation's rule, a
// text that is no amount refused. A field of finer amounts keeps its digits.
TEST(MontantSaisi, ATextWrittenToAFieldOfCentsIsReadAsAnAmountTyped) {
  // The dataset is created once, before either rule is set, so the rule has to be looked up when a
  // text is written, not when the field is defined.
  ClientDataSet ds;
  ds.FieldDefs().Add(QStringLiteral("MONTANT"), FieldType::Money, 2);
  ds.FieldDefs().Add(QStringLiteral("TAUX"), FieldType::Money, 4);
  ds.CreateDataSet();
  for (const bool vrai : {false, true}) {
    RegleArrondiPour regle(vrai);
    for (const MontantSaisiCas& c : MontantsSaisis) {
      ds.Append();
      ds.FieldByName(QStringLiteral("MONTANT")).SetAsString(QString::fromUtf8(c.texte));
      EXPECT_EQ(ds.FieldByName(QStringLiteral("MONTANT")).AsMoney(), MontantAttendu(c, vrai))
          << c.texte << (vrai ? " vrai" : " inférieur");
      // Drops the row under edit, so each case starts from a fresh one.
      ds.Cancel();
    }
  }
  ds.Append();
  ds.FieldByName(QStringLiteral("TAUX")).SetAsString(QStringLiteral("1,2555"));
  EXPECT_EQ(ds.FieldByName(QStringLiteral("TAUX")).AsMoney(), M("1.2555"));
  try {
    ds.FieldByName(QStringLiteral("MONTANT")).SetAsString(QStringLiteral("12a5"));
    // Reached only if the write did not raise; without it, an accepted "12a5" would pass
    // unnoticed.
    ADD_FAILURE() << "12a5 taken";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Montant invalide : 12a5"));
  }
  ds.FieldByName(QStringLiteral("MONTANT")).SetAsString(QStringLiteral("  "));
  // Blanks raise nothing and leave NULL, which stays distinct from an amount of 0.
  EXPECT_TRUE(ds.FieldByName(QStringLiteral("MONTANT")).IsNull());
  ds.Cancel();
}

// The amount typed in a control is refused on that control when it is no
// amount, never read as 0; blank is no amount at all.
TEST(MontantSaisi, TheAmountOfAControlIsRefusedOnIt) {
  QObject controle;
  controle.setObjectName(QStringLiteral("EditMontant"));
  // 1,255 gives 1.25 only under the cent-below rule: 125.5 cents would go to the even 126 under
  // the other. The test therefore needs that rule to be off when it starts.
  EXPECT_EQ(MontantSaisiControle(&controle, QStringLiteral(" 1,255 ")), M("1.25"));
  // A control has no NULL to return, so blank comes back as a zero amount here, unlike in the
  // field.
  EXPECT_EQ(MontantSaisiControle(&controle, QStringLiteral("")), Money());
  try {
    MontantSaisiControle(&controle, QStringLiteral("1,2a"));
    ADD_FAILURE() << "1,2a taken";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Montant invalide : 1,2a"));
    // The exception carries the very control it was given, so a handler can tell which entry was
    // refused.
    EXPECT_EQ(e.Controle(), &controle);
  }
}
}  // namespace
