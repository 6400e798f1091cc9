#pragma once
// The receivables runs' pupils (ids 507 000 to 507 999), all in the division
// "DC TEST", added by a test to its copy of the school
// (fixtures/ecole_droits_constates.sql, copied into the build's testdata
// folder): the other tests count the school's individuals without them.
//
//   void SetUp() override { SchoolDbTest::SetUp(); Ecole::DroitsConstates::Ajouter(*db); }
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::DroitsConstates {
constexpr int Division = 507000;  // "DC TEST"
constexpr int Alice = 507000;     // regime 1 (170.40, 56 days), 50.00 paid
constexpr int Bruno = 507001;     // regime 1, remittance order "GREVE" 2 days 6.09
constexpr int Carla = 507002;     // regime 4: 240.00 / 70 days and 190.00 / 56 days
constexpr int Denis = 507003;     // tickets, an other scholarship, payee by money order (TYPE_REGT 2)
constexpr int Eva = 507004;       // regimes 1, 2, 4 this quarter, three orders in each: twelve entries
constexpr int Fanny = 507005;     // "EXTERNE", no scholarship: in no run
constexpr int ModeMandat = 507000;

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_droits_constates.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_droits_constates.sql"));
}
}  // namespace Ecole::DroitsConstates
