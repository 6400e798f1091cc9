#pragma once
// The balances reports' school (ids 515 000 to 515 999), added by a test to
// its copy of the school (fixtures/ecole_soldes.sql, copied into the
// build's testdata folder): an establishment of its own, so that the lines
// of these reports stay apart from the school's, which other tests count.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::BalancesEtats::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::BalancesEtats {
constexpr int Etablissement = 515000;  // "Lycée Soldes", code S
// All in 1ERE B; ticket regime but Eve (flat rate 4 days).
constexpr int Ana = 515001;   // ticket T2: previous +10, paid 20, eaten 5; movements after 01/02/2025 (and a line withdrawn)
constexpr int Ben = 515002;   // ticket T2 postpaid by its own setting (respect régime off): previous -10, overdraft 5; guardian SOLDE Paul (660000)
constexpr int Cleo = 515003;  // no wallet in T2; T1 closed at 7.50; closed ticket quarters of 2023 and 2022
constexpr int Dan = 515004;   // ticket T2 at 0, respect régime off; cafeteria 3 (paid 5, eaten 2), photocopier 2, common room 1, products 10
constexpr int Eve = 515005;   // flat rate T2 paid 100.00, direct debit
constexpr int TicketAna = 515001;
// The account position's establishment "Lycée Position" (code T).
constexpr int EtablissementPosition = 515001;
constexpr int Fanny = 515006;  // flat rate T2 paid 50; after 19/02/2025: payment 20, remittance order 6, aid 7 (and two lines withdrawn); T1 closed at 4.00

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_soldes.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_soldes.sql"));
}
}  // namespace Ecole::BalancesEtats
