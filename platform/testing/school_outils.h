#pragma once
// Rows of the deletion and repair tools' tests (ids 611 000 to 611 999),
// added by a test to its copy of the school (fixtures/ecole_outils.sql,
// copied into the build's testdata folder): the other tests count the
// school's divisions, individuals and receipts without them.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::Outils::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Outils {
constexpr int Regime = 611000;        // "REGIME OUTIL": the three pupils below
constexpr int RegimeVide = 611001;    // "REGIME VIDE OUTIL": no one
constexpr int Division = 611000;      // "DIV OUTIL": the three pupils below
constexpr int DivisionVide = 611001;  // "DIV VIDE OUTIL": no one
constexpr int Zero = 611000;          // OUTIL Zoé: no wallet, balance 0.00, passage 611000
constexpr int Credit = 611001;        // OUTIL Crédit: cafeteria 20.00 (wallet 611001), passage 611001,
                                      // receipts 611000 (no line) and 611002 (a line on his wallet)
constexpr int Debit = 611002;         // OUTIL Débit: cafeteria -15.00 (wallet 611002), passage 611002
constexpr int SansDivision = 611003;  // SANSDIV Léo: no division, no regime
constexpr int RecuCredit = 611000;
constexpr int RecuVentileCredit = 611002;
constexpr int RecuOrphelin = 611001;  // no owner nor line from the start
constexpr int VilleUtilisee = 611000;  // "VILLE OUTIL": clearing town of guardian 611000
constexpr int VilleLibre = 611001;     // "VILLE LIBRE OUTIL"
constexpr int ResponsableVide = 611000;      // empty name; HOMO Deux's scholarship guardian
constexpr int ResponsableRenseigne = 611001; // "DEJA Renseigné"; HOMO Trois's scholarship guardian
// "6A" (CYCLE 1, PRIMEENTREE 0), "6A" (2, 0), "6A" (2, 1) and "6a", one pupil each
// (HOMO Un, Deux, Trois, Quatre = 611010 to 611013, collège, regime 1).
constexpr int Div6A_1_0 = 611010;     // access 611010 (grouping 2), fee line 611010
constexpr int Div6A_2_0 = 611011;     // suspension 611010
constexpr int Div6A_2_1 = 611012;     // kept by the merge
constexpr int Div6a = 611013;         // fee line 611011
constexpr int Un = 611010, Deux = 611011, Trois = 611012, Quatre = 611013;
// Photos: Un "C:\Photos\2024\6A\611010.jpg", Deux "c:\photos\2024\6A\611011.jpg",
// Trois "D:\Autres\X\611012.jpg", Quatre empty.
// Scholarships processed on 10/01/2025: BOURSES 611010 (Un), 611011 (Deux);
// receipts 611010 (Un, type 5, 10/01/2025), 611011 (Deux, type 8, 10/01/2025),
// 611012 (Un, type 5, 10/11/2024).
constexpr int RemiseOrdre1 = 611020;  // Un, 10 days, 1.00, line 611020 on wallet 611010
constexpr int RemiseOrdre2 = 611021;  // Un, 10 days, 2.00, line 611021
constexpr int BadgesJetables = 611000;  // 100 to 110, 30.00 on 08/01/2025
// History: H_FINANCE 611000 (05/01/2025), 611001 (05/06/2025); H_INDIVIDU 611000
// (02/01/2025); HM_INDIVIDU 611000 (03/01/2025), 611001 (03/06/2025);
// MODIF_PORTEMONNAIE 611000 (04/01/2025); ABSENCES of Un on 06/01 and 06/06/2025.
// OGIL_INDIVIDU 611000: Un, tranche 2, 2024 quarter 1 (the previous quarter).

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_outils.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_outils.sql"));
}
}  // namespace Ecole::Outils
