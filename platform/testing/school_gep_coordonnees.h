#pragma once
// The guardians, banks and scholarship rows of the GEP guardians' tests
// (ids 940 000 to 940 999), added by those tests to their copy of the school
// after platform/testing/school_gep.h (fixtures/ecole_gep_coordonnees.sql,
// copied into the build's testdata folder).
//
//   Ecole::Gep::Ajouter(*db);
//   Ecole::GepCoordonnees::Ajouter(*db);
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::GepCoordonnees {
constexpr int Ville = 940000;       // VILLE "NIMES GEP"
constexpr int Banque = 940000;      // ORGANISME_BANCAIRE "BANQUE GEP"
constexpr int Mode = 940000;        // MODE_REGLEMENT "VIREMENT GEP" (TYPE_REGT 0)
constexpr const char* Rib = "30004000010001234567830";   // a valid RIB
constexpr const char* Rib2 = "10278080000002020202079";  // another
// The pupils, matricule "0940000" + n + "AA", establishment 820000.
constexpr int Complet = 940000;     // COMPLET Paul: guardian 940000 (mode, bank, town, Rib), scholarship guardian
                                    // 940010; scholarship row 940000 (part 5, taux 2, echelon 3, remise 20)
constexpr int SansVille = 940001;   // SANSVILLE Marie: guardian 940001 (mode, bank, Rib2, no town), no scholarship
                                    // guardian; scholarship row 940001 (part 4, taux 1, remise 40)
constexpr int SansMode = 940002;    // SANSMODE Luc: guardian 940002 (bank, town, Rib, no mode); no scholarship row
constexpr int Double = 940003;      // DOUBLE Ana: guardian 940003 (no bank data); scholarship rows 940003, 940004
constexpr int SansResp = 940004;    // SANSRESP Eva: neither guardian, no scholarship row
constexpr int ResponsableComplet = 940000, ResponsableBourseComplet = 940010, ResponsableSansVille = 940001,
              ResponsableSansMode = 940002, ResponsableDouble = 940003;

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_gep_coordonnees.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_gep_coordonnees.sql"));
}
}  // namespace Ecole::GepCoordonnees
