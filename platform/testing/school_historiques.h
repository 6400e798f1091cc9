#pragma once
// The history of the history reports' tests (ids 518 500 to 518 999), added by
// a test to its copy of the school (fixtures/ecole_historiques.sql, copied
// into the build's testdata folder).
//
//   void SetUp() override { EtatsTest::SetUp(); Ecole::HistoriquesFinances::Ajouter(*db); }
#include "platform/db/schema_runner.h"
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::HistoriquesFinances {
inline const QDate Debut(2025, 4, 7);
inline const QDate Fin(2025, 4, 8);
constexpr int Feuille = 7;                 // the validated daily sheet
constexpr int RecuModifie = 518500;        // 100 -> 90 -> 80 on account 1, sheet 7
constexpr int RecuSupprime = 518501;       // 100 on account 2, deleted (history only)
constexpr int RecuSansCompte = 518502;     // 15 without account, sheet 7
constexpr int RecuHorsFeuille = 518503;    // 20 on account 4, no sheet
// MARTIN Léa's passages: paid, refused, forced, 3.00 with an aid of 4.00.
constexpr int PassagePaye = 518500, PassageRefuse = 518501, PassageForce = 518502, PassageAide = 518503;

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_historiques.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_historiques.sql"));
}
}  // namespace Ecole::HistoriquesFinances
