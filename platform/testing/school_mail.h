#pragma once
// Guardians and pupils of the mail tests (ids 601 000 to 601 999), added by
// a test to its copy of the school (fixtures/ecole_mail.sql, copied into
// the build's testdata folder): the other tests count the school's
// individuals without them.
//
//   class MonTest : public EcoleConnecteeTest {
//     void SetUp() override { EcoleConnecteeTest::SetUp(); Ecole::Mail::Ajouter(*db); }
//   };
#include "platform/db/schema_runner.h"
#include <QtCore/QFile>
#include <stdexcept>

namespace Ecole::Mail {
constexpr int ResponsableSansMail = 601000;  // "LEBLANC Anne", MAIL null
constexpr int IndividuSansMail = 601000;     // LEBLANC Tom, her son
constexpr int ResponsableAvecMail = 601001;  // "NOIR Paula", paula.noir@example.fr
constexpr int IndividuAvecMail = 601001;     // NOIR Eva, her daughter
constexpr int IndividuSansResponsable = 601002;  // SEUL Léo

inline void Ajouter(Attachment& att) {
  QFile f(qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/ecole_mail.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + f.fileName().toStdString());
  Schema::applyScript(att, QString::fromUtf8(f.readAll()), QStringLiteral("ecole_mail.sql"));
}
}  // namespace Ecole::Mail
