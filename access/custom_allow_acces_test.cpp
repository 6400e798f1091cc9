// The suspension test on the school's suspensions: an individual's own, his
// division's with hours, one switched off for an individual, and a regime's
// all-services suspension over midnight.
#include "access/custom_allow_acces.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/db/transaction.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

namespace {

// One question and its expected answer. The field nom also becomes the name of the test.
struct Cas {
  const char* nom;
  int individu;
  int service;
  DateTime moment;
  bool avecHeure;
  bool suspendu;
};

// GoogleTest calls this to show a parameter, so a failure prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

// The year is fixed at 2025: le(1, 22, 12, 0) is 22 January 2025 at noon.
DateTime le(int mois, int jour, int heure, int minute) { return DateTime::fromDateTime(2025, mois, jour, heure, minute); }

class SuspensionTest : public EcoleConnecteeTest, public ::testing::WithParamInterface<Cas> {};

// Puts the same question to the three forms of EstSuspendu, which bind their parameters separately
// and must agree. A change made to only one of them shows up here.
TEST_P(SuspensionTest, Answers) {
  const Cas& c = GetParam();
  TZylClientDataSet q;
  q.SetConnection(&sql);
  EXPECT_EQ(TCustomAllowAcces::EstSuspendu(c.individu, q, c.avecHeure, c.service, c.moment), c.suspendu);
  // Callers reuse the dataset for other queries, so it has to come back closed.
  EXPECT_FALSE(q.Active());
  // The engine's form, with the division and the regime it has loaded.
  const int division = scalar(QStringLiteral("select coalesce(max(DIVISION), 0) from INDIVIDU where ID = ?"),
                              {c.individu}).toInt();
  // max over no rows gives one null row, which coalesce turns into 0. The unknown individual 9999
  // thus gets regime 0, as in the form that looks it up itself.
  const int regime = scalar(QStringLiteral("select coalesce(max(REGIME), 0) from INDIVIDU where ID = ?"),
                            {c.individu}).toInt();
  EXPECT_EQ(TCustomAllowAcces::EstSuspendu(c.individu, division, regime, q, c.avecHeure, c.service, c.moment),
            c.suspendu);
  // The decision's form: a prepared statement in its transaction.
  Transaction tr(*db);
  EXPECT_EQ(TCustomAllowAcces::EstSuspendu(c.individu, division, regime, tr, c.avecHeure, c.service, c.moment),
            c.suspendu);
}

namespace Ind = Ecole::Individu;
// The three regime cases at 23:00 and 01:00 on the same date follow the wrap over midnight. At
// 23:00 the start has passed and the end lies before the start, so the suspension holds. At 01:00
// the start is still ahead, so it does not. With the hours left out, 01:00 is covered because only
// the day counts.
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
        Cas{"unknown_individual", 9999, 1, le(1, 22, 12, 0), true, false},
        // The works at the self (regime DEMI-PENSION 3J, 24-28 March): no service recorded is every service.
        Cas{"no_service_restaurant", Ecole::FinanceAcces::GrisMalo, 1, le(3, 25, 12, 0), true, true},
        Cas{"no_service_reservation", Ecole::FinanceAcces::GrisMalo, 4, le(3, 25, 12, 0), true, true},
        Cas{"no_service_common_room", Ecole::FinanceAcces::GrisMalo, 9, le(3, 28, 23, 59), true, true},
        Cas{"no_service_after_last_day", Ecole::FinanceAcces::GrisMalo, 1, le(3, 29, 12, 0), true, false}),
    [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

// Each owner's suspension against the first and last days, open or not, of
// a suspension of the cafeteria (service 5) on DUBOIS Gabriel (division 4,
// regime 3, himself), tested on 15 March 2025 at noon (his regime's
// night-time suspension of March does not cover noon).
struct DatesCas {
  std::string nom;
  // Owner kind as stored in REGROUPEMENT: 2 for the division, 3 for the regime, 5 for the
  // individual.
  int regroupement;
  // A null pointer here or in fin is inserted as an SQL null, which leaves that side of the period
  // open.
  const char* debut;
  const char* fin;
  bool suspendu;
};
void PrintTo(const DatesCas& c, std::ostream* os) { *os << c.nom; }

class SuspensionDatesTest : public EcoleConnecteeTest, public ::testing::WithParamInterface<DatesCas> {};

TEST_P(SuspensionDatesTest, FirstAndLastDaysIncluded) {
  const DatesCas& c = GetParam();
  // All three owners lead to the same pupil, so the expected answer depends on the dates alone and
  // not on the owner kind.
  const int valeur = c.regroupement == 2 ? Ecole::Division::SixiemeUn
                     : c.regroupement == 3 ? Ecole::Regime::Ticket
                                           : Ind::DuboisGabriel;
  exec(QStringLiteral("insert into SUSPENSION (ID, REGROUPEMENT, VALEUR, SERVICE, DEBUT, FIN) values (1061, ?, ?, 5, ?, ?)"),
       {c.regroupement, valeur, c.debut ? QVariant(QString::fromLatin1(c.debut)) : QVariant(),
        c.fin ? QVariant(QString::fromLatin1(c.fin)) : QVariant()});
  TZylClientDataSet q;
  q.SetConnection(&sql);
  // This day is also the last day of OpenStart and the first day of OpenEnd, so those cases prove
  // that both bounds are included.
  const DateTime moment = le(3, 15, 12, 0);
  EXPECT_EQ(TCustomAllowAcces::EstSuspendu(Ind::DuboisGabriel, q, true, 5, moment), c.suspendu);
  EXPECT_EQ(TCustomAllowAcces::EstSuspendu(Ind::DuboisGabriel, Ecole::Division::SixiemeUn, Ecole::Regime::Ticket, q,
                                           true, 5, moment),
            c.suspendu);
  // Neither his division, nor his regime, nor himself: another pupil is not concerned.
  EXPECT_FALSE(TCustomAllowAcces::EstSuspendu(Ind::MartinLea, q, true, 5, moment));
  // Where no suspension applied, the check below would pass without proving anything.
  if (!c.suspendu) return;
  // The suspension itself stays in place. The row switches it off for this pupil alone, even when
  // it was set on his division or regime.
  exec(QStringLiteral("insert into SUSPENSION_INACTIF (ID, INDIVIDU, SUSPENSION) values (1061, ?, 1061)"),
       {Ind::DuboisGabriel});
  EXPECT_FALSE(TCustomAllowAcces::EstSuspendu(Ind::DuboisGabriel, q, true, 5, moment)) << "lifted for him";
}

// Crosses the three owners with seven periods, which makes 21 cases with names such as
// DivisionOpenStart. OpenStartPast ends on 14 March, so its end fails the test against 15 March
// and no suspension is expected.
std::vector<DatesCas> datesCas() {
  const struct {
    const char* nom;
    const char* debut;
    const char* fin;
    bool suspendu;
  } dates[] = {{"NoDates", nullptr, nullptr, true},          {"OpenStart", nullptr, "2025-03-15", true},
               {"OpenStartPast", nullptr, "2025-03-14", false}, {"OpenEnd", "2025-03-15", nullptr, true},
               {"OpenEndFuture", "2025-03-16", nullptr, false}, {"Inside", "2025-03-01", "2025-03-31", true},
               {"Before", "2025-03-01", "2025-03-14", false}};
  std::vector<DatesCas> out;
  for (int owner : {2, 3, 5})
    for (const auto& d : dates)
      out.push_back({std::string(owner == 2 ? "Division" : owner == 3 ? "Regime" : "Individu") + d.nom, owner, d.debut,
                     d.fin, d.suspendu});
  return out;
}

// GoogleTest needs unique names made of letters, digits and underscores, which joining the owner
// and the period gives.
INSTANTIATE_TEST_SUITE_P(Owners, SuspensionDatesTest, ::testing::ValuesIn(datesCas()),
                         [](const auto& info) { return info.param.nom; });

}  // namespace
