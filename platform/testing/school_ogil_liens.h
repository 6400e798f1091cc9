#pragma once
// The OGIL maps' rows (ids 850 000 to 859 999), added by a test to its copy
// of the school (fixtures/ecole_ogil_liens.sql, copied into the build's
// testdata folder): the other tests count the school's regimes and
// divisions without them.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::OgilLiens::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::OgilLiens {
// OGIL_REGIME_ELEVE codes "DP4", "DP5", "INT"; OGIL_STATUT "APPR", "SCOL".
constexpr int RegimeAvecCode = 850000;     // "OGIL DEMI-PENSION", REGIME_OGIL 'DP4'
constexpr int RegimeSansCode = 850001;     // "OGIL SANS CODE", REGIME_OGIL null
constexpr int RegimeCodeInconnu = 850002;  // "OGIL CODE ABANDONNE", REGIME_OGIL 'ANCIEN' (not a code)
constexpr int DivisionScol = 850000;       // "OGIL BTS 1", status 'SCOL'
constexpr int DivisionSansStatut = 850001; // "OGIL BTS 2", status null
constexpr int DivisionAppr = 850002;       // "OGIL CAP", status 'APPR'
constexpr int DivisionTempo = 850003;      // "TEMPO_OGIL", status 'SCOL': never listed nor changed

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_ogil_liens.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_ogil_liens.sql"));
}
}  // namespace Ecole::OgilLiens
