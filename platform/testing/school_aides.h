#pragma once
// The school's aids and endowment block (ids 15 000 to 15 999), added by
// the aids' tests to their copy of the school (fixtures/ecole_aides.sql,
// copied into the build's testdata folder): the other tests count the
// school's individuals, divisions and aids without them.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::Aides::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Aides {
// The catalogue.
constexpr int Montant = 15000;      // "AIDE MONTANT": an amount aid
constexpr int Pourcent = 15001;     // "AIDE POURCENT": 10 %
constexpr int Plafond30 = 15002;    // "AIDE PLAFOND 30": capped at 30.00
constexpr int Plafond40 = 15003;    // "AIDE PLAFOND 40": capped at 40.00
constexpr int Ticket = 15004;       // "AIDE TICKET": 1.50 a ticket meal
constexpr int Quotient = 15005;     // "QF RESTAURATION": family quotient, ticket
constexpr int DoubleA = 15006;      // "AIDE DOUBLE"
constexpr int DoubleB = 15007;      // "AIDE DOUBLE" again (carried over)

constexpr int Division = 15000;     // "AIDES DIV": the runs' block below

// AIDES Alice (regime 1, division 1): rows of 2024 — 15000 amount
// 20.00 Q2, 15001 capped 30 Q2, 15002 family quotient Q2 5.00, 15003 amount
// 8.00 Q1 without wallet, 15004 "AIDE DOUBLE" (15007) 10.00 Q2, 15005 amount
// 6.00 Q1 on the flat-rate wallet 15002. Ticket wallet Q2: 15000, 4 meals;
// flat rate Q2 15001, Q1 15002 (closed).
constexpr int Alice = 15000;
constexpr int AliceTicketT2 = 15000;
constexpr int AliceForfaitT2 = 15001;
constexpr int AliceForfaitT1 = 15002;
constexpr int Bruno = 15001;        // no aid, regime 6 (no tariff)
// AIDES Chloé: products wallet 15010; lines 15000 (FRAIS_LIEN 15000,
// "Voyage à Londres", owes 120.00), 15001 (FRAIS_LIEN 15001, "Carte de
// self", settled) and 15002 (unassigned); product aid 15000 of 15.00,
// unassigned.
constexpr int Chloe = 15002;
constexpr int ChloeProduits = 15010;

// PRODUITS Paul (ids 640 000 –): product aids of two years. Wallets 640000
// (2024) and 640001 (2023); lines 640000 ("Voyage à Londres", FRAIS_LIEN
// 640000, owes 120.00), 640001 ("Carte de self", FRAIS_LIEN 640001, settled)
// and 640002 (the self card on the 2023 wallet); aids 640000 (2023, 7.00 on
// line 640002) and 640001 (10.00, unassigned) of "AIDE PRODUITS", 640002 of
// "AIDE SORTIES" (20.00 on the trip).
constexpr int AideProduits = 640000;
constexpr int AideSorties = 640001;
constexpr int Paul = 640000;
constexpr int PaulProduits = 640000;
constexpr int PaulProduits2023 = 640001;
constexpr int PaulLienVoyage = 640000;
constexpr int PaulLienCarte = 640001;
constexpr int PaulLigneVoyage = 640000;
constexpr int PaulLigne2023 = 640002;
constexpr int PaulAide2023 = 640000;
constexpr int PaulAideNonVentilee = 640001;
constexpr int PaulAideVoyage = 640002;

// The runs' block, division 15000, regime 6.
constexpr int Henri = 15010;        // pupil, 2 parts
constexpr int Ines = 15011;         // pupil, no part/rate/echelon; active other scholarship 50.00
constexpr int Jean = 15012;         // pupil, no BOURSE_INDIV row; products wallet 15012 without line
constexpr int Karim = 15013;        // pupil, echelon 2 only
constexpr int Lucie = 15014;        // commensal, rate 1

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_aides.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_aides.sql"));
}
}  // namespace Ecole::Aides
