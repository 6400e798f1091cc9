#include "exchange/normaliseur_domiciliation.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

struct Sortie {
  QString banque, ville, mode;
};
Sortie normaliser(const char* texte, int type = 0, const char* mode = "ESPECES") {
  TNormaliseurDomiciliation n;
  n.Domiciliation = U(texte);
  n.Mode = U(mode);
  n.TypeCompte = type;
  n.NormaliserDomiciliation();
  EXPECT_EQ(n.TypeCompte, type);
  return {n.Banque, n.Domiciliation, n.Mode};
}
struct Cas {
  const char* texte;
  int type;
  const char* banque;
  const char* ville;
  const char* mode;
};
void verifier(const Cas& c) {
  const Sortie s = normaliser(c.texte, c.type);
  EXPECT_EQ(s.banque, U(c.banque)) << c.texte << " type " << c.type;
  EXPECT_EQ(s.ville, U(c.ville)) << c.texte << " type " << c.type;
  EXPECT_EQ(s.mode, U(c.mode)) << c.texte << " type " << c.type;
}
}  // namespace

// The examples the rule is known by, and one case of each kind of
// recognition rule.
TEST(NormaliseurDomiciliation, KnownExamplesAndRuleKinds) {
  const Cas cas[] = {
      {"BQ POPULAIRE LYON", 0, "BP", "LYON", "ESPECES"},
      {"CREDIT AGRICOLE DE PARIS", 0, "CRCA", "DE PARIS", "ESPECES"},
      {"CA LYON", 0, "CRCA", "LYON", "ESPECES"},
      {"B.N.P. PARIS 9", 0, "BNP", "9", "ESPECES"},
      {"S G MARSEILLE", 0, "SG", "MARSEILLE", "ESPECES"},
      // FRANCE is tried before CE: the rule's own outcome, kept.
      {"CE ILE DE FRANCE", 0, "BDF", "", "ESPECES"},
      {"XYZ", 0, "XYZ", "", "ESPECES"},
      {"XYZ", 3, "", "XYZ", "CHEQUE"},
      {"XYZ", 25, "CCP", "DIJON", "CCP"},
      {"  CCM LILLE  ", 25, "CCP", "DIJON", "CCP"},
      // (=), (B), a named bank, the bank with its final blank, a prefix rule.
      {"AXA NIMES", 0, "AXA", "NIMES", "ESPECES"},
      {"CHAIX AVIGNON", 0, "B CHAIX", "AVIGNON", "ESPECES"},
      {"ECUREUIL NIMES", 0, "CE", "NIMES", "ESPECES"},
      {"BIC NANTES", 0, "BIC ", "NANTES", "ESPECES"},
      {"BICS NANTES", 0, "BIC ", "NANTES", "ESPECES"},
      {"CCM LILLE", 0, "CM", "LILLE", "ESPECES"},
      {"BPX LILLE NORD", 0, "BP", "LILLE NORD", "ESPECES"},
      // What precedes the word is dropped; a word inside another is no word.
      {"AGENCE CENTRE CIO TOURS", 0, "CIO", "TOURS", "ESPECES"},
      {"CIOTAT", 0, "CIOTAT", "", "ESPECES"},
      // CIC comes first: the rule CIC LYON never fires.
      {"CIC LYON", 0, "CIC", "LYON", "ESPECES"},
      // L DE is tried before L.
      {"L DE NIMES", 0, "LB", "NIMES", "ESPECES"},
      {"L NIMES", 0, "LB", "NIMES", "ESPECES"},
      // A text the cleaning empties.
      {" - . ", 0, "", "", "ESPECES"},
  };
  for (const Cas& c : cas) verifier(c);
}

