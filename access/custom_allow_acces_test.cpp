// The suspension test on the school's suspensions: an individual's own, his
// division's with hours, one switched off for an individual, and a regime's
// all-services suspension over midnight.
#include "access/custom_allow_acces.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

namespace {

struct Cas {
  const char* nom;
  int individu;
  int service;
  DateTime moment;
  bool avecHeure;
  bool suspendu;
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

DateTime le(int mois, int jour, int heure, int minute) { return DateTime::fromDateTime(2025, mois, jour, heure, minute); }

class SuspensionTest : public EcoleConnecteeTest, public ::testing::WithParamInterface<Cas> {};

TEST_P(SuspensionTest, Answers) {
  const Cas& c = GetParam();
  TZylClientDataSet q;
  q.SetConnection(&sql);
  EXPECT_EQ(TCustomAllowAcces::EstSuspendu(c.individu, q, c.avecHeure, c.service, c.moment), c.suspendu);
  EXPECT_FALSE(q.Active());
}

namespace Ind = Ecole::Individu;
INSTANTIATE_TEST_SUITE_P(
    Ecole, SuspensionTest,
    ::testing::Values(
        Cas{"own_restaurant", Ind::DuboisGabriel, 1, le(1, 22, 12, 0), true, true},
        Cas{"own_reservation_as_restaurant", Ind::DuboisGabriel, 4, le(1, 22, 12, 0), true, true},
        Cas{"own_other_service", Ind::DuboisGabriel, 5, le(1, 22, 12, 0), true, false},
        Cas{"own_first_day", Ind::DuboisGabriel, 1, le(1, 20, 0, 0), true, true},
        Cas{"own_after_last_day", Ind::DuboisGabriel, 1, le(1, 25, 0, 0), true, false},
        Cas{"division_within_hours", Ind::DupontNathan, 1, le(2, 4, 12, 30), true, true},
        Cas{"division_outside_hours", Ind::DupontNathan, 1, le(2, 4, 14, 0), true, false},
        Cas{"division_hours_not_asked", Ind::DupontNathan, 1, le(2, 4, 14, 0), false, true},
        Cas{"division_switched_off_for_him", Ind::BernardEmma, 1, le(2, 4, 12, 30), true, false},
        Cas{"regime_all_services_before_midnight", Ind::DupontChloe, 5, le(3, 15, 23, 0), true, true},
        Cas{"regime_all_services_after_midnight", Ind::DupontChloe, 1, le(3, 15, 1, 0), true, false},
        Cas{"regime_all_services_day_only", Ind::DupontChloe, 1, le(3, 15, 1, 0), false, true},
        Cas{"regime_other_regime", Ind::MartinLea, 1, le(3, 15, 23, 0), true, false},
        Cas{"unknown_individual", 9999, 1, le(1, 22, 12, 0), true, false}),
    [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

}  // namespace
