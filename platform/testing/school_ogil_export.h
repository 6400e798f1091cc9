#pragma once
// The OGIL export's rows (ids 860 000 to 869 999), added by a test to its
// copy of the school (fixtures/ecole_ogil_export.sql, copied into the
// build's testdata folder): the other tests count the school's
// establishments, individuals and passages without them.
//
//   class MonTest : public EcoleConnecteeTest {
//     void SetUp() override { EcoleConnecteeTest::SetUp(); Ecole::OgilExport::Ajouter(*db); }
//   };
// Passages of 2 and 3 March 2026 (school year 2024 of the school).
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::OgilExport {
constexpr int EtablissementSansUai = 860000;
constexpr int RegimeForfait = 860000;   // "OGIL FORFAIT", 'DP5', flat-rate tariff priced by the family quotient
constexpr int RegimeTicket = 860001;    // "OGIL TICKET", 'DP4', ticket tariff
constexpr int RegimeInterne = 860002;   // "OGIL INTERNE HEBERGE", '8_INT_HEB' (other guests)
constexpr int RegimeSansCode = 860003;  // "OGIL SANS CODE", no OGIL code
constexpr int RegimeCommensal = 860004; // "OGIL COMMENSAL", 'COMMENSAL' (other guests)
constexpr int DivisionStatut = 860000;  // "OGIL SECONDE", 'SCOLAIRE'
constexpr int DivisionSansStatut = 860001;
constexpr int DivisionTempo = 860002;
constexpr int DivisionCollege = 860003; // establishment 2, 'SCOLAIRE'
constexpr int TrancheE = 860005;        // designation "E"
constexpr int TrancheK = 860006;        // "TRANCHE_K", outside A to J
constexpr int Anne = 860000;            // tranche A, CAF_ARS, QF 0; reserved and took her meal
constexpr int SansPrenom = 860001;      // OGILB: ticket regime, ATT_JUS 850.50 by AGENT Marie
constexpr int Claude = 860002;          // tranche E, no registration
constexpr int Dora = 860003;            // no tranche, no registration
constexpr int Eve = 860004;             // division without status
constexpr int Personnel = 860005;       // staff, no tranche
constexpr int Fanny = 860006;           // the collège, tranche C
constexpr int Gus = 860007;             // 8_INT_HEB
constexpr int Hugo = 860008;            // regime without OGIL code, TEMPO division
constexpr int Iris = 860009;            // COMMENSAL

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_ogil_export.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_ogil_export.sql"));
}
}  // namespace Ecole::OgilExport
