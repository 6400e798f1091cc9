#pragma once
// The school's scholarship holders and aids (ids 23 000 to 23 999), added
// by the scholarship tests to their copy of the school
// (fixtures/ecole_bourses.sql, copied into the build's testdata folder):
// the other tests count the school's individuals, divisions, scholarship
// kinds and settings without them.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::Bourses::Ajouter(*db); }
//   };
//
// What the script sets: the bonuses' amounts and paid flags of
// PARAM_BOURSES (the boarding bonus left to the tests), the designations of
// the kinds 3 to 11 and of the reminder codes, the reductions "DEMI TARIF"
// (50 %) and "QUART TARIF" (25 %, paid), the exemptions (partial 20.00 and
// full), the echelon scale 0 to 3 with merit and boarding amounts, the
// division "2NDE PRO" (cycle 2, every bonus) and the holders below.
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Bourses {
constexpr int DivisionPro = 23000;      // "2NDE PRO": cycle 2, entry bonus 1, equipment and qualification bonuses
constexpr int ReductionDemi = 23000;    // BOURSES_DEF "DEMI TARIF", 50 %, deducted
constexpr int ReductionQuart = 23001;   // BOURSES_DEF "QUART TARIF", 25 %, paid
constexpr int ExonerationPartielle = 23002;  // other scholarship "EXONERATION PARTIELLE", 20.00
constexpr int ExonerationTotale = 23003;     // other scholarship "EXONERATION TOTALE", 0

namespace Boursier {
constexpr int Taux = 23000;          // 6EME 1 (cycle 1), rate 2
constexpr int Parts = 23001;         // 2NDE PRO (cycle 2, every bonus), boarder, 3 parts, merit, remise 30, reminders asked
constexpr int Echelon = 23002;       // 2NDE PRO, boarder, echelon 2, merit, 45 boarding days
constexpr int SansDivision = 23003;  // 2 parts
constexpr int SansCycle = 23004;     // TEMPO_2024 (cycle 0), 2 parts
constexpr int Traite = 23005;        // 1ERE B, 4 parts, merit; national line processed at 150.00
constexpr int Quotient = 23006;      // quotients 50 and 50
constexpr int Reduction = 23007;     // reduction DEMI TARIF (50 %)
constexpr int Exoneration = 23008;   // 1ERE B, 2 parts, merit; exemption lines 20.00 and 0
constexpr int Aides = 23009;         // AIDE Toutes: an aid of each kind in quarter 2 of 2024
}  // namespace Boursier

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_bourses.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_bourses.sql"));
}
}  // namespace Ecole::Bourses
