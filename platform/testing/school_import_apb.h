#pragma once
// The rows of the APB, Libellule and Faste imports' tests (ids 629 000 to
// 629 999), added by those tests to their copy of the school
// (fixtures/ecole_import_apb.sql, copied into the build's testdata folder):
// the other tests count the school's individuals and divisions without them.
// The school's regime COMMENSAL loses its GEP code 'E' in that copy.
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::ImportAPB {
constexpr int EtabL = 629000;          // "Lycée APB", code L
constexpr int EtabK = 629001;          // "Collège APB", code K
constexpr int TstiL = 629000;          // "TSTI", L
constexpr int TstiK = 629001;          // "TSTI", K
constexpr int RegimeInterne = 629000;  // "INTERNE APB", GEP P
constexpr int RegimeDp = 629001;       // "DEMI-PENSION LIB", GEP 03
constexpr int RespBoyer = 629000;     // "BOYER Jean", RIB 30004 00031 00012345678 65
constexpr int DupontMatricule = 629000;  // DUPONT Marie, L, APB00001, badge 629500, TSTI, INTERNE APB
constexpr int DupontSans = 629001;       // DUPONT Marie Claire, L, no matricule nor badge
constexpr int DurandF1 = 629002;         // DURAND Paul, L, F0001, INTERNE APB
constexpr int DurandF2 = 629003;         // DURAND Paul, L, F0002
constexpr int Lea = 629004;              // BOYER Léa, L, badge 629501, TSTI, INTERNE APB, RespBoyer, photo
constexpr int Titulaire = 629005;        // TITULAIRE Badge, K, badge 629502
constexpr int BadgeDupont = 629500;
constexpr int BadgePris = 629502;

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_import_apb.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_import_apb.sql"));
}
}  // namespace Ecole::ImportAPB
