#pragma once
// The rows of the absence reports' tests (ids 840 000 to 840 999), added by a
// test to its copy of the school (fixtures/ecole_absences.sql, copied into
// the build's testdata folder): the other tests count the school's
// individuals and passages without them.
//
//   void SetUp() override { SchoolDbTest::SetUp(); Ecole::Absences::Ajouter(*db); }
#include "platform/db/schema_runner.h"
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Absences {
constexpr int Etablissement = 840000;  // "Lycée Absences", code A
constexpr int Division = 840000;       // "ABS 1"
constexpr int Regime = 840000;         // "ABS QUATRE JOURS": Monday, Tuesday, Thursday, Friday
constexpr int Prestation = 840000;     // "Déjeuner absences", service 1, two slots within "Midi"
constexpr int Alice = 840000;    // never comes; her absence of 3 March is cached and sent to Pronote
constexpr int Bruno = 840001;    // comes every day
constexpr int Chloe = 840002;    // refused (not forced) on Thursday 6 March
constexpr int David = 840003;    // refused and forced on Thursday 6 March
constexpr int Emma = 840004;     // suspended from 10 to 14 March
constexpr int Felix = 840005;    // misses Monday 3 March; known to Pronote
constexpr int Gaston = 840006;   // 14 absences, comes on 27 March, absent after
constexpr int Helene = 840007;   // 10 absences, comes on 20 March, absent after
constexpr int Igor = 840008;     // 16 absences, comes on 31 March, absent after
inline QDate Debut() { return QDate(2025, 3, 3); }  // a Monday
inline QDate Fin() { return QDate(2025, 4, 4); }    // a Friday

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_absences.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_absences.sql"));
}
}  // namespace Ecole::Absences
