#pragma once
// The pupils of the SIECLE import tests (ids 620 000 to 620 999, and 770 000
// to 770 999 for the guardians), added by
// those tests to their copy of the school (fixtures/ecole_siecle.sql, copied
// into the build's testdata folder): the other tests count the school's
// individuals and divisions without them.
//
//   class MonTest : public EcoleConnecteeTest {
//     void SetUp() override { EcoleConnecteeTest::SetUp(); Ecole::Siecle::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Siecle {
constexpr int Etablissement = 620000;   // "Collège Pasteur", code S, collège
constexpr int Division5e = 620000;      // "5EME 1", cycle 1
constexpr int Division4e = 620001;      // "4EME 2", filed with cycle 2
constexpr int Pasteur = 620000;         // PASTEUR Louis, INE 070123456AB, badge 620000, division 5EME 1, regime 1
constexpr int BoursePasteur = 620000;   // TAUX 3, PART 2, ECHELON 1, not repeating
constexpr int Leblanc = 620001;         // LEBLANC Jean-Pierre, no INE, born 10/04/2012
constexpr int Novak = 620002;           // NOVAK JEAN-PAUL, no INE, born 15/06/2011
constexpr int JumeauUn = 620003;        // JUMEAU Marie, no INE
constexpr int JumeauDeux = 620004;      // JUMEAU Marie, no INE
constexpr int Duval = 620005;           // DUVAL Paul, INE 070999999ZZ
constexpr int DAlmeida = 620006;        // D'ALMEIDA Rosa, no INE
constexpr int BadgePris1 = 620100;      // BADGE Premier's badge
constexpr int BadgePris2 = 620102;      // BADGE Second's badge
// The guardians' import (770 000 to 770 999):
constexpr int RespMoreau = 770000;      // "MOREAU Anne", holder herself, RIB 30004 00001 00012345678 30
constexpr int RespRoux = 770001;        // "ROUX Marc", holder himself, no bank links
constexpr int Moreau = 770000;          // MOREAU Lea, INE 070770000AA, guardian RespMoreau
constexpr int Roux = 770001;            // ROUX Tom, INE 070770001AA, guardian RespRoux, no scholarship guardian
constexpr int Petit = 770002;           // PETIT Luc, INE 070770002AA, guardian link 770999: no such row
// BOURSE_ECHELON 0 to 3; SCONET_FILE titles "NOM" (nom), "Prénom" (Prénom 1), "Classe" (Division).

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_siecle.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_siecle.sql"));
}
}  // namespace Ecole::Siecle
