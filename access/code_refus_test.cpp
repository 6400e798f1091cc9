/*
 * Checks the refusal code table from two sides. Chosen codes must give an exact name and text, and
 * then the full range from 0 to NombreCodesRefus - 1 must have distinct names and short texts. The
 * chosen codes include some outside the table, 71, 255 and -1, which answer with the number itself
 * as name and with an empty text.
 */
#include "access/code_refus.h"
#include "platform/testing/qt_printers.h"
#include <QtCore/QSet>
#include <gtest/gtest.h>

struct CodeCase {
  int code;
  const char* nom;
  const char* texte;
};

class CodeRefusTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CodeRefusTest, NameAndTextAreThoseStoredAndShown) {
  // Accents, letter case and trailing blanks all count in this comparison.
  EXPECT_EQ(NomCodeRefus(GetParam().code), QString::fromUtf8(GetParam().nom));
  EXPECT_EQ(TexteCodeRefus(GetParam().code), QString::fromUtf8(GetParam().texte));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CodeRefusTest,
    ::testing::Values(CodeCase{0, "CR_None", "Passage Autorisé"}, CodeCase{1, "CR_DroitsEpuises", "Droits épuisés"},
                      CodeCase{4, "CR_MauvaiseHeure", "Mauvaise heure"}, CodeCase{28, "cr_HorsHoraire", "Mauvaise heure"},
                      CodeCase{29, "CR_QuotaSemaine", "Maximun Hebdomadaire"},
                      CodeCase{31, "CR_PasDePassage", "Pas de passage "},  // the trailing blank is kept
                      CodeCase{37, "CR_SystemFailure", "Erreur système "},
                      CodeCase{40, "CR_BadgeInactif", "Badge inactif"}, CodeCase{44, "CR_BJInactif", "Badge inactif"},
                      CodeCase{47, "CR_DatabaseNonConnecte", "Base Non Connecte"},
                      CodeCase{52, "CR_Non_traiter", "Non traiter"},
                      CodeCase{59, "CR_PeriphNotCoonected", "Périphérique non connecté"},
                      CodeCase{63, "CR_QuotaPrestationJour", "Quota prestation/jour atteint"},
                      CodeCase{69, "CR_NotDefined", "Non définie"}, CodeCase{70, "CR_End", ""},
                      CodeCase{71, "71", ""}, CodeCase{255, "255", ""}, CodeCase{-1, "-1", ""}));

TEST(CodeRefus, SeventyOneCodesOfDistinctNamesAndShortTexts) {
  // A set drops duplicates, so it reaches 71 entries only if no two codes share a name.
  QSet<QString> noms;
  for (int code = 0; code < NombreCodesRefus; ++code) {
    noms.insert(NomCodeRefus(code));
    EXPECT_LE(TexteCodeRefus(code).size(), 40) << code;
    // The end marker CR_End, code 70, is the one code in the range allowed an empty text.
    EXPECT_EQ(TexteCodeRefus(code).isEmpty(), code == CR_End) << code;
  }
  EXPECT_EQ(noms.size(), 71);
  EXPECT_EQ(int(CR_DroitsEpuises), 1);
  EXPECT_EQ(int(CR_Acces_interdit_groupe), 67);
  EXPECT_EQ(sizeof(tCodeRefus), 1u);
}
