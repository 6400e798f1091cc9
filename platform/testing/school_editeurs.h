#pragma once
// Rows of the reference-table editors' tests (ids 800 000 to 809 999),
// added by a test to its copy of the school (fixtures/ecole_editeurs.sql,
// copied into the build's testdata folder): the other tests count the
// school's divisions, individuals and readers without them.
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::Editeurs::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Editeurs {
// One row of each reference table that nothing names.
constexpr int VilleLibre = 800000;        // "VILLE LIBRE"
constexpr int OrganismeLibre = 800000;    // "BANQUE LIBRE", no bank code
constexpr int OrganismeCode = 800001;     // "BANQUE CODEE", bank code 30004
constexpr int GroupeLibre = 800000;       // "Groupe libre"
constexpr int ModeLibre = 800000;         // "Mode libre"
constexpr int TypeAccesLibre = 800000;    // "Accès libre"
constexpr int BourseLibre = 800000;       // "Bourse libre", other scholarship, 15.00
constexpr int FraisFoyer = 800000;        // "Cotisation foyer", 10.00: FRAIS_LIEN 800000 (division), 800001 (individual)
constexpr int FraisLibre = 800001;        // "Produit libre", 3.00, no line
// "DIV A SUPPRIMER" (establishment 1): individuals 800000 and 800001,
// suspension 800000 and fee line 800000 of owner kind 2.
constexpr int Division = 800000;
constexpr int DivisionVide = 800001;      // "DIV VIDE"
constexpr int Individu1 = 800000;         // EDITEUR Anne
constexpr int Individu2 = 800001;         // EDITEUR Paul
constexpr int LecteurPanneau = 800000;    // "Borne libre", service 4, touch panel 800000 (DO_MAJ_CONFIG 0)
constexpr int LecteurSansPanneau = 800001;  // "Lecteur sans panneau", service 3, zone 800000
constexpr int ZoneInternat = 800000;      // used by reader 800001
constexpr int ZoneSelf = 800001;          // free
// CODE_BANQUE: 20041 LA BANQUE POSTALE, 30004 BNP PARIBAS, 30002 CREDIT
// LYONNAIS, 10278 CREDIT MUTUEL, 18206 CREDIT AGRICOLE. OGIL_STATUT: ELEVE, APPRENTI.

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_editeurs.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_editeurs.sql"));
}
}  // namespace Ecole::Editeurs
