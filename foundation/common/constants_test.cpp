/*
 * Checks amount rounding, service designations, day names, the palette, the pressing labels,
 * amount display and the entry exception against literal results. Much of this depends on
 * process-wide state: the published rounding rules, the setting reader, ModePressing, the palette
 * and the default locale. A test therefore sets the state it needs before calling the code, and
 * where it can it puts that state back through a scope object, ResetProgramState or a plain
 * assignment.
 */
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "platform/base/program_state.h"
#include "platform/testing/test_support.h"
#include <QtCore/QLocale>
#include <gtest/gtest.h>

namespace {
// Installs a workstation setting reader for one test.
class ReglageScope {
public:
  // The lambda keeps its own copy of the text, so the reader stays valid after the constructor's
  // argument is gone. Settings other than General/ArrondiVrai read as empty.
  explicit ReglageScope(const QString& arrondiVrai) {
    SetLecteurReglagePoste([arrondiVrai](const QString& section, const QString& key) {
      return section == QLatin1String("General") && key == QLatin1String("ArrondiVrai") ? arrondiVrai : QString();
    });
  }
  // Removes the reader rather than restoring an earlier one, so two scopes must not be nested: the
  // end of the inner one would leave the outer one without its reader.
  ~ReglageScope() { SetLecteurReglagePoste(nullptr); }
};

// Built from decimal text, not from a double, so that 2.349 is exactly the amount rounded.
Money m(const char16_t* text) { return Money::fromString(text); }
}  // namespace

// The rule is the installation's, published at start-up: a workstation's
// own General/ArrondiVrai no longer changes the cents.
TEST(Constants, ArrondiMontantFollowsTheInstallationsRule) {
  // Starts from unpublished rules, whatever ran earlier in the process.
  ResetProgramState();
  EXPECT_FALSE(RegleArrondiVrai());
  // Before any rule is published the amount goes to the cent below.
  EXPECT_EQ(ArrondiMontant(m(u"2.349")), m(u"2.34"));
  struct Case { bool rule; const char* workstation; const char16_t* amount; const char16_t* expected; };
  // Without the rule the cent below means towards minus infinity, so -2.341 gives -2.35. With it
  // the nearest cent wins and halves go to the even one: 0.125 gives 0.12, 0.375 gives 0.38. The
  // last two rows set the workstation against the rule, and the rule decides.
  const Case cases[] = {
      {false, "", u"2.349", u"2.34"},   {true, "", u"2.349", u"2.35"},    {false, "", u"-2.341", u"-2.35"},
      {true, "", u"0.125", u"0.12"},    {true, "", u"0.375", u"0.38"},    {false, "", u"7.3", u"7.3"},
      {false, "1", u"10.006", u"10.00"}, {true, "0", u"10.006", u"10.01"},
  };
  for (const auto& c : cases) {
    ReglageScope scope(QString::fromLatin1(c.workstation));
    SetReglesArrondi(c.rule, false);
    EXPECT_EQ(ArrondiMontant(m(c.amount)), m(c.expected))
        << c.rule << " " << QString::fromUtf16(c.amount).toStdString();
  }
  // A share kept exact until its one rounding: 20 / 3 = 6.6666...
  const MontantExact tiers = MontantExact::produit(m(u"20"), 1, 3);
  // The two flags are set to opposite values each time, to show that they are independent:
  // ArrondiMontant obeys the first and gives 6.66 here although the second is true.
  SetReglesArrondi(false, true);
  EXPECT_EQ(ArrondiMontant(tiers), m(u"6.66"));
  EXPECT_TRUE(RegleArrondiVraiRemisePrincipe());
  SetReglesArrondi(true, false);
  EXPECT_EQ(ArrondiMontant(tiers), m(u"6.67"));
  EXPECT_FALSE(RegleArrondiVraiRemisePrincipe());
  ResetProgramState();
  EXPECT_FALSE(RegleArrondiVrai()) << "a test program's next case starts without the rule";
}

