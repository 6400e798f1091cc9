#pragma once
// Remittance orders, their family-quotient re-pricing and the regime changes
// inside a quarter (ids 750 000 to 750 999), added by a test to its copy of
// the school (fixtures/ecole_remises_ordre.sql, copied into the build's
// testdata folder). The school is in 2024, quarter 2.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::RemisesOrdre::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::RemisesOrdre {
constexpr int TrancheRO = 750000;        // "TRANCHE_RO", 3.10 a day in 2024
constexpr int RegimeMercredi = 750000;   // "FORFAIT MERCREDI": 90.00 / 30 days in T2, Wednesdays only
// Pupils, all in 1ERE B (no division access rule).
constexpr int Anne = 750001;   // regime 1 (no Wednesday), REGIME_NEXT_TRIMESTRE 2, no tranche
constexpr int Bruno = 750002;  // regime 2 (Wednesday too); RECONSTATATION of T1: 2 for 30 days, 1 for 20
constexpr int Carla = 750003;  // regime 3, tickets
constexpr int Denis = 750004;  // regime 4 (two flat rates, 70 and 56 days in T2); T2: 1 for 20 days, 4 for 50
constexpr int Eva = 750005;    // regime 1, tranche TRANCHE_RO
constexpr int Fanny = 750006;  // FORFAIT MERCREDI
// Wallets (service 1, sub-service 1).
constexpr int PMEvaT2 = 750001, PMEvaT3 = 750002, PMAnneT2 = 750003, PMAnne2023 = 750004;
// Orders (FINANCES = their first VENTILATION line's id).
constexpr int ROEvaJuste = 750001;      // 3 days, 9.30
constexpr int ROEvaFausse = 750002;     // 3 days, 9.00
constexpr int ROEvaMontant = 750003;    // 0 days, 5.00
constexpr int ROEvaBloquee = 750004;    // 2 days, 4.00, NON_MODIFIABLE
constexpr int ROEvaPartagee = 750005;   // 4 days, 10.00 = 6.00 (line 750005, T2) + 4.00 (line 750006, T3)
constexpr int ROAnne = 750006;          // 2 days, 6.09
constexpr int ROAnne2023 = 750007;      // 3 days, 8.00, year 2023 (line 750008)
constexpr int ReconstatationBrunoT1 = 750001;
constexpr int ReconstatationDenisT2 = 750002;

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_remises_ordre.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_remises_ordre.sql"));
}
}  // namespace Ecole::RemisesOrdre
