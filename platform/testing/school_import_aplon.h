#pragma once
// The rows of the Aplon import's tests (ids 630 000 to 630 999), added by
// those tests to their copy of the school (fixtures/ecole_import_aplon.sql,
// copied into the build's testdata folder): the other tests count the
// school's individuals and divisions without them.
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::ImportAplon {
constexpr int Etab = 630000;          // "Lycée Aplon", code P, lycée
constexpr int DivTapl = 630000;       // "TAPL", cycle 1 (a collège's)
constexpr int Div1apl = 630001;       // "1APL", cycle 2
constexpr int DemiExterne = 630000;   // REGIME "DEMI-EXTERNE"; the school's EXTERNE is 6
constexpr int Cic = 630000;           // ORGANISME_BANCAIRE "CIC"
constexpr int Villeurbanne = 630000;  // VILLE "VILLEURBANNE"
constexpr int RespLegrand = 630000;   // "LEGRAND Marc", RIB FR7630004000031234567890143 stored compact
constexpr int JeanPierre = 630000;    // LEGRAND JEAN-PIERRE, badge 630500, TAPL, DEMI-EXTERNE, RespLegrand
constexpr int JeanPaul = 630001;      // LEGRAND JEAN-PAUL, badge 630501, TAPL, DEMI-EXTERNE, RespLegrand
constexpr int Emma1 = 630002;         // ROUX Emma
constexpr int Emma2 = 630003;         // ROUX Emma
constexpr int Louis = 630004;         // BLANC Louis, badge 630502, 1APL, DEMI-EXTERNE, no guardian

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_import_aplon.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_import_aplon.sql"));
}
}  // namespace Ecole::ImportAplon
