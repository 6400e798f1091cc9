#pragma once
// The families of the letter merge tests (ids 780 000 to 780 999), added by
// a test to its copy of the school (fixtures/ecole_fusion.sql, copied into
// the build's testdata folder): the other tests count the school's
// individuals and guardians without them.
//
//   class MonTest : public EcoleConnecteeTest {
//     void SetUp() override { EcoleConnecteeTest::SetUp(); Ecole::Fusion::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Fusion {
constexpr int ResponsablePaul = 780000;   // "ALPHA Paul", NoPrintCourrier null, paul.alpha@example.fr
constexpr int ResponsableMarie = 780001;  // "ALPHA Marie", NoPrintCourrier 0, marie.alpha@example.fr
constexpr int ResponsableAnne = 780002;   // "BETA Anne", NoPrintCourrier 0
constexpr int ResponsableLuc = 780003;    // "GAMMA Luc", NoPrintCourrier 1
constexpr int ResponsableRose = 780004;   // "GAMMA Rose", NoPrintCourrier null
constexpr int Payeur = 780005;            // "PAYEUR Henri", the direct debit's payer
// ALPHA Jean: Paul and Marie, payer Henri, 2NDE A, forfait 4 days; wallets
// T1 2024 (closed: amount 150.00, remittance 10.00, scholarships 20.00,
// aids 7.00, before 5.00, balance -12.50), T2 (flat rate 100.00 paid by
// direct debit, before -12.50; tickets 20.00 paid, 8.40 eaten), T3 (50.00
// paid), products, cafeteria (20.00 paid, 8.00 eaten, before 2.00, balance
// 14.00); remittance orders of T2 (6.80 over 2 days on 10/01/2025,
// "Stage" 10.20 without date) and T1 (3.40); aids 12.50 in T2 2024 and 9.00
// in T2 2023.
constexpr int Jean = 780000;
constexpr int Tom = 780001;  // BETA Tom: only a second guardian (Anne)
constexpr int Eva = 780002;  // GAMMA Eva: Luc (refuses) then Rose (never asked): no letter
constexpr int Noe = 780003;  // GAMMA Noé: Rose (null) then Luc (refuses): Rose's letter only
constexpr int LettreSolde = 780000;  // "SOLDE DU TRIMESTRE": [RSP], [PNOM] [NOM], [SLD]

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_fusion.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_fusion.sql"));
}
}  // namespace Ecole::Fusion
