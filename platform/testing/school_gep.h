#pragma once
// The individuals of the GEP import tests (ids 820 000 to 820 999), added by
// those tests to their copy of the school (fixtures/ecole_gep.sql, copied
// into the build's testdata folder): the other tests count the school's
// individuals without them.
//
//   class MonTest : public EcoleConnecteeTest {
//     void SetUp() override { EcoleConnecteeTest::SetUp(); Ecole::Gep::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Gep {
constexpr int Etablissement = 820000;  // "Lycée Gepetto", code G
constexpr int Ancien = 820000;         // ANCIEN Nom, matricule 082000000AA, badge 820000, ITALIE, born 03/02/2009 in ROME
constexpr int Seul = 820001;           // SEUL Anne, matricule 082000001AA
constexpr int DeuxAvec = 820002;       // DEUX Marc, matricule 082000002AA
constexpr int DeuxSans = 820003;       // DEUX Marc, no matricule
constexpr int JumelUn = 820004;        // JUMEL Lea, no matricule
constexpr int JumelDeux = 820005;      // JUMEL Lea, no matricule
constexpr int Tiret = 820006;          // TIRET "MARIE CHRISTINE", no matricule
constexpr int BadgePris = 820100;      // the badge of BADGE Pris (820007)
constexpr int Absent = 820008;         // ABSENT Hors, matricule 082000008AA: in no file
constexpr int Nu = 820009;             // NU Sans, matricule 082000009AA: no regime, division, badge
// Ids 820 500 to 820 999 are left to the rows the tests add themselves.

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_gep.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_gep.sql"));
}
}  // namespace Ecole::Gep
