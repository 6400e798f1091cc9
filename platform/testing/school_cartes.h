#pragma once
// Cards of the card registration's tests, added by a test to its copy of
// the school (fixtures/ecole_cartes.sql, copied into the build's testdata
// folder): the other tests count the school's cards without them.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::Cartes::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Cartes {
// BADGE rows: barcode cards of badges 2005 and 2006, a proximity card of
// 83101, and the school card "43981" of DUPONT Nathan (individual 4, badge
// 1004). BADGE2 rows: MARTIN Léa's badge 1001 with '0A00B2001001', DURAND
// Manon's 1009 without a card, badge 83102 without an individual.
constexpr int Badge2005 = 2005;
constexpr int Badge2006 = 2006;
constexpr int Badge83101 = 83101;
constexpr int Badge83102 = 83102;
constexpr const char* Carte83101 = "0A00831019";
constexpr int IndividuCarteLycee = 4;
constexpr int BadgeCarteLycee = 1004;
constexpr const char* CarteLycee = "43981";

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_cartes.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_cartes.sql"));
}
}  // namespace Ecole::Cartes
