#pragma once
// The claims file's school (ids 509 000 to 509 999), added by a test to its
// copy of the school (fixtures/ecole_creances.sql, copied into the build's
// testdata folder): the other tests count the school's individuals without
// it.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::Creances::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Creances {
constexpr int Etablissement = 509000;  // "Lycée Créances", code K, NUMERO 0123456
constexpr int Annexe = 509001;         // "Annexe Créances", code X, no NUMERO
constexpr int Division = 509000;       // "TERMINALE CRÉANCES"
constexpr int Responsable = 509000;    // CRÉANCE Hélène, 4 place du Trésor, Escalier C, 69002 LYON
constexpr int SansAdresse = 509001;    // SANSADRESSE Paul, name only
// Ticket wallets of 2024 T2 (the current quarter).
constexpr int Alice = 509001;  // NUM_INTERNE 77, badge 9001: -1234.50; 2023 T3 closed at -8.00
constexpr int Bruno = 509002;  // badge 9002, no NUM_INTERNE: -12.30; guardian without address
constexpr int Chloe = 509003;  // NUM_INTERNE 0, no badge: -5.00
constexpr int Denis = 509004;  // badge 0, of the annex: -1.00
constexpr int Emma = 509005;   // badge 9005: +20.00
constexpr int Felix = 509006;  // badge 9006: 0
// Badges 2 and 3, annex pupils without wallets.
constexpr int Deux = 509010;
constexpr int Trois = 509011;

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_creances.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_creances.sql"));
}
}  // namespace Ecole::Creances
