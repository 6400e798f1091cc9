#pragma once
// The families and models of the letters runs' and the letter archive's
// tests (ids 605 000 to 605 999), added by a test to its copy of the school
// (fixtures/ecole_courriers.sql, copied into the build's testdata folder):
// the other tests count the school's individuals without them.
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <QtCore/QList>
#include <stdexcept>

namespace Ecole::Courriers {
constexpr int Leo = 605000;  // ROUGE Léo, guardian ROUGE Paul, paul.rouge@example.fr
constexpr int Zoe = 605001;  // VERT Zoé, guardian VERT Anne, no address
constexpr int Tim = 605002;  // BLEU Tim, guardian BLEU Marc, marc.bleu@example.fr
constexpr int Ana = 605003;  // NOIR Ana, NO_COURRIER = 1 (guardian NOIR Luc, luc.noir@example.fr)
constexpr int ResponsableLeo = 605000;
constexpr int Avis = 605000;         // "AVIS DE RENTREE": "Bonjour [PNOM] [NOM]," …
constexpr int Convocation = 605001;  // "CONVOCATION": "[PNOM] [NOM] est convoqué."
constexpr int LettreWord = 605002;   // "LETTRE WORD": a Word model, its document stored by the test
inline const QList<int> Tous{Leo, Zoe, Tim, Ana};

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_courriers.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_courriers.sql"));
}
}  // namespace Ecole::Courriers
