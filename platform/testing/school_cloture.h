#pragma once
// The closings' individuals, wallets, aids and scholarship lines (ids
// 17 000 to 17 999), added by the closing tests to their copy of the school
// (fixtures/ecole_cloture.sql, copied into the build's testdata folder).
//
//   class MonTest : public CdmTest {
//     void SetUp() override { CdmTest::SetUp(); Ecole::Cloture::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Cloture {
constexpr int RegimeDcNul = 17000;  // "FORFAIT SANS DC", flat rate, DROITCONSTATE null

namespace Individu {
constexpr int SansRegime = 17001;   // student, no regime: flat 50 paid, ticket 20 paid 5 eaten
constexpr int NonConstate = 17002;  // commensal, COMMENSAL (DROITCONSTATE 0): flat 40, ticket 30 paid 10 eaten
constexpr int Constate = 17003;     // student, FORFAIT 4 JOURS (1), next quarter FORFAIT 5 JOURS: flat 100; carried aids
constexpr int DcNul = 17004;        // student, FORFAIT SANS DC: flat 25
constexpr int Vide = 17005;         // student of the collège, no wallet
constexpr int Tempo = 17006;        // student in "TEMPO_2023" (collège), no wallet
constexpr int CommensalVide = 17007;  // commensal, no wallet
constexpr int Boursier = 17008;     // student, scholarship holder (3 parts), no wallet
}  // namespace Individu

// Quarter 2 of 2024 wallets.
namespace PorteMonnaie {
constexpr int ForfaitSansRegime = 17101;  // DECOUVERT 10, RESPECT_REGIME 0, PREPAIEMENT 0, PRELEVEMENT 1, PRELEV_MT_FIXE 1
constexpr int TicketSansRegime = 17102;   // DECOUVERT 3.50, PRELEV_MT_FIXE 2
constexpr int ForfaitNonConstate = 17103;
constexpr int TicketNonConstate = 17104;
constexpr int ForfaitConstate = 17105;
constexpr int ForfaitDcNul = 17107;

constexpr int ProduitsSansRegime = 17110;  // products of SansRegime: 40 paid, two settled products
}  // namespace PorteMonnaie

namespace Aide {
constexpr int Reportee = 17000;       // REPORTAUTOMATIQUE 1: 15.00 to Constate in quarter 2
constexpr int RepasReportee = 17001;  // REPORTAUTOMATIQUE 1, TICKET_REPAS 1: 8.00 to Constate
}  // namespace Aide

// SansRegime's products: settled, assigned on 5 September and 1 October 2024.
constexpr int ProduitSeptembre = 17000;
constexpr int ProduitOctobre = 17001;
constexpr int DivisionTempo2023 = 17000;  // "TEMPO_2023", collège

namespace Bourse {
constexpr int NonTraitee = 17000;  // NonConstate: "AIDE REGIONALE CLOTURE" 12.00, active, unprocessed, not kept
constexpr int Gardee = 17001;      // NonConstate: "AIDE DEPARTEMENT CLOTURE" 7.00, processed, REAFFECT_AUTO 1
constexpr int Rappel = 17002;      // Constate: reminder line 1101, inactive
}  // namespace Bourse

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_cloture.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_cloture.sql"));
}
}  // namespace Ecole::Cloture
