#pragma once
// The rows of the passage reports' tests (ids 510 000 to 510 999), added by
// a test to its copy of the school (fixtures/ecole_passages_etats.sql,
// copied into the build's testdata folder): the other tests count the
// school's individuals, divisions and passages without them.
//
//   void SetUp() override { SchoolDbTest::SetUp(); Ecole::PassagesEtats::Ajouter(*db); }
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::PassagesEtats {
constexpr int Division = 510000;        // "DIV PASSAGES", limit 0
constexpr int RegimeTicket = 510000;    // "TICKET LIMITE": ticket regime, limit 10
constexpr int RegimeForfait = 510001;   // "FORFAIT LIMITE": flat rate, limit 5
constexpr int Albert = 510000;          // PASSA Albert: had the badge 510000, now 510099
constexpr int Bruno = 510001;           // PASSB Bruno: holds the badge 510000
constexpr int Carla = 510002;           // limit 2 + 0 + 10, 12.00 consumed in 2024
constexpr int Denis = 510003;           // limit 2 + 0 + 10, 11.50 consumed
constexpr int Eve = 510004;             // flat-rate regime with a limit, 3.00 consumed
constexpr int LecteurEntree = 510000;   // "Test entrée", restaurant, entry
constexpr int LecteurSortie = 510001;   // "Test sortie", restaurant, exit
constexpr int LecteurPortail = 510002;  // "Test portail", access, entry
// Passages (ids 510000 to 510017, see the script): Albert's restaurant
// ones 510000, 510004 (manual), 510013 (exit), 510014 (April); Bruno's
// 510001, 510002 (refused), 510003 (forced); refusals of services 3, 4, 5
// and 7: 510006, 510007, 510008, 510009; disposable badges 510010 (reader),
// 510011 (manual); pass badge 510012; free meals 510015 (Carla, 12th),
// 510016 (Denis, 13th), 510017 (Carla, refused).

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_passages_etats.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_passages_etats.sql"));
}
}  // namespace Ecole::PassagesEtats
