#pragma once
// The rows of the records window's tests (record and SIECLE exports, the
// records, logins, mails, registrations and aids imports, the portal
// accounts; ids 632 000 to 632 999), added by those tests to their copy of
// the school (fixtures/ecole_fiches.sql, copied into the build's testdata
// folder): the other tests count the school's individuals without them.
//
//   class MonTest : public EcoleConnecteeTest {
//     void SetUp() override { EcoleConnecteeTest::SetUp(); Ecole::Fiches::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Fiches {
constexpr int Lycee = 632000;          // "Lycée Fiches", code F
constexpr int College = 632001;        // "Collège Fiches", code G
constexpr int Div1Fich = 632000;       // "1FICH", Lycée
constexpr int Div1FichCollege = 632001;  // "1FICH", Collège
constexpr int RegimeDP = 632000;       // "DP FICHES"
constexpr int Chorale = 632000;        // GROUPE "CHORALE FICHES"
constexpr int Aide = 632000;           // AIDES "Aide fiches"
constexpr int RespPaul = 632000;       // "FICHEUR Paul", paul@fiches.example, full address
constexpr int RespAnne = 632001;       // "FICHEUR Anne", "anne@fiches" (no dot)
constexpr int RespMarc = 632002;       // "DOUBLON Marc", no mail
constexpr int RespMarc2 = 632003;      // "DOUBLON Marc", marc2@fiches.example
constexpr int JeanPierre = 632000;     // FICHEUR "Jean Pierre", badge 632500, 1FICH, DP, CHORALE, 2 scholarships
constexpr int Lea1 = 632001;           // LEGRAND Léa, Lycée
constexpr int Lea2 = 632002;           // LEGRAND "Léa Marie", Lycée
constexpr int Lea3 = 632003;           // LEGRAND Léa, Collège
constexpr int Zoe = 632004;            // PORTAIL Zoé, commensal, badge 632501, login zportail / abc123
constexpr int Hugo = 632005;           // DOUBLON Hugo, guardian Marc (no mail)
constexpr int Emma = 632006;           // DOUBLON Emma, guardian Marc 2
constexpr int Tom = 632007;            // SEUL Tom, nothing
constexpr int BadgeJeanPierre = 632500;
constexpr int BadgeZoe = 632501;
constexpr int IdWeb = 6320;            // VRKWEB.IDWEB; MAIL_CONTACT intendance@fiches.example

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_fiches.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_fiches.sql"));
}
}  // namespace Ecole::Fiches
