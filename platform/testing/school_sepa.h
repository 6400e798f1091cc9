#pragma once
// The SEPA payment files' pupils and receipts (ids 740 000 to 740 999, and
// 680 000 to 680 099 for the two payers' mandates),
// added by a test to its copy of the school (fixtures/ecole_sepa.sql,
// copied into the build's testdata folder). The lycée gets the postal code
// 13090 and a partner identifier of 6 characters.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::Sepa::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Sepa {
namespace Individu {
constexpr int Dupont = 740000;   // first debit 45.10 (payer DUPONT Marie)
constexpr int Martin = 740001;   // first debit 30.00, payer "L'HÔPITAL & <Fils>", IBAN typed grouped in lower case
constexpr int Bernard = 740002;  // recurrent debit 12.35
constexpr int Petit = 740003;    // recurrent debit 20.00
constexpr int Roux = 740004;     // refund 25.00 over the restaurant (20.00) and the photocopier (5.00)
constexpr int Faure = 740005;    // refund 15.50 over the restaurant
constexpr int Girard = 740006;   // scholarship payment 120.55
constexpr int SansBic = 740010;      // 15 January: first debit without BIC
constexpr int MauvaisIban = 740011;  // 15 January: IBAN with wrong check digits
constexpr int Negatif = 740012;      // 15 January: -5.00
constexpr int SansRum = 740013;      // 15 January: no mandate reference on the receipt
constexpr int SansDate = 740014;     // 15 January: no mandate signature date
// 8 January: first debits of two payers, each with the mandate of his own.
constexpr int DeuxPayeurs = 680000;      // 60.00 on RUM-680000-A (5 September 2024), 40.00 on -B (1 October)
constexpr int SecondMandatSeul = 680001; // 25.00 on RUM-680001-B (2 October); the first mandate not signed
}  // namespace Individu

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_sepa.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_sepa.sql"));
}
}  // namespace Ecole::Sepa
