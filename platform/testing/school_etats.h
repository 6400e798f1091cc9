#pragma once
// The rows of the report forms' tests (ids 502 000 to 502 999), added by a
// test to its copy of the school (fixtures/ecole_etats.sql, copied into the
// build's testdata folder): the other tests count the school's individuals
// without them.
//
//   void SetUp() override { EtatsTest::SetUp(); Ecole::Tiers::Ajouter(*db); Ecole::Etats::Ajouter(*db); }
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Etats {
constexpr int SansDivision = 502000;  // LEBRUN Noé: lycée, no division, no regime
constexpr int DivisionArago1 = 502001;  // "BTS ARAGO 1", of the third establishment (Ecole::Tiers)
constexpr int DivisionArago2 = 502002;  // "BTS ARAGO 2"

// After Ecole::Tiers::Ajouter: the divisions belong to its establishment.
inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_etats.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_etats.sql"));
}
}  // namespace Ecole::Etats
