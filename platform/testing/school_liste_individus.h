#pragma once
// Rows of the general list of individuals' tests (ids 950 000 to 950 999,
// fixtures/ecole_liste_individus.sql, copied into the build's testdata
// folder), added by a test to its copy of the school.
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::ListeIndividus {
constexpr int SupprimeNovembre = 950001;  // EFFACE Paul, deleted 20/11/2026
constexpr int SupprimeJuin = 950002;      // ANCIEN Marc, deleted 01/06/2026
constexpr int BourseSansAide = 950010;    // DUPONT Nathan: no part, rate nor reduction
constexpr int ExcedentPaye = 950011;      // ROBERT Jade: PAYE_EXCEDANT 1

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_liste_individus.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_liste_individus.sql"));
}
}  // namespace Ecole::ListeIndividus
