#pragma once
// The receipts of the daily receipts sheet's tests (ids 504 000 to 504 999),
// added by a test to its copy of the school after the third establishment
// (fixtures/ecole_fqe.sql, copied into the build's testdata folder): the
// other tests count the school's receipts without them.
//
//   void SetUp() override { EtatsTest::SetUp(); Ecole::Tiers::Ajouter(*db); Ecole::FQE::Ajouter(*db); }
#include "platform/db/schema_runner.h"
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::FQE {
inline const QDate Jour1(2025, 5, 12);  // four receipts (Léa, Hugo, Camille, Jules), a refund, two badge sales
inline const QDate Jour2(2025, 5, 13);  // Léa's receipt, one badge sale on account 4
constexpr int PorteMonnaieArago = 504000;
constexpr int FinanceLea = 504000;      // cheque, 80,00 flat rate (compte 1) + 40,00 products (compte 3)
constexpr int FinanceHugo = 504001;     // cash, 30,00 tickets (compte 2)
constexpr int FinanceCamille = 504002;  // card, 15,00 cafeteria (compte 4)
constexpr int FinanceJules = 504003;    // cheque, 25,50 tickets (compte 2)
constexpr int Remboursement = 504004;   // refund, cash, 10,00
constexpr int FinanceLeaJour2 = 504005; // cash, 50,00 flat rate (compte 1)
constexpr int BadgesEspeces = 504000;   // 9100-9109, cash, compte 2, 42,00
constexpr int BadgesAide = 504001;      // 9110-9114, cheque, no account, 21,00 due, 16,00 received, aid 5,00
constexpr int BadgesJour2 = 504002;     // 9115-9116, cash, compte 4, 8,40

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_fqe.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_fqe.sql"));
}
}  // namespace Ecole::FQE