TEST(Constants, GetServiceFromDesignation) {
  struct Case { const char16_t* text; TServices expected; };
  // Case does not matter, and cafeteria is found with or without its accents. An empty text is
  // C_NoService and "Service inconnu" is c_serviceEnd; neither raises.
  const Case cases[] = {
      {u"photocopie", C_Photocopie},     {u"Photocopieur", C_Photocopie},   {u"Service unique", C_Restauration},
      {u"Pressing", C_Cafeteria},        {u"Cafétéria", C_Cafeteria},       {u"CAFETERIA", C_Cafeteria},
      {u"Tous-services", C_TousServices}, {u"", C_NoService},               {u"Service inconnu", c_serviceEnd},
      {u"accès", C_Acces},               {u"Réservation", C_Reservation},   {u"retard", c_retard},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetServiceFromDesignation(QString::fromUtf16(c.text)), c.expected)
        << QString::fromUtf16(c.text).toStdString();
  try {
    GetServiceFromDesignation(QStringLiteral("Piscine"));
    FAIL() << "an unknown designation must raise";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Désignation de service inconnue :Piscine"));
  }
}

TEST(Constants, DayNames) {
  EXPECT_EQ(TJoursConvert::StringToJour(QStringLiteral("MERCREDI")), 3);
  EXPECT_EQ(TJoursConvert::StringToJour(QStringLiteral("Dimanche")), 7);
  // The name is not trimmed, so a trailing space is enough to make it unknown.
  EXPECT_EQ(TJoursConvert::StringToJour(QStringLiteral("mercredi ")), 0);
  EXPECT_EQ(TJoursConvert::StringToJour(QString()), 0);
  EXPECT_EQ(TJoursConvert::JourToString(1), QStringLiteral("lundi"));
  EXPECT_EQ(TJoursConvert::JourToString(8), QString());
  // A QSet has no order of its own; Monday must come first although 4 is given first.
  EXPECT_EQ(TJoursConvert::JoursToString({4, 1}), QStringLiteral("lundi, jeudi"));
  EXPECT_EQ(TJoursConvert::JoursToString({}), QString());
}

TEST(Constants, PaletteBeforeAndAfterTheChoice) {
  // Must be compared before the first SetCouleursApplication: both palettes give these two colours
  // the same value, and this test does not bring the initial one back.
  EXPECT_NE(CouleurNavAjout, CouleurNavModification);
  SetCouleursApplication(true);
  EXPECT_EQ(CouleurNavAjout, CouleurNavModification);
  EXPECT_EQ(CouleurNavConsultation, (TCouleur{56, 109, 169}));
  EXPECT_EQ(CouleurPanelRemiseOrdre, CouleurNavConsultation);
  SetCouleursApplication(false);
  EXPECT_EQ(CouleurNavAjout, CouleurNavModification);
  EXPECT_EQ(CouleurFondPrincipal, (TCouleur{35, 140, 190}));
  EXPECT_EQ(CouleurPanelRemiseOrdre, (TCouleur{196, 187, 168}));
}

TEST(Constants, CafeteriaLabelsFollowThePressingMode) {
  ModePressing = false;
  EXPECT_EQ(LibelleCafeteria(), QStringLiteral("Cafétéria"));
  EXPECT_EQ(LibelleALaCafeteria(), QStringLiteral(" à la cafétéria"));
  ModePressing = true;
  EXPECT_EQ(LibelleCafeteria(), QStringLiteral("Pressing"));
  EXPECT_EQ(LibelleALaCafeteria(), QStringLiteral(" au pressing"));
  // Put back by hand for the tests that follow. EXPECT_EQ does not leave the function, so this
  // line is reached even after a failed comparison.
  ModePressing = false;
}

TEST(Constants, FormatMontantUsesTheLocaleSeparators) {
  // Fixes the separators, comma for thousands and point for decimals, whatever the machine's
  // locale. Display rounding is separate from ArrondiMontant, which would take 0.005 to 0.00 under
  // either rule.
  const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(FormatMontant(m(u"-1234.5")), QStringLiteral("-1,234.50"));
  // The number format rounds halves away from zero.
  EXPECT_EQ(FormatMontant(m(u"0.005")), QStringLiteral("0.01"));
}

TEST(Constants, SaisieExceptionForgetsADestroyedControl) {
  auto* edit = new QObject;
  edit->setObjectName(QStringLiteral("EditNom"));
  TSaisieException e(edit, QStringLiteral("Absence de désignation"));
  EXPECT_EQ(e.Controle(), edit);
  EXPECT_EQ(e.NomControle(), QStringLiteral("EditNom"));
  EXPECT_EQ(e.message(), QStringLiteral("Absence de désignation"));
  // The QPointer becomes null with the control, while the name is a string held by the exception
  // and survives.
  delete edit;
  EXPECT_EQ(e.Controle(), nullptr);
  EXPECT_EQ(e.NomControle(), QStringLiteral("EditNom"));
}
