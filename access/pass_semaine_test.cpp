// The weekly passage counts on GARCIA Inès's week of 3 February 2025.
#include "access/pass_semaine.h"
#include "access/pass_semaine_test_lignes.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/base/errors.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

// The identifier is 16, as the inserted rows and the recorded test calls below show.
constexpr int Ines = Ecole::Calendriers::Complet;

// A day's counters as "morning midday evening other".
std::string compteurs(const TJourPassages& j) {
  return QStringLiteral("%1 %2 %3 %4").arg(j.Matin).arg(j.Midi).arg(j.Soir).arg(j.Autre).toStdString();
}

class PassSemaineTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    // The base fixture must be set up before the week's rows can be inserted into its database.
    EcoleConnecteeTest::SetUp();
    for (const QString& l : LignesSemainePassages()) exec(l);
  }
  // A midweek date at noon, so that the tests show both the step back to Monday and the time of
  // day being kept.
  const DateTime mercredi = DateTime::fromDateTime(2025, 2, 5, 12, 0);
};

struct CasService {
  int service;
  std::array<const char*, 8> jours;
};
void PrintTo(const CasService& c, std::ostream* os) { *os << "service " << c.service; }

class PassSemaineServiceTest : public PassSemaineTest, public ::testing::WithParamInterface<CasService> {};

// Services 0 and 6 must give the same counts, as both drop the service filter. Service 1 loses
// Thursday's gate passage, so that day's last counter falls from 2 to 1; service 3 keeps that
// passage alone.
TEST_P(PassSemaineServiceTest, CountsAcceptedAndForcedPassagesPerMeal) {
  TPassSemaine s;
  s.SetIndividu(Ines, GetParam().service, mercredi);
  // Days are numbered from 1 and the expected strings from 0, hence the j - 1; day 8 checks the
  // totals.
  for (int j = 1; j <= 8; ++j) EXPECT_EQ(compteurs(s.Jour(j)), GetParam().jours[std::size_t(j - 1)]) << "day " << j;
}

INSTANTIATE_TEST_SUITE_P(
    Services, PassSemaineServiceTest,
    ::testing::Values(
        // Tuesday's refusal is left out, Wednesday's forced one counts, the
        // afternoon meal and the gate passage are "other".
        CasService{6, {"0 1 1 0", "0 0 0 0", "0 1 0 0", "0 0 0 2", "1 0 0 0", "0 0 0 0", "0 0 0 0", "1 2 1 2"}},
        CasService{0, {"0 1 1 0", "0 0 0 0", "0 1 0 0", "0 0 0 2", "1 0 0 0", "0 0 0 0", "0 0 0 0", "1 2 1 2"}},
        CasService{1, {"0 1 1 0", "0 0 0 0", "0 1 0 0", "0 0 0 1", "1 0 0 0", "0 0 0 0", "0 0 0 0", "1 2 1 1"}},
        CasService{3, {"0 0 0 0", "0 0 0 0", "0 0 0 0", "0 0 0 1", "0 0 0 0", "0 0 0 0", "0 0 0 0", "0 0 0 1"}}));

TEST_F(PassSemaineTest, TheWeekRunsFromMondayAtTheTimeOfTheDateGiven) {
  TPassSemaine s;
  s.SetSemaine(mercredi);
  // ISO week 1 of 2025 starts on Monday 30 December 2024, and 3 February is 35 days later, which
  // makes week 6.
  EXPECT_EQ(s.NumeroSemaine(), 6);
  EXPECT_EQ(s.Lundi(), DateTime::fromDateTime(2025, 2, 3, 12, 0));
  EXPECT_EQ(s.GetFin(), DateTime::fromDateTime(2025, 2, 9, 12, 0));
  EXPECT_EQ(s.Jour(7).Date, DateTime::fromDateTime(2025, 2, 9, 12, 0));
  EXPECT_EQ(s.GetEntete(1), U("Lun 3"));
  EXPECT_EQ(s.GetEntete(7), U("Dim 9"));
  EXPECT_EQ(s.GetEntete(8), U("Cumul"));
  EXPECT_EQ(s.GetEntete(9), QString());
  EXPECT_EQ(s.GetEntete(0), QString());
  EXPECT_THROW(s.Jour(9), Error);
}

// The stub records its calls and grants lunch from Monday to Friday, so the marks depend on this
// rule and not on the school's data. Service 1 has four filled cells among the 21 of morning,
// midday and evening: Monday's lunch and dinner, Wednesday's lunch and Friday's breakfast. That
// leaves 17 calls.
TEST_F(PassSemaineTest, ExpectedPresenceMarksMealsHeWasEntitledToAndLeavesTheTotals) {
  TPassSemaine s;
  QStringList tests;
  s.Test = [&](int individu, int repas, DateTime moment) {
    tests << QStringLiteral("%1 %2 %3").arg(individu).arg(repas).arg(moment.toString(U("dd HH:mm")));
    return repas == 2 && moment.isoDayOfWeek() <= 5;
  };
  s.PresencePrevue = true;
  s.SetIndividu(Ines, 1, mercredi);
  // Tuesday's refused lunch is not counted, so its cell is empty and gets the mark.
  EXPECT_EQ(compteurs(s.Jour(2)), "0 -1 0 0");
  EXPECT_EQ(compteurs(s.Jour(3)), "0 1 0 0");
  EXPECT_EQ(compteurs(s.Jour(5)), "1 -1 0 0");
  EXPECT_EQ(compteurs(s.Jour(6)), "0 0 0 0");
  // The totals stay those of the counted passages, although three lunches now read -1.
  EXPECT_EQ(compteurs(s.Jour(8)), "1 2 1 1");
  // Only the empty morning, midday and evening cells are tested, at the
  // week's time of day.
  EXPECT_EQ(tests.size(), 21 - 4);
  EXPECT_TRUE(tests.contains(U("16 2 04 12:00")));
  // Monday's lunch was taken, so the test must not have been asked about it.
  EXPECT_FALSE(tests.contains(U("16 2 03 12:00")));
}

// Uses the default Test, hence the real decision engine on the school's rules.
TEST_F(PassSemaineTest, ExpectedPresenceAsksTheDecisionOfEachMeal) {
  // Inès's regime gives lunch from Monday to Friday, 11:30 to 13:30.
  TPassSemaine s;
  s.PresencePrevue = true;
  s.SetIndividu(Ines, 1, mercredi);
  // Thursday's afternoon meal is in the last counter and does not fill lunch, so that day still
  // gets -1.
  const std::array<const char*, 7> attendus = {"0 1 1 0", "0 -1 0 0", "0 1 0 0", "0 -1 0 1",
                                                "1 -1 0 0", "0 0 0 0",  "0 0 0 0"};
  for (int j = 1; j <= 7; ++j) EXPECT_EQ(compteurs(s.Jour(j)), attendus[std::size_t(j - 1)]) << "day " << j;
  EXPECT_EQ(compteurs(s.Jour(8)), "1 2 1 1");
  // Without the switch, plain counts.
  s.PresencePrevue = false;
  // Counting again with the switch off must bring Tuesday's -1 back to 0.
  s.Calculer();
  EXPECT_EQ(compteurs(s.Jour(2)), "0 0 0 0");
}

}  // namespace
