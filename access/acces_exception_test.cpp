#include "access/acces_exception.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

// What a handler stores and shows: the code, and the code's text, ". " and
// the extra text, whichever class of the family carried it.
struct RefusCase {
  const char* name;
  std::function<void()> raise;
  tCodeRefus code;
  const char* message;
};

class AccesExceptionTest : public ::testing::TestWithParam<RefusCase> {};

TEST_P(AccesExceptionTest, CaughtAsTheFamilyWithCodeAndMessage) {
  try {
    GetParam().raise();
    FAIL() << "nothing raised";
  } catch (const EAccesException& e) {
    EXPECT_EQ(e.Code(), GetParam().code);
    EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Family, AccesExceptionTest,
    ::testing::Values(
        // Nothing to name: the message still ends with ". ".
        RefusCase{"TarifSansExtra", [] { throw EFinanceException(CR_TarifIndisponible, QString()); },
                  CR_TarifIndisponible, "Tarif indisponible. "},
        // The badge number is given with a blank in front: two blanks.
        RefusCase{"BadgeInconnuNumero", [] { throw EBadgeException(CR_BadgeInconnu, QStringLiteral(" 123")); },
                  CR_BadgeInconnu, "Badge inconnu.  123"},
        RefusCase{"DateReservation",
                  [] { throw EAccesException(CR_ReservationDejaEffectue, QStringLiteral("12/03/2026")); },
                  CR_ReservationDejaEffectue, "Déjà réservé. 12/03/2026"},
        RefusCase{"HorsHoraire", [] { throw EDateTimeAcces(cr_HorsHoraire, QString()); }, cr_HorsHoraire,
                  "Mauvaise heure. "},
        RefusCase{"Presence", [] { throw EAccesOK(CR_PresenceSaved, QString()); }, CR_PresenceSaved,
                  "Présence enregistrée. "},
        // A text that already ends with a blank keeps it before the full stop.
        RefusCase{"ErreurSysteme", [] { throw EAccesException(CR_SystemFailure, QStringLiteral("x")); },
                  CR_SystemFailure, "Erreur système . x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccesException, IsAnErrorForTheProgramsErrorDisplay) {
  try {
    throw EBadgeException(CR_BadgeInactif, QString());
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Badge inactif. "));
  }
}
