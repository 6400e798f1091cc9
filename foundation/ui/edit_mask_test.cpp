#include "foundation/ui/edit_mask.h"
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
  EXPECT_EQ(QtInputMaskFromEditMask(QStringLiteral("(000) 000.00;0;*")).inputMask, "(999) 999.99;*");
}
