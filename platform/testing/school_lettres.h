#pragma once
// Letter models added by the letters tests to their copy of the school
// (ids 602 000 to 602 999, fixtures/ecole_lettres.sql, copied into the
// build's testdata folder); the school's own models are 700 and 701.
//
//   class MonTest : public EcoleConnecteeTest {
//     void SetUp() override { EcoleConnecteeTest::SetUp(); Ecole::Lettres::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Lettres {
constexpr int Avis = 602000;     // "AVIS AUX FAMILLES": RTF, a bold "[NOM]" and "[SLD]"
constexpr int Rappel = 602001;   // "RAPPEL DES FRAIS DU TRIM1": 25 characters, ISWORDFILE null
constexpr int Convocation = 602002;  // "CONVOCATION: 1/2": characters unfit for a file name

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_lettres.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_lettres.sql"));
}
}  // namespace Ecole::Lettres
