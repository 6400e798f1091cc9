/*
 * Feeds ExtraireRIB and ExtraireIBAN damaged readings of one known account and expects the
 * undamaged number back. The texts are built from the same parts as the expected result, with
 * bars, blanks or stray characters put in, so that the cases reach different steps of the
 * extraction: accepted as typed, a shifted window, bars removed by position. Texts that are too
 * short or fail the check pin down what the caller gets back instead.
 */
#include "foundation/common/iban.h"

#include "platform/testing/qt_printers.h"
#include "foundation/common/rib.h"

#include <gtest/gtest.h>

namespace {
const QString Banque = QStringLiteral("20041");
const QString Guichet = QStringLiteral("01005");
const QString Compte = QStringLiteral("0500013M026");
const QString Cle = QStringLiteral("06");
// 5 + 5 + 11 + 2 = 23 characters, the length ExtraireRIB looks for. Keep it below its four parts:
// constants of one file are initialised in the order they are written.
const QString RIB = Banque + Guichet + Compte + Cle;

// The RIB as the pen reads it off a cheque: a bar before, between and after
// its four parts, each bar read as `barre`, with blanks or not.
QString ribAvecBarres(const QString& barre, const QString& blanc) {
  // Without blanks this gives 28 characters, with bars at 1, 7, 13, 25 and 28; dropping the first
  // four and stopping at 23 characters loses the last one too.
  return barre + blanc + Banque + blanc + barre + blanc + Guichet + blanc + barre + blanc + Compte + blanc + barre +
         blanc + Cle + blanc + barre;
}

struct CasRIB {
  const char* description;
  QString lu;
};
}  // namespace

TEST(ExtraireRIBTest, BarsReadAsLettersOrOnes) {
  const CasRIB cas[] = {
      {"bars as I", ribAvecBarres("I", "")},
      {"bars as I, blanks", ribAvecBarres("I", " ")},
      {"bars as J", ribAvecBarres("J", "")},
      {"bars as 1", ribAvecBarres("1", "")},
      {"no leading bar", Banque + "I" + Guichet + "I" + Compte + "I" + Cle},
      {"no leading bar, trailing one", Banque + "1" + Guichet + "1" + Compte + "1" + Cle + "1"},
      {"bars between only, as 1", Banque + "1" + Guichet + "1" + Compte + "1" + Cle},
      {"stray characters after", RIB + "I12"},
      {"stray characters before", "XY" + RIB},
      {"bars and noise", "RIB: I" + Banque + " I " + Guichet + " I " + Compte + " I " + Cle + " I."},
      {"valid as typed", Banque + " " + Guichet + " " + Compte + " " + Cle},
  };
  for (const CasRIB& c : cas) {
    SCOPED_TRACE(c.description);
    const QString extrait = TRIB::ExtraireRIB(c.lu);
    EXPECT_TRUE(TRIB::IsRIBValide(extrait)) << extrait.toStdString();
    // A text valid as typed comes back with its blanks, hence the compact form before comparing.
    EXPECT_EQ(TRIB::FormatRIB(extrait, false), RIB);
  }
}

TEST(ExtraireRIBTest, ShortOrHopelessTexts) {
  EXPECT_EQ(TRIB::ExtraireRIB("20041I01005I0500013M0"), "20041I01005I0500013M0");  // 21
  EXPECT_EQ(TRIB::ExtraireRIB("12345678901234567890"), "12345678901234567890");  // 20
  // Nothing checks: the digit-group reading comes back, for the caller to refuse.
  const QString perdu = TRIB::ExtraireRIB("I20041I01005I0500013M026I07I");
  // The key reads 07 where 06 would check. The I's vanish because bank, branch and key take digits
  // only, and the account takes a letter only after its first digit.
  EXPECT_EQ(perdu, "20041010050500013M02607");
  EXPECT_FALSE(TRIB::IsRIBValide(perdu));
}

TEST(ExtraireIBANTest, GroupsSeparatedByBars) {
  const QString iban = QStringLiteral("FR1420041010050500013M02606");
  const QString groupes[] = {"FR14", "2004", "1010", "0505", "0001", "3M02", "606"};
  // Six bars bring the 27 characters to 33, the least length at which ExtraireIBAN drops bars by
  // position (5, 10, 15, 20, 25, 30).
  const auto joint = [&](const QString& barre) {
    QString t;
    for (const QString& g : groupes) t += (t.isEmpty() ? QString() : barre) + g;
    return t;
  };
  const struct {
    const char* description;
    QString lu;
    bool forceFR;
  } cas[] = {
      {"groups separated by I", joint("I"), false},
      {"groups separated by 1", joint("1"), false},
      {"leading bar", "I" + joint("I") + "I", false},
      {"label and blanks", "IBAN " + TIBAN::Grouper(iban), false},
      {"lower case", iban.toLower(), false},
      {"text before", "xx " + iban, false},
      {"stray character after", iban + "I", false},
      {"country misread, forced to FR", "PR14" + iban.mid(4), true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.description);
    const QString extrait = TIBAN::ExtraireIBAN(c.lu, c.forceFR);
    ASSERT_TRUE(TIBAN::IsIBANValide(extrait)) << extrait.toStdString();
    EXPECT_EQ(TIBAN::FormatIBAN(extrait, false), iban);
  }
}

TEST(ExtraireIBANTest, ShortOrHopelessTexts) {
  // Under 27 once cleaned: the cleaned text.
  EXPECT_EQ(TIBAN::ExtraireIBAN("iban fr14 2004", false), "FR14 2004");
  const QString perdu = QStringLiteral("FR14I2004I1010I0505I0001I3M02I607");
  // Here the 33 characters are tried without their bars and still fail; the text then comes back
  // as typed, where ExtraireRIB would return its group reading.
  EXPECT_EQ(TIBAN::ExtraireIBAN(perdu, false), perdu);
  // Without the force, a misread country stays misread.
  EXPECT_FALSE(TIBAN::IsIBANValide(TIBAN::ExtraireIBAN("PR1420041010050500013M02606", false)));
}
