/*
 * Pins the token vocabulary: the codes of the names, their families, the two ways of reading a
 * token and the table of Word names. Rich-text names go through CodeToken of a PeriodesJetons,
 * which keeps the periods; Word names go through CodeWord, which keeps nothing, or CodeTokenWord,
 * which stores periods too. The codes are literals, as in the switches of lettre_builder.cpp, so a
 * name inserted in the middle of the vocabulary shifts those after it and fails here.
 */
#include "letters/jetons_lettre.h"
#include "platform/base/errors.h"
#include "platform/testing/test_support.h"
#include <QtCore/QSet>
#include <gtest/gtest.h>

TEST(JetonsLettreTest, VocabularyCodesAndFamilies) {
  ASSERT_EQ(TokenNames().size(), 163);
  EXPECT_EQ(TokenNames().front(), U("SPG"));
  // A code is the index plus 4, so the last of the 163 names, at index 162, has code 166, and 167
  // falls just outside.
  EXPECT_EQ(NomToken(166), U("OGILTOTALTICK"));
  EXPECT_EQ(NomToken(134), U(","));
  EXPECT_EQ(NomToken(167), QString());
  const struct {
    int code;
    FamilleJeton famille;
  } familles[] = {{14, FamilleJeton::Numerique}, {30, FamilleJeton::Numerique}, {166, FamilleJeton::Numerique},
                  {9, FamilleJeton::Texte},      {160, FamilleJeton::Texte},    {151, FamilleJeton::Videe},
                  {4, FamilleJeton::Speciale},   {119, FamilleJeton::Speciale}, {144, FamilleJeton::Speciale},
                  {7, FamilleJeton::SansValeur}, {115, FamilleJeton::SansValeur}, {148, FamilleJeton::SansValeur},
                  {167, FamilleJeton::SansValeur}};
  for (const auto& f : familles) EXPECT_EQ(FamilleToken(f.code), f.famille) << f.code;
}

TEST(JetonsLettreTest, RichTextNamesAndQuarterTokens) {
  const struct {
    const char* nom;
    int code;
  } cas[] = {{"nom", 9}, {"Nom", 9}, {"NOM", 9}, {"XYZ", 167}, {"T", 119}, {"TS", 116}, {"tap", 117},
             {"TEL1", 153}, {",", 134}, {"PHOTO_I", 151}, {"", 167}};
  // A new PeriodesJetons for each name, so a quarter stored by one case cannot leak into the next.
  // The quarter stays 0 even for "T", which has code 119 but names no period.
  for (const auto& c : cas) {
    PeriodesJetons p;
    EXPECT_EQ(p.CodeToken(U(c.nom), false), c.code) << c.nom;
    EXPECT_EQ(p.Lettre.Trimestre, 0) << c.nom;
  }
  for (const char* nom : {"T12025", "T1 2025", "T1-2025", "t1-2025"}) {
    PeriodesJetons p;
    EXPECT_EQ(p.CodeToken(U(nom), false), 119) << nom;
    EXPECT_EQ(p.Lettre.Trimestre, 1) << nom;
    EXPECT_EQ(p.Lettre.Annee, 2025) << nom;
    EXPECT_EQ(p.Selection.Annee, 0) << nom;
    EXPECT_EQ(p.NomEcrit, U(nom)) << "the replacement searches for the name as written";
  }
  PeriodesJetons p;
  EXPECT_EQ(p.CodeToken(U("T32024"), true), 119);
  EXPECT_EQ(p.Selection.Trimestre, 3);
  EXPECT_EQ(p.Selection.Annee, 2024);
  EXPECT_EQ(p.Lettre.Trimestre, 0) << "the letter period is left alone";
  // The try block gives access to the message; ADD_FAILURE reports the case where nothing is
  // raised.
  try {
    p.CodeToken(U("T1-abcd"), false);
    ADD_FAILURE() << "a year that is not a number is an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("'ABCD' n'est pas une valeur entière correcte")) << "read from the upper-cased name";
  }
}

TEST(JetonsLettreTest, WordNames) {
  const struct {
    const char* texte;
    int code;
  } cas[] = {{"EMAIL", 155},     {"email", 155},  {"MAIL", 155},      {"PHOTO150", 151}, {"PHOTO", 151},
             {"photo", 151},     {"CONSOPHOTO", 128}, {"PAYEPHOTO", 129}, {"ANTPHOTO", 130}, {"ABSANTPHOTO", 131},
             {"SOLDEPHOTO", 132}, {"ABSSOLDEPHOTO", 133}, {"MONPHOTO", 167}, {"SOLDEFORF", 30}, {"TSUIV", 116},
             {"TCOURANT", 118},  {"TPREC", 117},  {"T-", 119},        {"T1-2025", 119},  {"NOM", 9},
             {"nom ", 9},        {"RIB", 65},     {"TIRP2", 47},      {"", 0},           {"XYZ", 167}};
  // The empty text gives 0 here, while CodeToken gives 167 for it. The blank after "nom " does not
  // count, and a word before PHOTO is accepted only when the whole name is known: MONPHOTO gives
  // 167.
  for (const auto& c : cas) EXPECT_EQ(TTokenTranformer::CodeWord(U(c.texte)), c.code) << c.texte;

  // A Word quarter token whose year does not read has code 1, no error.
  PeriodesJetons p;
  EXPECT_EQ(p.CodeTokenWord(U("T1-abcd"), false), CodesJeton::TrimestreIllisible);
  EXPECT_EQ(p.CodeTokenWord(U("T2 2026"), false), 119);
  EXPECT_EQ(p.Lettre.Trimestre, 2);
  EXPECT_EQ(p.Lettre.Annee, 2026);
  EXPECT_EQ(p.CodeTokenWord(U("T-"), true), 119);
  EXPECT_EQ(p.Selection.Trimestre, 0) << "the bare quarter mode sets no period";
}

TEST(JetonsLettreTest, WordTableRowsNameTheVocabulary) {
  const auto lignes = WordTokenNames();
  ASSERT_EQ(lignes.size(), 157u);
  QSet<QString> noms(TokenNames().begin(), TokenNames().end());
  for (const LigneJetonWord& l : lignes) {
    EXPECT_TRUE(noms.contains(QString::fromUtf16(l.Canonique))) << QString::fromUtf16(l.Canonique).toStdString();
    // Compares codes, so a Word name must lead back to the token of its own row, trailing blanks
    // included.
    EXPECT_EQ(TTokenTranformer::CodeWord(QString::fromUtf16(l.NomWord)), TTokenTranformer::CodeCanonique(QString::fromUtf16(l.Canonique)))
        << QString::fromUtf16(l.NomWord).toStdString();
  }
  EXPECT_EQ(QString::fromUtf16(lignes[0].NomWord), U("NOM ")) << "trailing blanks are part of the table";
  EXPECT_EQ(QString::fromUtf16(lignes[0].Chemin), U("CLASSIFICATION.Nom"));
  EXPECT_EQ(QString::fromUtf16(lignes[156].Chemin), U("IMAGE.Photo individu"));
}
