#pragma once
// The scholarship lists' rows (ids 517 100 to 517 199), added by a test on
// top of the scholarship school (Ecole::Bourses::Ajouter first):
// fixtures/ecole_bourses_listes_etats.sql, copied into the build's testdata
// folder. Entry bonus 5 of BOURSIER Parts with its reminder 1105, the
// reminder 1205 of BOURSIER Echelon (paid) and an inactive entry bonus, a
// boarding bonus on 45 days prorated from 270.00, a national line at zero;
// wallets of AIDE Toutes with 25.00 deducted in quarter 1 and 10.00 in
// quarter 2 of 2024. Ids 660 000 and 660 001: BOURSIER Parts's merit bonus
// of a full quarter, BOURSIER Traite's entry bonus of the première class.
//
//   Ecole::Bourses::Ajouter(*db); Ecole::BoursesListesEtats::Ajouter(*db);
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::BoursesListesEtats {
constexpr int PortefeuilleT1 = 517100;  // 25.00 deducted, quarter 1 of 2024
constexpr int PortefeuilleT2 = 517101;  // 10.00 deducted, the current quarter

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_bourses_listes_etats.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_bourses_listes_etats.sql"));
}
}  // namespace Ecole::BoursesListesEtats
