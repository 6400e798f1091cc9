#pragma once
// The family of the Word letter tests (ids 604 000 to 604 999), added by a
// test to its copy of the school (fixtures/ecole_word.sql, copied into the
// build's testdata folder): the other tests count the school's individuals
// and letter models without it.
//
//   class MonTest : public CdmTest {
//     void SetUp() override { CdmTest::SetUp(); Ecole::Word::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Word {
constexpr int Responsable = 604000;  // "DUPONT Marc", NoPrintCourrier null, marc.dupont@example.fr
constexpr int Lea = 604000;          // DUPONT Léa, guardian Marc
constexpr int Paul = 604001;         // DUPONT Paul, guardian Marc
constexpr int Lettre = 604000;       // "Lettre Word DUPONT", ISWORDFILE 1, no template yet

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_word.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_word.sql"));
}
}  // namespace Ecole::Word
