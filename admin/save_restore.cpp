#include "admin/save_restore.h"
#include "foundation/common/hourglass.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/date_time.h"
#include "platform/db/services.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

void TsaveRestore::ChargerIni(const TVarnokeCSv2Ini& ini) {
  ServerName = ini.BaseServer;
  DatabaseName = ini.BaseName;
  // The embedded engine of this process knows no password: its services
  // run as SYSDBA, as the copies of the database do.
  if (ServerName.isEmpty()) {
    UserName = S("SYSDBA");
    Password.clear();
    return;
  }
  UserName = ini.DBAUserName.isEmpty() ? S("SYSDBA") : ini.DBAUserName;
  Password = ini.DBAPassword;
}

// Events are processed every `seuil` lines, so that a long run keeps the
// window alive without slowing the service down.
void TsaveRestore::ligne(const QString& texte, int seuil) {
  if (compteur_ > seuil) {
    QCoreApplication::processEvents();
    compteur_ = 0;
  }
  ++compteur_;
  if (Verbose && Log) Log->append(texte);
}

void TsaveRestore::Sauvegarder() {
  SablierScope sablier;
  compteur_ = 0;
  ServiceManager service(ServerName, UserName, Password);
  service.backup(DatabaseName, BackupFile, [this](const QString& l) { ligne(l, 100); });
  if (Log) Log->append(S("Sauvegarde terminée"));
}

void TsaveRestore::Restaurer() {
  SablierScope sablier;
  compteur_ = 0;
  ServiceManager service(ServerName, UserName, Password);
  service.restore(BackupFile, DatabaseName, 3000, [this](const QString& l) { ligne(l, 500); });
  if (Log)
    Log->append(S("Restauration terminée à : ") + DateTime::now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
}

int TsaveRestore::NombreAutresConnexions(const TVarnokeCSv2Ini& ini) {
  return CountOtherAttachments(ini.GetConnectionString(), ini.UserName, ini.GetDBPassword());
}

int TsaveRestore::NombreAutresConnexions() {
  TVarnokeCSv2Ini* ini = GlobalIni();
  if (!ini) throw Error(S("Paramètres du poste non chargés"));
  return NombreAutresConnexions(*ini);
}
