#pragma once
// The receipts of the cheque remittance slip's tests (ids 720 000 to
// 720 999), added by a test to its copy of the school
// (fixtures/ecole_bordereau.sql, copied into the build's testdata folder):
// the other tests count the school's receipts without them.
//
//   void SetUp() override { EtatsTest::SetUp(); Ecole::Bordereau::Ajouter(*db); }
#include "platform/db/schema_runner.h"
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Bordereau {
inline const QDate Jour(2025, 6, 17);  // three cheques (one a refund), cash, card, two badge sales
inline const QDate Lendemain(2025, 6, 18);  // one cheque
constexpr int ChequeLea = 720000;      // 120,00, LA BANQUE POSTALE, PARIS, accounts 1 and 3
constexpr int ChequeHugo = 720001;     // 30,00, CREDIT AGRICOLE, LYON, account 2
constexpr int EspecesNathan = 720002;  // 45,50, account 2 (a line of account 3 taken off it)
constexpr int CarteCamille = 720003;   // 15,00, account 4
constexpr int Remboursement = 720004;  // refund by cheque, 10,00
constexpr int ChequeEmma = 720005;     // the next day, 60,00
constexpr int ChequeRetire = 720006;   // withdrawn (SUPPRESSION 1), 12,00
constexpr int BadgesCheque = 720000;   // 9200-9204, cheque, CREDIT AGRICOLE, LYON, account 4, 21,00
constexpr int BadgesEspeces = 720001;  // 9205-9214, cash, account 2, 42,00

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_bordereau.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_bordereau.sql"));
}
}  // namespace Ecole::Bordereau
