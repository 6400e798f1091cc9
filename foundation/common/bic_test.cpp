/*
 * Runs one table of codes through the three entry points of TBIC, so that the returned text, the
 * yes/no answer and the exception cannot drift apart. A row without a message stands for a valid
 * code.
 */
#include "foundation/common/bic.h"

#include "platform/testing/qt_printers.h"
#include "platform/base/errors.h"

#include <gtest/gtest.h>

namespace {
const QString Longueur = QStringLiteral("Le BIC doit avoir 8 ou 11 caractères");
const QString Lettres = QStringLiteral("Les 6 premiers caractères du BIC doivent être des lettres");
const QString Caracteres = QStringLiteral("Les caractères du BIC doivent être des lettres ou des chiffres");

struct CasBIC {
  const char* bic;
  const QString* message;  // nullptr: valid
};

const CasBIC Cas[] = {
    {"DEUTDEFF", nullptr},
    {"NWBKGB2L", nullptr},
    {"BNPAFRPPXXX", nullptr},
    {"agrifrpp882", nullptr},      // upper-cased before the checks
    {"DEUTDEFF5", &Longueur},      // 9: the length first, whatever the letters
    {"12UTDEFF5", &Longueur},
    {"", &Longueur},
    {"DEUTDEFF50000", &Longueur},
    {"DEUT1EFF", &Lettres},        // a digit among the first 6
    {"DEUTDÉFF", &Lettres},
    {"BNPAFRPP-XX", &Caracteres},  // a '-' in the last 5
    {"BNPAFRPPXX ", &Caracteres},
};

class BICTest : public ::testing::TestWithParam<CasBIC> {};
}  // namespace

TEST_P(BICTest, ChecksInOrder) {
  // Decoded as UTF-8, DEUTDÉFF has 8 characters and reaches the letter test; taken byte by byte it
  // would have 9 and fail on its length.
  const QString bic = QString::fromUtf8(GetParam().bic);
  const QString attendu = GetParam().message ? *GetParam().message : QString();
  EXPECT_EQ(TBIC::Erreur(bic), attendu);
  EXPECT_EQ(TBIC::IsBICValide(bic), attendu.isEmpty());
  try {
    TBIC::Verifier(bic);
    // Reached when nothing was thrown, which is right for valid codes alone; refused ones must
    // land in the catch.
    EXPECT_TRUE(attendu.isEmpty());
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), attendu);
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, BICTest, ::testing::ValuesIn(Cas));
