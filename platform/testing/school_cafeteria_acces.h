#pragma once
// The rows of the cafeteria, common-room and access reports' tests (ids
// 513 000 to 513 999), added by a test to its copy of the school
// (fixtures/ecole_cafeteria_acces.sql, copied into the build's testdata
// folder): the other tests count the school's divisions, individuals and
// passages without them.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::CafeteriaAcces::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::CafeteriaAcces {
constexpr int Zoe = 513000;     // CAFE Zoé, division "CAF A", cafeteria wallet 513000 (closed balance 30.00; a receipt line withdrawn)
constexpr int Yves = 513001;    // FOYER Yves, "CAF B", common-room wallet 513001, restaurant meals of 14/05/2025
constexpr int Xavier = 513002;  // ABSENT Xavier, "CAF C", never present
constexpr int Gouter = 513000;  // service 1 prestation of meal 3, window 15:45-17:00
constexpr int Presence = 513001;  // "<PRESENCE>" (service 3)
constexpr int Portail = 12550;    // the school's gate (service 3)
// Cafeteria passages.
constexpr int Vente55 = 513000;     // 12/05 10.00 at 5.5 %: 2 x Sandwich 3.50, 1 x Jus 3.00
constexpr int Vente20 = 513001;     // 12/05 6.00 at 20 %: 2 x Soda 3.00
constexpr int Manuel = 513002;      // 13/05 manual 3.00 without articles
constexpr int Admission = 513003;   // 13/05 admission fee 5.00 (family 99)
constexpr int Apres = 513004;       // 21/05 4.00 (after the period)
constexpr int Refusee = 513005;     // 14/05 7.00 refused, not forced

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_cafeteria_acces.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_cafeteria_acces.sql"));
}
}  // namespace Ecole::CafeteriaAcces
