#pragma once
// The pupils, wallets and movements of the revenue-order and finance
// situation reports' tests (ids 516 000 to 516 999), added by a test to its
// copy of the school (fixtures/ecole_ordres_recettes.sql, copied into the
// build's testdata folder): the other tests count the school's individuals,
// regimes and passages without them.
//
//   void SetUp() override { SchoolDbTest::SetUp(); Ecole::OrdresRecettes::Ajouter(*db); }
#include "platform/db/schema_runner.h"
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::OrdresRecettes {
inline const QDate Debut(2025, 2, 1);
inline const QDate Fin(2025, 2, 28);
constexpr int RegimeTicketQF = 516000;  // "TICKET QF": tickets priced by the family quotient
constexpr int RegimeQuotient = 901;     // the school's "QUOTIENT" flat rate
constexpr int TrancheE = 516000;        // bracket "E", aid 3.10 against the collège base
constexpr int Anna = 516000;    // tickets at bracket A: receipts of types 1 (one a debit), 3, 4, 8, meals, reservations, cafeteria
constexpr int Basile = 516001;  // tickets, no bracket: a passage with regime and no bracket, a reservation under the ticket price
constexpr int Carla = 516002;   // QUOTIENT at bracket B: a remittance order of 5 days (regime stored), reconstated
constexpr int Denis = 516003;   // QUOTIENT at bracket E: a remittance order of 3 days without regime
constexpr int Emma = 516004;    // two photocopier counters, closed balance 1.00
constexpr int Felix = 516005;   // one photocopier counter, closed balance 0
constexpr int PorteMonnaieTicketsAnna = 516000;
constexpr int FraisVoyage = 516000;      // by 1ERE B and by Anna herself (75.00 real)
constexpr int FraisCotisation = 516001;  // by the regime TICKET QF, 12.50 real
constexpr int BadgesCompte1 = 516000;    // badges 100-109
constexpr int BadgesCompte2 = 516001;    // badges 300-309

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_ordres_recettes.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_ordres_recettes.sql"));
}
}  // namespace Ecole::OrdresRecettes
