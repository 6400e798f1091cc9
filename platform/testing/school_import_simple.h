#pragma once
// The rows of the simple imports' tests (text file of individuals, YPareo;
// ids 830 000 to 830 999), added by those tests to their copy of the school
// (fixtures/ecole_import_simple.sql, copied into the build's testdata
// folder): the other tests count the school's individuals and divisions
// without them.
//
//   class MonTest : public EcoleConnecteeTest {
//     void SetUp() override { EcoleConnecteeTest::SetUp(); Ecole::ImportSimple::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::ImportSimple {
constexpr int EtabA = 830000;          // "Lycée Import A", code A
constexpr int EtabB = 830001;          // "Collège Import B", code B
constexpr int DivSecondeX = 830000;    // "2NDE X", A
constexpr int DivBtsB = 830001;        // "BTS B", B only
constexpr int DivCommuneA = 830002;    // "COMMUNE", A
constexpr int DivCommuneB = 830003;    // "COMMUNE", B
constexpr int RegimeDP = 830000;       // "DEMI-PENSION IMP"
constexpr int RegimeExterne = 830001;  // "EXTERNE IMP"
constexpr int RespDurand = 830000;     // "DURAND Marc", 1 rue Haute, LYON, IBAN FR76 3000 4000 0312 3456 7890 143
constexpr int Alice = 830000;          // NOMIMP Alice, A, badge 830500, 2NDE X, DEMI-PENSION IMP
constexpr int Bob = 830001;            // NOMIMP Bob, B, commensal (statut 2), EXTERNE IMP, no badge
constexpr int JeanB = 830002;          // HOMONYME Jean, B, badge 830501, BTS B, no regime
constexpr int JumeauM1 = 830003;       // JUMEAU Léo, A, matricule M1
constexpr int JumeauM2 = 830004;       // JUMEAU Léo, A, matricule M2
constexpr int Garde = 830005;          // GARDE Anna, A, EXTERNE IMP, no badge, guardian RespDurand
constexpr int SansResp = 830006;       // SANSRESP Paul, A, badge 830502, no guardian
constexpr int Titulaire = 830007;      // TITULAIRE Zoé, B, badge 830600
constexpr int BadgeAlice = 830500;
constexpr int BadgePris = 830600;

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_import_simple.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_import_simple.sql"));
}
}  // namespace Ecole::ImportSimple
