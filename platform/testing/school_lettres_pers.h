#pragma once
// Letter models added by the personalised letters editor's tests to their
// copy of the school (ids 606 000 to 606 999, fixtures/ecole_lettres_pers.sql,
// copied into the build's testdata folder).
//
//   class MonTest : public EcoleConnecteeTest {
//     void SetUp() override { EcoleConnecteeTest::SetUp(); Ecole::LettresPers::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::LettresPers {
// "RELANCE CANTINE": RTF, a bold "[RSP]", "[PNOM] [NOM]", a formula and a
// quarter token; criteria "[SLD] < 0".
constexpr int Relance = 606000;
// "ZZ INVITATION WORD": ISWORDFILE 1, no Word document yet (the tests write one).
constexpr int Invitation = 606001;

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_lettres_pers.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_lettres_pers.sql"));
}
}  // namespace Ecole::LettresPers
