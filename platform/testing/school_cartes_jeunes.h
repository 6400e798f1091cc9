#pragma once
// The pupils the youth-card tests match (ids 810 000 to 810 999), added by
// those tests to their copy of the school (fixtures/ecole_cartes_jeunes.sql,
// copied into the build's testdata folder): the other tests count the
// school's individuals without them.
//
//   class MonTest : public EcoleConnecteeTest {
//     void SetUp() override { EcoleConnecteeTest::SetUp(); Ecole::CartesJeunes::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::CartesJeunes {
constexpr int MartinLea = 810000;         // MARTIN Léa, born 20/05/2010, DOSSIER 81000 (the school's MARTIN Léa is 1)
constexpr int DupontJean = 810001;        // DUPONT Jean
constexpr int DupontJeanMarc = 810002;    // DUPONT Jean-Marc
constexpr int DelRey = 810003;            // DEL-REY Élodie
constexpr int Bernardin = 810004;         // BERNARDIN Marie-Claire, alone of her name
constexpr int PetitjeanUn = 810005;       // PETITJEAN Paul, born 01/01/2011
constexpr int PetitjeanDeux = 810006;     // PETITJEAN Paul, born 02/02/2012

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_cartes_jeunes.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_cartes_jeunes.sql"));
}
}  // namespace Ecole::CartesJeunes
