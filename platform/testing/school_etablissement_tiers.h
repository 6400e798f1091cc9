#pragma once
// The school's third numbered establishment (ids 501 000 to 501 999), added
// by a test to its copy of the school (fixtures/ecole_etablissement_tiers.sql,
// copied into the build's testdata folder): the other tests count the
// school's establishments, divisions and passages without it.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::Tiers::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Tiers {
constexpr int Etablissement = 501000;  // "Lycée professionnel Arago", code P, NUMERO 0750003C, IBAN, BIC TRPUFRP1
constexpr int Division = 501000;       // "CAP ARAGO"
constexpr int Individu = 501000;       // ARAGO Jules: no division, no regime
// Restaurant passages of 14/01/2025.
constexpr int PassageLecteur = 501000;      // MARTIN Léa at "Self entrée" 12:07, regime and meal set
constexpr int PassageRegularise = 501001;   // Jules, TYPE_PASSAGE 1, no reader, no regime, no meal
constexpr int PassageSecours = 501002;      // Jules, TYPE_PASSAGE 2
constexpr int PassageSansType = 501003;     // Jules, TYPE_PASSAGE null

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_etablissement_tiers.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_etablissement_tiers.sql"));
}
}  // namespace Ecole::Tiers
