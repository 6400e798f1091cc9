/*
 * Builds Firebird catalogue queries and alter statements as text, and runs some of them to test
 * triggers, count attachments and switch a table's triggers off for a while; it also manages
 * server accounts through the services. Functions that return a QString touch no database, and the
 * caller runs the text. Those given an Attachment open a transaction of their own on it, apart
 * from any the caller has. TableTriggersOff runs the same generated block twice, first with
 * inactive and later with active, committing each time.
 */
#include "foundation/data/interbase_utils.h"
#include "foundation/common/workstation.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_dataset.h"
#include "platform/base/sql_quote.h"
#include "platform/db/attachment.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

QString GetInactiveIndicesSQL() {
  return QStringLiteral("select rdb$index_name from rdb$indices where RDB$INDEX_INACTIVE = 1 order by rdb$index_name desc");
}

QString GetInactiveUniqueIndicesSQL() {
  return QStringLiteral(
      "select rdb$index_name from rdb$indices where RDB$UNIQUE_FLAG = 1 and RDB$INDEX_INACTIVE = 1 order by rdb$index_name desc");
}

// In LIKE the underscore stands for any one character, so CHECK_12 and CHECK1 are both left out,
// the names Firebird gives to the triggers behind check constraints.
QString GetInactiveTriggersSQL() {
  return QStringLiteral(
      "select RDB$TRIGGER_NAME from rdb$TRIGGERS where rdb$flags = 1 and not (rdb$trigger_name like 'CHECK_%') and not "
      "(rdb$trigger_name like 'RDB$TRIGGER') and rdb$trigger_inactive = 1 order by rdb$trigger_name");
}

namespace {
QString activeWord(bool active) { return active ? QStringLiteral("active") : QStringLiteral("inactive"); }

}  // namespace

// One statement switches all the user triggers of a table. Firebird's procedural language does not
// accept alter trigger directly, hence the execute statement. The trim removes the padding of
// catalogue names, and quotes are doubled: a trigger named a"b gives alter trigger "a""b"
// inactive. Both values go into a single arg call, so a %2 inside the table name is not replaced
// in its turn.
QString GetSetTableTriggersActiveSQL(const QString& tableName, bool active) {
  // The names come from the catalogue, quoted as identifiers inside the block.
  return QStringLiteral(
             "execute block as declare variable n varchar(63); begin "
             "for select trim(rdb$trigger_name) from rdb$triggers where rdb$relation_name = %1 "
             "and coalesce(rdb$system_flag, 0) = 0 into :n do "
             "execute statement 'alter trigger \"' || replace(:n, '\"', '\"\"') || '\" %2'; end")
      .arg(QuotedStr(tableName.toUpper()), activeWord(active));
}

// The trigger name is used as given, without the upper-casing done for the table name above: pass
// it as the catalogue spells it.
QString GetSetTriggerActiveSQL(const QString& triggerName, bool active) {
  return QStringLiteral("alter trigger ") + QuotedIdentifier(triggerName) + QLatin1Char(' ') + activeWord(active);
}

// In Firebird, making an inactive index active rebuilds it, which takes time on a large table and
// fails if a unique index meets duplicates.
QString GetSetIndexActiveSQL(const QString& indexName, bool active) {
  return QStringLiteral("alter index ") + QuotedIdentifier(indexName) + QLatin1Char(' ') + activeWord(active);
}