// Each row of the abbreviations, in a text whose result shows it was
// expanded; the first-word-only row only as the first word.
TEST(NormaliseurDomiciliation, EachAbbreviationRow) {
  const Cas cas[] = {
      {"XYZ BQUE NIMES", 0, "XYZ NIMES", "", "ESPECES"},              // BANQUE, then "BANQUE " removed
      {"CAIS XYZ", 0, "CAISSE XYZ", "", "ESPECES"},                   // CAISSE
      {"CTRLE NIMES", 0, "CENTRALE DE BANQUE", "NIMES", "ESPECES"},   // CENTRALE
      {"CDT XYZ", 0, "XYZ", "", "ESPECES"},                           // CREDIT, then "CREDIT " removed
      {"SG NIMES", 0, "SG", "NIMES", "ESPECES"},                      // SOCIETE GENERALE
      {"NATLE NIMES", 0, "BNC", "NIMES", "ESPECES"},                  // NATIONALE
      {"EPARG NIMES", 0, "CE", "NIMES", "ESPECES"},                   // EPARGNE
      {"TRESORERIE GLE NIMES", 0, "TG", "NIMES", "ESPECES"},          // GENERALE
      {"XYZ SOCTE GENERALE NIMES", 0, "SG", "NIMES", "ESPECES"},      // SOCIETE anywhere
      {"STE GENERALE NIMES", 0, "SG", "NIMES", "ESPECES"},            // SOCIETE as first word
      {"S GENERALE NIMES", 0, "SG", "NIMES", "ESPECES"},
      {"ST GENERALE NIMES", 0, "SG", "NIMES", "ESPECES"},
      {"XYZ ST GENERALE", 0, "XYZ ST GENERALE", "", "ESPECES"},       // not the first word
      {"XYZ S GENERALE", 0, "XYZ S GENERALE", "", "ESPECES"},
      {"TRES GENERALE NIMES", 0, "TG", "NIMES", "ESPECES"},           // TRESORERIE
      {"PARSEV NIMES", 0, "B DUPUY", "NIMES", "ESPECES"},             // PARSEVAL
      {"MARSEILL NIMES", 0, "SMC", "NIMES", "ESPECES"},               // MARSEILLAISE
      {"MARSEILLAISE DE NIMES", 0, "SMC", "NIMES", "ESPECES"},        // MARSEILLAISE DE
      {"BORD NIMES", 0, "SB", "NIMES", "ESPECES"},                    // BORDELAISE
      {"BORDELAISE DE NIMES", 0, "SB", "NIMES", "ESPECES"},           // BORDELAISE DE
      {"CRCAM NIMES", 0, "CRCA", "NIMES", "ESPECES"},                 // CRCA
  };
  for (const Cas& c : cas) verifier(c);
}

// The account types: the mode and bank each sets over the recognition, the
// centres of the postal cheques, the other codes leaving the stored mode.
TEST(NormaliseurDomiciliation, AccountTypes) {
  const Cas cas[] = {
      {"CCM LILLE", 1, "CNE", "LILLE", "CNE"},
      {"CCM LILLE", 2, "CE", "LILLE", "CHEQUE"},
      {"CCM LILLE", 3, "CM", "LILLE", "CHEQUE"},
      {"CCM LILLE", 4, "TP", "LILLE", "TP"},
      {"CCM LILLE", 5, "CREDIT MUNICIPAL", "LILLE", "CHEQUE"},
      {"CCM LILLE", 6, "CM", "LILLE", "CHEQUE"},
      {"CCM LILLE", 7, "CM", "LILLE", "CHEQUE"},
      {"CCM LILLE", 8, "CM", "LILLE", "VIREMENT"},
      {"CCM LILLE", 9, "CM", "LILLE", "CHEQUE"},
      {"CCM LILLE", 99, "CCP", "LILLE", "CCP"},
      {"CCM LILLE", 0, "CM", "LILLE", "ESPECES"},
      {"CCM LILLE", 10, "CM", "LILLE", "ESPECES"},
      {"CCM LILLE", 19, "CM", "LILLE", "ESPECES"},
      {"CCM LILLE", 42, "CM", "LILLE", "ESPECES"},
      // Recognised by the type alone: the text is the town.
      {"XYZ", 1, "CNE", "XYZ", "CNE"},
      {"XYZ", 8, "", "XYZ", "VIREMENT"},
      {"XYZ", 99, "CCP", "XYZ", "CCP"},
      {"XYZ", 42, "XYZ", "", "ESPECES"},
  };
  for (const Cas& c : cas) verifier(c);
  const char* const centres[] = {"PARIS",     "AJACCIO",     "BORDEAUX", "CHALONS SUR MARNE", "CLERMONT-FERRAND",
                                 "DIJON",     "LILLE",       "LIMOGES",  "GRENOBLES",         "MARSEILLE",
                                 "MONTPELLIER", "NANCY",     "NANTES",   "LA SOURCE",         "RENNES",
                                 "ROUEN",     "STRASBOURG",  "TOULOUSE", "LYON",              "GUADELOUPE",
                                 "FORT DE FRANCE", "CAYENNE"};
  for (int code = 20; code <= 41; ++code) verifier({"BNP NIMES", code, "CCP", centres[code - 20], "CCP"});
}

// The cleaning: separators, runs of blanks, the leading one-letter words.
TEST(NormaliseurDomiciliation, Cleaning) {
  const struct {
    const char* avant;
    const char* apres;
  } cas[] = {{"B LYON", "B LYON"},
             {"B N PARIS", "BN PARIS"},
             {"B N P PARIS", "BNP PARIS"},
             {"S G LYON", "SG LYON"},
             {"B N P", "BNP"},
             {"A B", "AB"},
             {"B.N.P. PARIS", "BNP PARIS"},
             {"ST-ETIENNE  -  CENTRE", "ST ETIENNE CENTRE"},
             {"LYON B N", "LYON B N"},
             {"B", "B"}};
  for (const auto& c : cas) {
    TNormaliseurDomiciliation n;
    n.Domiciliation = U(c.avant);
    n.NettoyerDomiciliation();
    EXPECT_EQ(n.Domiciliation, U(c.apres)) << c.avant;
  }
}

