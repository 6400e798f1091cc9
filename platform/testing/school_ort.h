#pragma once
// The pupils, ticket wallets and movements of the validated revenue orders'
// tests (ids 506 000 to 506 999), added by a test to its copy of the school
// (fixtures/ecole_ort.sql, copied into the build's testdata folder): the
// other tests count the school's individuals and passages without them.
//
//   void SetUp() override { SchoolDbTest::SetUp(); Ecole::ORT::Ajouter(*db); }
#include "platform/db/schema_runner.h"
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::ORT {
inline const QDate Debut(2025, 2, 1);
inline const QDate Fin(2025, 2, 28);
constexpr int Alice = 506000;  // receipts, debits, a transfer of type 8, meals, reservations, a cafeteria meal
constexpr int Bruno = 506001;  // scholarships 40.00, paid excess; 12.00 and 3.00 in the first quarter
constexpr int Chloe = 506002;  // scholarships 30.00, no paid excess
constexpr int David = 506003;  // no wallet
constexpr int PorteMonnaieAlice = 506000;

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_ort.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_ort.sql"));
}
}  // namespace Ecole::ORT
