#pragma once
// The fixed-record bank files' receipts and the guardians' bank details
// (ids 508 000 to 508 999), added by a test to its copy of the school
// (fixtures/ecole_disquette.sql, copied into the build's testdata folder).
// The lycée's account becomes a valid French IBAN and the settings carry
// the bank fields (client 7, branch 00412, issuer 123456).
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::Disquette::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Disquette {
namespace Individu {
constexpr int Arnaud = 508000;   // badge 12; scholarship guardian 508000 (RIB), guardian 508001 (IBAN)
constexpr int Barbier = 508001;  // badge 120; no scholarship guardian, guardian 508002 (no RIB)
constexpr int Caron = 508002;
constexpr int Durand = 508003;
}  // namespace Individu
namespace Responsable {
constexpr int ArnaudPaul = 508000;    // RIB 20041 00001 11122233344 43, no organisation
constexpr int ArnaudClaire = 508001;  // IBAN FR76 1820 6000 0144 4555 6667 706, organisation 1
constexpr int BarbierAnne = 508002;   // nothing
}  // namespace Responsable
// 12 May 2025: refunds 12.34 and 20.00 (+ 7.50 without organisation), a
// scholarship 120.55, debits 45.10, 30.00 and 12.35.
// 13 May 2025: refunds with an empty RIB, a wrong key, -5.00, and 3.00.
namespace Finance {
constexpr int Remboursement = 508000;
constexpr int RemboursementPointe = 508001;
constexpr int SansOrganisme = 508002;
constexpr int Bourse = 508003;
}  // namespace Finance

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_disquette.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_disquette.sql"));
}
}  // namespace Ecole::Disquette
