#include "program/saisie_badge.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include "terminals/badge.h"
#include <gtest/gtest.h>

// The buffer fed as the main window feeds it: the sink takes the focus when
// told to and keeps it.
struct FrappeCase {
  const char* name;
  const char* frappe;
  int focusAu;              // 1-based character at which the focus moved; 0 never
  const char* recherches;   // the complete badges, ";" between them
  const char* tamponFinal;
};

class SaisieBadgeTest : public ::testing::TestWithParam<FrappeCase> {};

TEST_P(SaisieBadgeTest, StateTable) {
  const FrappeCase& c = GetParam();
  TSaisieBadgeClavier saisie;
  bool puits = false;
  int focusAu = 0;
  QStringList recherches;
  const QString frappe = QString::fromLatin1(c.frappe);
  for (int i = 0; i < frappe.size(); ++i) {
    const auto effet = saisie.Caractere(frappe[i], puits);
    if (effet.focusVersPuits) {
      EXPECT_FALSE(puits);
      puits = true;
      if (focusAu == 0) focusAu = i + 1;
    }
    if (effet.badgeComplet) recherches << effet.chiffres;
  }
  EXPECT_EQ(focusAu, c.focusAu);
  EXPECT_EQ(recherches.join(QLatin1Char(';')), QString::fromLatin1(c.recherches));
  EXPECT_EQ(saisie.Tampon(), QString::fromLatin1(c.tamponFinal));
}

INSTANTIATE_TEST_SUITE_P(
    Frappes, SaisieBadgeTest,
    ::testing::Values(
        FrappeCase{"SeptChiffres", "1234567", 0, "", "1234567"},
        // From the 8th digit on the number leaves the control being typed in.
        FrappeCase{"HuitChiffres", "12345678", 8, "", "12345678"},
        // 11 digits then a letter (or the reader's Enter): nothing, buffer empty.
        FrappeCase{"OnzeEtLettre", "12345678901A", 8, "", ""},
        FrappeCase{"OnzeEtEntree", "12345678901\r", 8, "", ""},
        FrappeCase{"Douze", "000000001234", 8, "000000001234", ""},
        FrappeCase{"DouzePuisUn", "0000000012345", 8, "000000001234", "5"},
        // A non-digit starts the count again.
        FrappeCase{"LettreAuMilieu", "12a000000001234", 11, "000000001234", ""},
        FrappeCase{"DeuxBadges", "000000001234000000005678", 8, "000000001234;000000005678", ""},
        FrappeCase{"Vide", "", 0, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class RechercheBadgeTest : public ::testing::Test {
protected:
  void TearDown() override { tValidBadge::LibererGlobal(); }
  static TSaisieBadgeClavier::Recherche chercher(const char* chiffres) {
    return TSaisieBadgeClavier::Chercher(
        QString::fromLatin1(chiffres), [](const QString& t) { return tBadge::LireNumero(t); },
        [](qint32 numero) { return numero == 123 ? 42 : 0; });
  }
};

TEST_F(RechercheBadgeTest, Known) {
  const auto r = chercher("000000001234");
  EXPECT_EQ(r.issue, TSaisieBadgeClavier::Recherche::Issue::Trouve);
  EXPECT_EQ(r.individu, 42);
}

TEST_F(RechercheBadgeTest, Unknown) {
  const auto r = chercher("000000005678");
  EXPECT_EQ(r.issue, TSaisieBadgeClavier::Recherche::Issue::Inconnu);
  EXPECT_EQ(r.message, U("badge inconnue 000000005678"));
}

TEST_F(RechercheBadgeTest, InvalidCheckDigit) {
  tValidBadge::InitGlobal(nullptr, false);
  tValidBadge::Global()->Modulo = 3;  // IBM
  EXPECT_EQ(chercher("000000001230").issue, TSaisieBadgeClavier::Recherche::Issue::Trouve);
  const auto r = chercher("000000001234");
  EXPECT_EQ(r.issue, TSaisieBadgeClavier::Recherche::Issue::Refuse);
  EXPECT_EQ(r.message, U("Badge invalide"));
}
