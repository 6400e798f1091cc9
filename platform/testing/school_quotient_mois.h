#pragma once
// The monthly family-quotient rows (ids 760 000 to 760 999) that the tests
// of the monthly procedure, the tranches form and the family-quotient
// reports add to their copy of the school (fixtures/ecole_quotient_mois.sql,
// copied into the build's testdata folder): the other tests count the
// school's regimes, individuals and wallets without them. Year 2024,
// quarter 2, current month 1, the monthly mode on.
//
//   void SetUp() override { SchoolDbTest::SetUp(); Ecole::QuotientMois::Ajouter(*db); }
//
// The regime "DP QF MOIS" prices its flat rate by the family quotient (20
// days of tranche 1 at 1.00: 20.00 due; tranche 2 at 1.80: 36.00); "DP
// FIXE MOIS" is a flat rate of 100.00 without quotient. TARIFBASE_COLLEGE93
// offers 3.00, 3.10 and 3.25.
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::QuotientMois {
constexpr int Division = 760000;        // "QF MOIS DIV"
constexpr int RegimeQF = 760001;        // "DP QF MOIS"
constexpr int RegimeSansQF = 760002;    // "DP FIXE MOIS"
constexpr int RegimeSansJour = 760003;  // "DP QF ZERO": family quotient, no day
constexpr int Responsable = 760001;     // drawer name of 39 characters
// Individuals; each has his flat-rate wallet of quarter 2 under the same id.
constexpr int Dette = 760001;    // 20.00 due, 7.50 paid: -12.50; guardian 760001; OGIL CAF_QF tranche 2
constexpr int Credit = 760002;   // 20.00 due, 23.00 paid: 3.00; no OGIL record
constexpr int Aides = 760003;    // tranche 2, 36.00 due, -50.00 before, aid 760001 of 5.00; OGIL IMPOT
constexpr int SansDu = 760004;   // regime without day: 0 due
constexpr int SansQF = 760005;   // regime without family-quotient tariff
constexpr int Parti = 760006;    // statut 0
constexpr int AideIndiv = 760001;

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_quotient_mois.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_quotient_mois.sql"));
}
}  // namespace Ecole::QuotientMois