// The helpers: one replacement, of the first abbreviation of the list
// present, at its first occurrence; plain-text removal; words compared
// whole, with blanks inside.
TEST(NormaliseurDomiciliation, Helpers) {
  TNormaliseurDomiciliation n;
  n.Domiciliation = U("B BQ BQ X");
  EXPECT_TRUE(n.DevelopperAbreviations({U("BQ"), U("B")}, U("BANQUE"), false));
  EXPECT_EQ(n.Domiciliation, U("B BANQUE BQ X"));
  n.Domiciliation = U("X BQ");
  EXPECT_TRUE(n.DevelopperAbreviations({U("BQ")}, U("BANQUE"), false));
  EXPECT_EQ(n.Domiciliation, U("X BANQUE "));
  n.Domiciliation = U("X S ST");
  EXPECT_FALSE(n.DevelopperAbreviations({U("S"), U("ST")}, U("SOCIETE"), true));
  EXPECT_EQ(n.Domiciliation, U("X S ST"));
  n.Domiciliation = U("ST X S");
  EXPECT_TRUE(n.DevelopperAbreviations({U("S"), U("ST")}, U("SOCIETE"), true));
  EXPECT_EQ(n.Domiciliation, U("SOCIETE X S"));

  n.Domiciliation = U("BANQUE.BANQUE X XBANQUE Y");
  n.SupprimerTexte(U("BANQUE."));
  n.SupprimerTexte(U("BANQUE "));
  EXPECT_EQ(n.Domiciliation, U("X XY"));

  n.Domiciliation = U("CIC LYON");
  EXPECT_TRUE(n.ContientMot(U("CIC")));
  EXPECT_TRUE(n.ContientMot(U("CIC LYON")));
  EXPECT_FALSE(n.ContientMot(U("CI")));
  EXPECT_FALSE(n.ContientMot(U("LYO")));
  EXPECT_FALSE(n.ReconnaitrePrefixeBanque(U("CM"), U("CM")));
  EXPECT_TRUE(n.ReconnaitrePrefixeBanque(U("CI"), U("X")));
  EXPECT_EQ(n.Banque, U("X"));
  EXPECT_EQ(n.Domiciliation, U("LYON"));
  n.Domiciliation = U("CCM");
  EXPECT_TRUE(n.ReconnaitrePrefixeBanque(U("CCM"), U("CM")));
  EXPECT_EQ(n.Domiciliation, U(""));
}

// The tables as the rule lists them: 111 recognition rules (105 words then
// 6 prefixes), 17 rows of abbreviations, the places the order matters.
TEST(NormaliseurDomiciliation, Tables) {
  const auto& mots = TNormaliseurDomiciliation::ReglesMots();
  const auto& prefixes = TNormaliseurDomiciliation::ReglesPrefixes();
  EXPECT_EQ(mots.size() + prefixes.size(), 111u);
  EXPECT_EQ(prefixes.size(), 6u);
  EXPECT_EQ(TNormaliseurDomiciliation::TableAbreviations().size(), 17u);
  auto rang = [&](const char* mot) {
    for (size_t i = 0; i < mots.size(); ++i)
      if (U(mots[i].mot) == U(mot)) return int(i);
    return -1;
  };
  EXPECT_EQ(rang("AXA"), 0);
  EXPECT_EQ(rang("POPULAIRE"), int(mots.size()) - 1);
  EXPECT_LT(rang("FRANCE"), rang("CE"));
  EXPECT_LT(rang("PARIS"), rang("BNP"));
  EXPECT_LT(rang("L DE"), rang("L"));
  EXPECT_EQ(rang("CIC LYON"), rang("L") + 1);
  EXPECT_LT(rang("CIC"), rang("CIC LYON"));
  EXPECT_EQ(mots[size_t(rang("BIC"))].Banque(), U("BIC "));
  EXPECT_EQ(mots[size_t(rang("TRANSATLANTIQUE"))].Banque(), U("B TRANSATLANTIQUE"));
  EXPECT_EQ(prefixes[3].Banque(), U("CM"));
  EXPECT_EQ(TNormaliseurDomiciliation::CentreChequesPostaux(19), U(""));
  EXPECT_EQ(TNormaliseurDomiciliation::CentreChequesPostaux(42), U(""));
}
