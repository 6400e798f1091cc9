#pragma once
// Rows of the reference-data, drink-ticket and suspension reports' tests
// (ids 519 000 to 519 999, fixtures/ecole_informations.sql, copied into the
// build's testdata folder), added by a test to its copy of the school.
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Informations {
constexpr int PrestationTroisCreneaux = 519000;  // "Goûter trois créneaux": 10:00, 15:00, 17:00
constexpr int PrestationDeuxCreneaux = 519001;   // "Étude deux créneaux": 17:00, 18:00
constexpr int Compte = 519000;                   // "VOYAGES INTERNES": fee 2, establishment 1, regime 4
// Drinks: MARTIN Léa 13 and 14/03/2026, DUPONT Nathan 13/03/2026.
constexpr int SuspensionDivision = 519000;     // 2NDE A from 01/03/2026, open-ended; off for PETIT Lucas
constexpr int SuspensionFinieVeille = 519001;  // regime TICKET, up to 09/03/2026
constexpr int SuspensionTousServices = 519002; // DUPONT Nathan, service 6
constexpr int SuspensionCafeteria = 519003;    // DURAND Manon, service 5
constexpr int SuspensionSansDebut = 519004;    // DURAND Manon, service 1, up to 10/03/2026
// Guardians: ROBERT Jade's payer has an empty RIB, DURAND Manon's one.
constexpr int PayeurSansRib = 519000;
constexpr int PayeurAvecRib = 519001;
constexpr int RibAvecPoints = 519002;   // "20041.00001.01234567890.12"
constexpr int SansRib = 519003;         // RIB null
constexpr int AutreRibAvecPoints = 519004;
constexpr int Remboursement = 519000;   // 12.50 to DUPONT Chloé, RIB with dots
constexpr int Virement = 519001;        // 5.00 from DUPONT Chloé (wallet 4) to DUPONT Nathan (wallet 6)

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_informations.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_informations.sql"));
}
}  // namespace Ecole::Informations
