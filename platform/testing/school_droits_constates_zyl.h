#pragma once
// The receivables statement's school (ids 517 000 to 517 999), added by a
// test to its copy of the school (fixtures/ecole_droits_constates_zyl.sql,
// copied into the build's testdata folder): the other tests count the
// school's establishments, individuals and regimes without it.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::DroitsConstatesZyl::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::DroitsConstatesZyl {
constexpr int Etablissement = 517000;  // "Lycée Droits", code D
constexpr int RegimeVide = 517000;     // "FORFAIT VIDE": flat rate without tariff
// Quarter 2 of 2024.
constexpr int Ana = 517001;   // four days, no change: orders 2 days 5.68 (four days) and 3.00 (no regime); balance -12.50
constexpr int Ben = 517002;   // four days 20 days then five days 40 (current); orders 1 day 3.04 (four days) and 2.00
constexpr int Cleo = 517003;  // five days, no change, balance 3.00
constexpr int Dan = 517004;   // four days 10, five days 20, boarder 30 (current)
constexpr int Eve = 517005;   // ticket, no wallet: never computed
constexpr int Fred = 517006;  // "FORFAIT VIDE", no wallet: an all-zero row

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_droits_constates_zyl.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_droits_constates_zyl.sql"));
}
}  // namespace Ecole::DroitsConstatesZyl
