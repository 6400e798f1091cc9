#pragma once
// The aids granted report's block (ids 960 000 to 969 999), added by its
// tests to their copy of the school (fixtures/ecole_aides_attribuees.sql,
// copied into the build's testdata folder): division "AIDES ATTRIB" with
// ATTRIB Anne (a 20 % aid of this quarter and of the last, a meal-ticket
// aid over 4 meals) and ATTRIB Bruno (an amount aid, a product aid on a
// line and one unassigned).
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::AidesAttribuees {
constexpr int Division = 960000;
constexpr int Anne = 960000;
constexpr int Bruno = 960001;
constexpr int PourcentCourant = 960000;  // AIDE_INDIV: 20 %, quarter 2, stored 1.00
constexpr int PourcentPasse = 960001;    // 20 %, quarter 1, stored 7.00
constexpr int Ticket = 960002;           // meal tickets, quarter 2, stored 0

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_aides_attribuees.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_aides_attribuees.sql"));
}
}  // namespace Ecole::AidesAttribuees
