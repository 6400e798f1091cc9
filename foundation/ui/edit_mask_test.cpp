/*
 * Checks the mask translation and the value read back, mostly as tables of input and expected
 * output. The value tests build their mask with the translator rather than by hand, so they cover
 * the two functions working together. The bank details test ties the field masks to the edit masks
 * used elsewhere.
 */
#include "foundation/ui/edit_mask.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/rib_iban.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

struct MaskCase {
  const char* editMask;
  const char* qt;
  char blank;
  bool saveLiterals;
};

class EditMaskToInputMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(EditMaskToInputMask, BecomesTheQtMask) {
  const QtEditMask m = QtInputMaskFromEditMask(QString::fromUtf8(GetParam().editMask));
  EXPECT_EQ(m.inputMask, QString::fromUtf8(GetParam().qt));
  EXPECT_EQ(m.blank, QLatin1Char(GetParam().blank));
  EXPECT_EQ(m.saveLiterals, GetParam().saveLiterals);
}

// Backslashes are doubled for C++. In the escaped case "A" needs its backslash in Qt too, the
// plain "N" gains one because Qt would read it as a command, and "0" becomes "9". The last case
// shows that an empty mask stays empty, without the ";_" ending.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditMaskToInputMask,
    ::testing::Values(MaskCase{"!99:99;1;_", "00:00;_", '_', true},            // optional digits
                      MaskCase{"00/00/0000;1;_", "99/99/9999;_", '_', true},   // required digits
                      MaskCase{">LL00;0; ", ">AA99; ", ' ', false},           // letters, upper case
                      MaskCase{"aaAA", "nnNN;_", '_', true},                   // alphanumerics
                      MaskCase{"ccCC<l<>l", "xxXX<a!a;_", '_', true},          // any character, case off
                      MaskCase{"#99_99", "#00 00;_", '_', true},               // sign, blank literal
                      MaskCase{"\\A\\;0-N", "\\A\\;9-\\N;_", '_', true},       // escaped and Qt-special literals
                      MaskCase{"", "", '_', true}));

TEST(EditMaskLiterals, PlainLiteralsPassAsTheyAre) {
  // Parentheses, blank and full stop are no Qt commands, so they take no backslash; only the
  // digits and the blank character change.
  EXPECT_EQ(QtInputMaskFromEditMask(QStringLiteral("(000) 000.00;0;*")).inputMask, "(999) 999.99;*");
}

TEST(EditMaskBank, TheFieldMasksOfBankDetailsAreTheEditsMasks) {
  // Runs once for each bank mode. The settings object lives for one pass of the loop, and the mode
  // is printed with a failure to tell the passes apart.
  for (bool iban : {false, true}) {
    ScopedBankSettings mode(iban);
    const QtEditMask m = QtInputMaskFromEditMask(TRIB_IBAN::EditMaskChamp());
    EXPECT_EQ(m.inputMask, TRIB_IBAN::EditMask()) << iban;
    // Separators must not reach the stored bank details in either mode.
    EXPECT_FALSE(m.saveLiterals);
  }
}

struct ValeurCase {
  const char* editMask;
  const char* positions;
  const char* valeur;
};

class ValeurMasqueeTest : public ::testing::TestWithParam<ValeurCase> {};

TEST_P(ValeurMasqueeTest, KeepsWhatWasTyped) {
  const QtEditMask m = QtInputMaskFromEditMask(QString::fromUtf8(GetParam().editMask));
  EXPECT_EQ(ValeurMasquee(m, QString::fromUtf8(GetParam().positions)), QString::fromUtf8(GetParam().valeur));
}

// The first two cases share a mask. In the full one only the three full stops go, leaving 5 + 5 +
// 11 + 2 = 23 characters; in the partly filled one the underscores go as well, leaving "20041000".
// The date keeps its slashes because its second field is "1".
INSTANTIATE_TEST_SUITE_P(
    Cases, ValeurMasqueeTest,
    ::testing::Values(ValeurCase{">99999.99999.aaaaaaaaaaa.99;0;_", "20041.00001.0123456789A.12", "20041000010123456789A12"},
                      ValeurCase{">99999.99999.aaaaaaaaaaa.99;0;_", "20041.000__.___________.__", "20041000"},
                      ValeurCase{"99/99/9999;1;_", "07/03/2024", "07/03/2024"},   // literals saved
                      ValeurCase{"\\A-99;0;_", "A-12", "12"},                        // escaped literal
                      ValeurCase{"", "texte libre", "texte libre"}));
