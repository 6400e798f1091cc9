#pragma once
// The rows of the attendance lists' and summaries' tests (ids 511 000 to
// 511 999), added by a test to its copy of the school
// (fixtures/ecole_presences.sql, copied into the build's testdata folder):
// the other tests count the school's individuals and passages without them.
// Every passage is of June 2024.
//
//   void SetUp() override { SchoolDbTest::SetUp(); Ecole::Presences::Ajouter(*db); }
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Presences {
// Brackets of 2024, by designation.
constexpr int Tranche3 = 511000;   // "TRANCHE_3"
constexpr int TrancheNombre3 = 511001;  // "3"
constexpr int Tranche10 = 511002;  // "TRANCHE_10"
constexpr int TrancheB = 511003;   // "TRANCHE_B"
constexpr int Tranche12 = 511004;  // "TRANCHE_12"
constexpr int Division = 511000;   // "DIV PRESENCES"
constexpr int RegimeMixte = 511000;   // "MIXTE QF": a flat rate and tickets at the restaurant
constexpr int RegimeTicket = 511001;  // "TICKET QF": tickets only
constexpr int Prestation = 511000;    // "Déjeuner présences", open 11:30-13:30
// Individuals.
constexpr int Anne = 511000;    // PRESA, TRANCHE_3, regime MIXTE QF
constexpr int Benoit = 511001;  // PRESB, TRANCHE_B, regime TICKET QF
constexpr int Chloe = 511002;   // PRESC, no bracket
constexpr int David = 511003;   // PRESD, TRANCHE_10, ticket wallet 511000
constexpr int Emma = 511004;    // PRESE, TRANCHE_12, flat-rate wallet 511001
constexpr int PMTicketDavid = 511000;
constexpr int PMForfaitEmma = 511001;
constexpr int PMTicketBenoit = 511002;
constexpr int PMTicketAnne = 511003;
// Restaurant passages: Anne 3 counted (one forced) and one refused; Benoît
// 5 (one manual, one consuming his reservation); Chloé 2 (one with a
// forgotten badge); a disposable badge (511900) and a pass badge (511901).
constexpr int PassageAnneTranche3 = 511000;
constexpr int PassageAnneNombre3 = 511001;
constexpr int PassageBenoitTranche10 = 511002;
constexpr int PassageBenoitTrancheB = 511003;
constexpr int PassageBenoitTranche12 = 511004;
constexpr int PassageRefuse = 511005;
constexpr int PassageForce = 511006;
constexpr int PassageManuel = 511007;
constexpr int PassageJetable = 511008;
constexpr int PassageLaisserPasser = 511009;
constexpr int PassageConsommantResa = 511010;
constexpr int PassageBadgeOublie = 511011;
constexpr int PassageChloe = 511012;
constexpr int PassageAcces = 511020;
constexpr int PassageCafeteria = 511021;  // a disposable badge
constexpr int PassagePhotocopie = 511022; // 5 free and 3 paid copies, 0.30
constexpr int PassageFoyer = 511023;
// Reservations of the lunch of 10 June 2024.
constexpr int ResaTicketZero = 511100;   // David, 0.00 on tickets
constexpr int ResaForfaitZero = 511101;  // Emma, 0.00 on the flat rate
constexpr int ResaAide = 511102;         // Benoît, 12.50 and an aid of 2.50, TRANCHE_B
constexpr int ResaSansPrestation = 511103;  // Anne, 4.00, TRANCHE_3
constexpr int ResaSansPorteMonnaie = 511104;  // Anne, 4.00, no wallet
constexpr int ResaConsommee = 511105;    // Benoît, 5.00, consumed by 511010
constexpr int PassageSupprime = 511030;  // PASSAGE_DELETED, deleted 5 June 2024 10:00

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_presences.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_presences.sql"));
}
}  // namespace Ecole::Presences