QString TIBUtils::GetProceduresSQL() { return QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES "); }

// A relation is a view when it has a compiled view definition. The system flag may be null, which
// counts as a user object.
QString TIBUtils::GetViewsSQL() {
  return QStringLiteral(
      " select rdb$relation_name   from rdb$relations    where rdb$view_blr is not null    and (rdb$system_flag is null "
      "or rdb$system_flag = 0) ");
}

QString TIBUtils::GetTablesSQL() {
  return QStringLiteral(
      " select rdb$relation_name  from rdb$relations  where rdb$view_blr is null and (rdb$system_flag is null or "
      "rdb$system_flag = 0)");
}

// Joins two fields with a blank and cuts the result: Dupont and Anne with length 8 give "Dupont
// A". The coalesce calls matter because a null operand would make the whole concatenation null.
// Fields and alias are placed as SQL text, unquoted, and the leading blank lets the piece follow
// other text.
QString TInterbaseSQL::GetConcatFieldsSQL(const QString& firstField, const QString& secondField, const QString& alias,
                                          int length) {
  const QString n = QString::number(length);
  return QStringLiteral(" cast(substring ( ( coalesce(") + firstField + QStringLiteral(",''") +
         QStringLiteral(") ||' '|| coalesce(") + secondField + QStringLiteral(",''") +
         QStringLiteral(") ) from 1 for ") + n + QStringLiteral(" ) as varchar(") + n + QStringLiteral(")) as ") + alias;
}

// Counts 0 for a trigger that is inactive and for one that does not exist; the two cannot be told
// apart from the result.
QString TIBTriggers::IsTriggerActiveSQL(const QString& triggerName) {
  return QStringLiteral("select count(*) as n from rdb$TRIGGERS where   rdb$trigger_name = ") + QuotedStr(triggerName) +
         QStringLiteral(" and rdb$flags = 1 and rdb$trigger_inactive = 0 ");
}

bool TIBTriggers::IsTriggerActive(const QString& triggerName, IZylDataset& dataSet) {
  return dataSet.GetSQLInteger(IsTriggerActiveSQL(triggerName)) > 0;
}

// Reads in its own transaction, so a change to the trigger that the caller has not committed yet
// is not seen.
bool TIBTriggers::IsTriggerActive(const QString& triggerName, Attachment& connection) {
  Transaction tr(connection, Isolation::ReadOnly);
  return selectValue(tr, IsTriggerActiveSQL(triggerName)).toInt() > 0;
}

// The plain text tests come first, so the computer name and address are looked up only when
// needed. An empty name means local, and localhost/3050 is local because the test looks for the
// word anywhere in the name.
bool TFBConnectionString::IsLocal(const QString& serverName) {
  try {
    if (serverName.isEmpty()) return true;
    if (serverName.toLower().contains(QLatin1String("localhost")) || serverName.contains(QLatin1String("127.0.0.1")))
      return true;
    if (serverName.toLower() == GetNomOrdinateur().toLower()) return true;
    const QString address = GetAdresseIPLocale();
    return !address.isEmpty() && serverName == address;
  } catch (...) {
    // When the computer's name or address cannot be obtained, the server counts as remote.
    return false;
  }
}

// Opens an attachment of its own for the count and leaves just that one out. An attachment the
// program already holds on the same database is therefore counted like the others.
int CountOtherAttachments(const QString& connectionString, const QString& user, const QString& password) {
  ConnectionOptions o;
  o.database = connectionString;
  o.user = user.isEmpty() ? TVarnokeCSv2Ini::DefaultUserName : user;
  o.password = password.isEmpty() ? QStringLiteral("pomelo") : password;
  std::unique_ptr<Attachment> att;
  try {
    att = Attachment::attach(o);
  } catch (const Error&) {
    throw Error(QStringLiteral("La connexion à la base de données \"") + connectionString + QStringLiteral("\" a échoué"));
  }
  // Declared outside the block so that the transaction has ended before the attachment is
  // detached.
  int count = 0;
  {
    // The engine's own attachments (garbage collector, cache writer) are
    // system ones. An ordinary user sees the attachments of its own name:
    // the workstations share one user, so they see each other.
    Transaction tr(*att, Isolation::ReadOnly);
    count = selectValue(tr, QStringLiteral("select count(*) from mon$attachments where mon$system_flag = 0 "
                                           "and mon$attachment_id <> current_connection"))
                .toInt();
  }
  att->detach();
  return count;
}

// Asks with an administrator account because an ordinary user would see just the attachments of
// its own name. The configured account is used only when the connection string names a server.
int CountAllOtherAttachments(const TVarnokeCSv2Ini& ini, const QString& connectionString) {
  if (!ConnectionString::NamesServer(connectionString))
    return CountOtherAttachments(connectionString, QStringLiteral("SYSDBA"), QString());
  return CountOtherAttachments(connectionString, ini.DBAUserName.isEmpty() ? QStringLiteral("SYSDBA") : ini.DBAUserName,
                               ini.DBAPassword);
}

void ManageServerAccount(int kind, const QString& adminUser, const QString& adminPassword, const QString& account,
                         const QString& accountPassword, const QString& serverName) {
  ServiceManager service(serverName, adminUser.isEmpty() ? QStringLiteral("ujcxkl") : adminUser,
                         adminPassword.isEmpty() ? QStringLiteral("quillbark") : adminPassword);
  const bool exists = service.userExists(account);
  if (kind == AccountAdd && exists)
    throw EUserExists(QStringLiteral("Le compte \"") + account + QStringLiteral("\" existe déjà"));
  // The same exception type serves for an account that is missing and for one that already exists;
  // only the message tells them apart.
  if ((kind == AccountModify || kind == AccountDelete) && !exists)
    throw EUserExists(QStringLiteral("Le compte \"") + account + QStringLiteral("\" n'existe pas"));
  switch (kind) {
    case AccountAdd: service.addUser(account, accountPassword); break;
    case AccountModify: service.modifyUser(account, accountPassword); break;
    case AccountDelete: service.deleteUser(account); break;
    default: break;
  }
}

void AddServerAccount(const QString& adminUser, const QString& adminPassword, const QString& account,
                      const QString& accountPassword, const QString& serverName) {
  ManageServerAccount(AccountAdd, adminUser, adminPassword, account, accountPassword, serverName);
}

// ---------------------------------------------------------------- TableTriggersOff

namespace {
// Firebird carries out such changes at commit, so each statement gets a transaction that ends
// here. If the statement throws, the commit is not reached and the error goes on to the caller.
void runCommitted(Attachment& connection, const QString& sql) {
  Transaction tr(connection);
  executeSql(tr, sql);
  tr.commit();
}
}  // namespace

// Holds a reference to the connection, which must outlive this object. If switching off fails, the
// constructor throws and the destructor does not run, so nothing is restored.
TableTriggersOff::TableTriggersOff(Attachment& connection, const QString& tableName)
    : connection_(connection), table_(tableName) {
  runCommitted(connection_, GetSetTableTriggersActiveSQL(table_, false));
  off_ = true;
}

TableTriggersOff::~TableTriggersOff() {
  if (!off_) return;
  try {
    Restore();
  } catch (const Error& e) {
    // An Error must not leave a destructor, so it is logged and the triggers stay off. A caller
    // that has to know about a failure calls Restore itself beforehand.
    LogMessage(QStringLiteral("Impossible de réactiver les triggers de ") + table_ + QStringLiteral(" : ") + e.message(),
               true, 1);
  }
}

void TableTriggersOff::Restore() {
  if (!off_) return;
  runCommitted(connection_, GetSetTableTriggersActiveSQL(table_, true));
  // Cleared only after the commit: a second call does nothing, while after a failed one the
  // destructor tries again.
  off_ = false;
}
