#pragma once
// The youth-card import runs' block (ids 625 000 to 625 999), added by
// their tests to their copy of the school (fixtures/ecole_cartes_jeunes_import.sql,
// copied into the build's testdata folder), with the optional Occitanie
// tables (db/schema/optional/carte_jeune_occitanie.sql).
//
//   void SetUp() override { EcoleConnecteeTest::SetUp(); Ecole::CartesJeunesImport::Ajouter(*db); }
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::CartesJeunesImport {
constexpr int Etablissement = 625000;          // "Lycée Carte Jeune", numero 0340625A
constexpr int EtablissementSansNumero = 625001;  // "Annexe sans numéro", no numero
constexpr int Division = 625000;               // "CJ 2NDE"
constexpr int Occitan = 625000;     // OCCITAN Marc, DOSSIER 625100, no badge
constexpr int MemeBadge = 625001;   // MEMEBADGE Julie, badge 625001
constexpr int Change = 625002;      // CHANGE Louis, badge 625002, badge_tempo and badge_save empty
constexpr int HomonymeUn = 625003;  // HOMONYME Anne
constexpr int HomonymeDeux = 625004;  // HOMONYME Anne
constexpr int Titulaire = 625005;   // TITULAIRE Paul, badge 625905
constexpr int Voleur = 625006;      // VOLEUR Jean, no badge
constexpr int Tempo = 625007;       // TEMPO Rose, badge_tempo 625907
constexpr int Andre = 625008;       // ANDRE Luc
constexpr int DelRey = 625009;      // DEL REY Marie
constexpr int Pierron = 625010;     // PIERRON Renée
constexpr int Oppose = 625011;      // OPPOSE Marc, badge 625911; BADGE (625911, UIDOPPOSE1)
constexpr int NouvelUid = 625012;   // NOUVELUID Claire, badge 625912, no BADGE row
constexpr int Plein = 625013;       // PLEIN Eve, badge 625913, badge_tempo 625813, badge_save 625713
constexpr int Dormaz = 625014;      // D'ORMAZ Jean, DOSSIER 625114
constexpr int MartinLea = 690000;   // FRANGIN Léa, no badge (a sibling)
constexpr int MartinHugo = 690001;  // FRANGIN Hugo, no badge (her brother)
// BADGE (625950, UIDAUTRE01): a UID under another card number.

inline void AppliquerScript(Attachment& att, const QString& nom) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/") + nom);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), nom);
}
// The optional Occitanie tables, as an administrator applies them.
inline void AppliquerOccitanie(Attachment& att) { AppliquerScript(att, QStringLiteral("carte_jeune_occitanie.sql")); }
inline void Ajouter(Attachment& att) {
  AppliquerOccitanie(att);
  AppliquerScript(att, QStringLiteral("ecole_cartes_jeunes_import.sql"));
}
}  // namespace Ecole::CartesJeunesImport
