#pragma once
// The family-quotient rows (ids 21 000 to 21 999) that the tests of the
// family-quotient computation and its windows add to their copy of the
// school (fixtures/ecole_quotient_aide.sql, copied into the build's testdata
// folder): the other tests count the school's regimes, individuals and
// passages without them. Year 2024, quarter 2.
//
//   void SetUp() override { SchoolDbTest::SetUp(); Ecole::QuotientAide::Ajouter(*db); }
//
// Tranches of 2024: base 0 at 3.50 a day and 3.00 a meal, 2 at 2.00 and
// 1.60, 4 at 3.40 and 4.20, 10 (the last ordinary one) at 3.40 and 4.20,
// collège 100 at 3.10 and 3.90 and 102 at 2.20 and 2.00; quotient bounds
// 500, 800, 1200 for 1 to 3. USE_QUOTIENT_FAMILIAL on, aid designation
// "Aide QF", boarders' cap of the last tranche 2.80. Justification types
// CAF_QF, MSA_QF, IMPOT, SAN_JUS, DEROG, ATT_JUS, AUTRE in that order.
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::QuotientAide {
// Regimes (tariffs of the same id on the lunch unless said).
constexpr int RegimeDP = 21001;          // flat rate, 40 days, quotient
constexpr int RegimeTicket = 21003;      // ticket, quotient, no DEBIT_RESA
constexpr int RegimeDP4 = 21004;         // flat rate, 56 days, quotient
constexpr int RegimeTicketResa = 21005;  // ticket, quotient, DEBIT_RESA, TARIF2 1
constexpr int RegimeDeuxLignes = 21006;  // ticket 5.10 without quotient (21006), then with (21016)
constexpr int RegimeDP5 = 21007;         // flat rate, 70 days, quotient
constexpr int RegimeSansTarif = 21008;   // no REGIME_OGIL, no tariff
constexpr int RegimeInterne = 21010;     // INTERNE, flat rate, 40 days, quotient
constexpr int RegimeInterneTicket = 21012;  // INT-EXTERN, ticket, quotient
constexpr int RegimeDPTicket = 21013;    // flat lunch 40 days (21013) and ticket dinner (21023), quotient
constexpr int RegimeDPSansQF = 21014;    // flat rate 213.00 for 70 days, no quotient
// Individuals.
constexpr int Aide = 21001;            // DP, tranche 2, flat wallet 21001, remittance order of 5 days
constexpr int Changement = 21002;      // regime 21007, tranche 2; 20 days of 21004 then 30 of 21007
constexpr int TicketHaut = 21003;      // ticket, tranche 4; wallet 21003: 10 meals, 42.00
constexpr int TicketTranche = 21004;   // ticket, tranche 2; wallet 21004: 10 meals, 30.00
constexpr int Resa = 21005;            // ticket resa, tranche 2; 3 paid passages, 1 refused, 1 free
constexpr int DeuxLignes = 21006;      // two ticket rows, tranche 2; 2 paid passages
constexpr int Passages = 21007;        // ticket, tranche 2, OGIL registration dated 10/01/2025;
                                       // 3 paid passages with aid 1.40 (15/01, 05/02, 10/03)
constexpr int Interne = 21008;         // INTERNE, tranche 10
constexpr int InterneTicket = 21009;   // INT-EXTERN ticket, tranche 4; wallet: 5 meals, 15.00
constexpr int AnneeSuivante = 21010;   // DP, tranche 2, OGIL_ANNEE 2025
constexpr int Collegien = 21011;       // the collège, DP and ticket, tranche 102, registration
                                       // dated 10/01 with tranche 2; 2 dinners at 3.00; aid row 21001
constexpr int TrancheAbsente = 21012;  // DP, tranche 7 (none in 2024)
constexpr int SansTarif = 21013;       // regime without tariff
constexpr int SansDivision = 21014;    // no division, no regime
constexpr int SansType = 21015;        // division without OGIL status, regime without OGIL type
constexpr int AideCollegien = 21001;   // AIDE_INDIV of the collège pupil (12.00, lunch flat rate)

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_quotient_aide.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_quotient_aide.sql"));
}
}  // namespace Ecole::QuotientAide
