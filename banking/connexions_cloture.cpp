/*
 * Builds the list of foreign attachments in two steps. ListerAutresConnexions first compares a
 * plain count with the number allowed, and only when it is exceeded does DecrireAutresConnexions
 * open an attachment of its own and query the monitoring tables. Rows of the calling process are
 * dropped there, so the list can come back empty although the count was too high.
 */
#include "banking/connexions_cloture.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

namespace {
QString nomProgramme(const QString& chemin) {
  // A Windows workstation writes its own separators.
  QString p = chemin;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QFileInfo(p).fileName();
}
}  // namespace

QStringList DecrireAutresConnexions(const QString& connectionString, const QString& user, const QString& password) {
  ConnectionOptions o;
  o.database = connectionString;
  o.user = user.isEmpty() ? TVarnokeCSv2Ini::DefaultUserName : user;
  o.password = password.isEmpty() ? QStringLiteral("pomelo") : password;
  std::unique_ptr<Attachment> att;
  try {
    att = Attachment::attach(o);
  } catch (const Error&) {
    throw Error(S("La connexion à la base de données \"") + connectionString + S("\" a échoué"));
  }
  QStringList lignes;
  {
    // The inner block ends the statement and the transaction before att->detach() is called.
    Transaction tr(*att, Isolation::ReadOnly);
    // The coalesce calls keep nulls out of the five columns, which are read by position below.
    // current_connection leaves out the attachment opened just above.
    Statement st(tr, S("select coalesce(mon$remote_host, mon$remote_address, ''), coalesce(mon$remote_process, ''), "
                       "coalesce(mon$remote_os_user, mon$user, ''), coalesce(mon$remote_pid, 0), coalesce(mon$remote_protocol, '') from mon$attachments "
                       "where mon$system_flag = 0 and mon$attachment_id <> current_connection order by "
                       "mon$attachment_id"));
    st.open();
    const qint64 moi = QCoreApplication::applicationPid();
    while (st.next()) {
      const QString hote = st.value(0).toString().trimmed();
      const qint64 pid = st.value(3).toLongLong();
      // This program's own connections are not others: an embedded one (no
      // protocol) can only be this process's, which holds the file.
      if (st.value(4).toString().trimmed().isEmpty()) continue;
      // A process id is unique on one machine only, so the host must be local too: pid 4120 on
      // another workstation is still listed when this process is also 4120.
      if (pid == moi && (hote.isEmpty() || TFBConnectionString::IsLocal(hote))) continue;
      lignes << (hote.isEmpty() ? S("ce poste") : hote) + S(" - ") + nomProgramme(st.value(1).toString().trimmed()) +
                    S(" - ") + st.value(2).toString().trimmed();
    }
  }
  att->detach();
  return lignes;
}

QStringList ListerAutresConnexions(const TVarnokeCSv2Ini& ini, int autorisees) {
  const int n = CountOtherAttachments(ini.GetConnectionString(), ini.UserName, ini.GetDBPassword());
  if (n <= autorisees) return {};
  QStringList lignes = DecrireAutresConnexions(ini.GetConnectionString(), ini.UserName, ini.GetDBPassword());
  // With n = 3 and autorisees = 1, the fallback line announces 2.
  if (lignes.isEmpty())
    lignes << S("Il y a ") + QString::number(n - autorisees) + S(" autre(s) connection(s) active(s) sur la base de données");
  return lignes;
}
