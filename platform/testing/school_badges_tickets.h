#pragma once
// Forgotten badges, disposable badges and late tickets (ids 589 000 to
// 589 999), added by a test to its copy of the school
// (fixtures/ecole_badges_tickets.sql, copied into the build's testdata
// folder): the other tests count the school's regimes and individuals
// without them.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::BadgesTickets::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::BadgesTickets {
constexpr int RegimeTrois = 589000;  // "OUBLI TROIS": 3 forgotten badges a period
constexpr int RegimeAucun = 589001;  // "OUBLI AUCUN": none
// OUBLIE Anne, badge 58900, born 07/05/2009, password "1234": her own
// allowance 0 (the regime's 3 applies), 3 counted in quarter 2 of 2024 (1 in
// quarter 1, 5 in 2023); a ticket used 10 days ago, one of 2024; late
// tickets of 13/01, 03/02 and 10/03/2025.
constexpr int Anne = 589000;
constexpr int Basile = 589001;  // badge 58901, born 25/12/2010, his own allowance 2, nothing counted
constexpr int Carla = 589002;   // no badge, no birth date, no allowance anywhere
constexpr int DernierTicket = 41;
// Disposable badges (generator BADGE_JETABLE at 589002).
constexpr int VenteCheque = 589000;   // 1-50 at 2,50 by cheque (mode 1), account 3, reference "CHQ 1234", DUPOND
constexpr int VenteTicket = 589001;   // 23456 alone at 3,00 in cash (ticket numbering)
constexpr int VenteUtilisee = 589002; // 51-60 at 2,50 in cash, active, 55 used on 17/03/2025 at lunch
// 62: a number known to BADGE_JETABLE_GESTION, inactive, of no sale.  // the generator BADGE_OUBLI_PASSAGE (tickets 40 and 41 of Anne's)

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_badges_tickets.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_badges_tickets.sql"));
}
}  // namespace Ecole::BadgesTickets
