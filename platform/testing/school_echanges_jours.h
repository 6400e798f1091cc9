#pragma once
// The rows of the attendance-day, Pronote, passages and departmental aid
// exchanges' tests (ids 631 000 to 631 999), added by a test to its copy of
// the school (fixtures/ecole_echanges_jours.sql, copied into the build's
// testdata folder): the other tests count the school's individuals,
// divisions and passages without them.
//
//   void SetUp() override { SchoolDbTest::SetUp(); Ecole::EchangesJours::Ajouter(*db); }
#include "platform/db/schema_runner.h"
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::EchangesJours {
constexpr int Etablissement = 631000;  // "Collège Échanges", code E, UAI 0340631E
constexpr int Division6A = 631000;     // "6A"
constexpr int DivisionTerm = 631001;   // "TERMINALE S1" (12 characters)
constexpr int Division2B = 631002;     // "2nde-B"
constexpr int RegimeDP = 631000;       // "ÉCHANGES DP": lunch Monday to Friday on the school's "Déjeuner"
constexpr int RegimeInterne = 631001;  // "ÉCHANGES INTERNE"
constexpr int Diner = 631000;          // "Dîner échanges", service 1, open 18:30-20:00
constexpr int DejeunerBis = 631001;    // "Déjeuner bis", service 1, open 11:30-13:30 (a second noon prestation)
constexpr int TrancheAide = 631000;    // "TRANCHE_ECH": aid 2.50 per ticket meal
constexpr int TrancheSansAide = 631001;
constexpr int GuardianEt = 631000;     // "SIÉCLE Anne-Marie", "3 rue Hôtel & Cie", Montpellier
constexpr int GuardianSansBlanc = 631001;  // "DUPONTEL", "Mas <Les Oliviers>", "Bât. \"B\""
constexpr int Anne = 631000;     // SIECLE Anne, INE 631000INE1A, 6A, DP, badge 7, rate 3, aid tranche; Pronote 9001
constexpr int Paul = 631001;     // HOMONYME Paul, INE 631001INE1B, rate 0
constexpr int PaulHenri = 631002;  // Homonyme Paul-Henri, TERMINALE S1: the same first-name key as Paul
constexpr int Lea6A = 631003;    // DUPONT Léa, 6A, badge 12345, guardian DUPONTEL, rate 1, no aid; Pronote 9002
constexpr int Lea2B = 631004;    // DUPONT Léa, 2nde-B, aid tranche
constexpr int Jules = 631005;    // INTERNE Jules, ÉCHANGES INTERNE
constexpr int Elodie = 631006;   // BÉRARD Élodie, no INE, TERMINALE S1, aid tranche
constexpr int Marc = 631007;     // CAFET Marc, commensal (statut 2), no division
constexpr int Tom = 631008;      // SANSCLASSE Tom, no division, rate 2
// Passages of Monday 12 May 2025 at the school's lunch (prestation 1).
constexpr int PassageAccepte = 631000;   // Anne, 3.20
constexpr int PassageRefuse = 631001;    // Léa 6A, refused
constexpr int PassageForce = 631002;     // Léa 2B, refused and forced, 3.20
constexpr int PassageManuel = 631003;    // Jules, TYPE_PASSAGE 1, 3.20
constexpr int PassageRembourse = 631004; // Élodie, -3.20
// Dinners of the 13th (Anne, Élodie, 4.10); cafeteria of the 12th: Anne
// 1000.00 + 234.50, Paul-Henri 5.00, Marc 0.00 (631010 to 631013).
inline QDate Jour() { return QDate(2025, 5, 12); }

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_echanges_jours.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_echanges_jours.sql"));
}
}  // namespace Ecole::EchangesJours
