#pragma once
// What the client knows of the Firebird catalogue and services: SQL texts
// over the system tables, switching a table's triggers,
// counting the other attachments to a database, server accounts, and
// whether a server name means this computer.
#include "platform/base/errors.h"
#include <QtCore/QString>

class TVarnokeCSv2Ini;

class Attachment;
class IZylDataset;

// Other attachments are active on the database.
class EOtherConnections : public Error {
public:
  using Error::Error;
};

// A server account exists when it must not, or is missing when it must exist.
class EUserExists : public Error {
public:
  using Error::Error;
};

QString GetInactiveIndicesSQL();
QString GetInactiveUniqueIndicesSQL();
QString GetInactiveTriggersSQL();

// Firebird 3 refuses writes to RDB$TRIGGERS: the text is an EXECUTE BLOCK
// that alters every user trigger of the table (system and check-constraint
// triggers are left alone). New code prefers TableTriggersOff.
QString GetSetTableTriggersActiveSQL(const QString& tableName, bool active);
// ALTER TRIGGER of that one trigger; the name is used as given (exact case).
QString GetSetTriggerActiveSQL(const QString& triggerName, bool active);
// ALTER INDEX of that one index (rebuilt when made active); exact case.
QString GetSetIndexActiveSQL(const QString& indexName, bool active);

struct TIBUtils {
  static QString GetProceduresSQL();
  static QString GetViewsSQL();
  static QString GetTablesSQL();
};

struct TInterbaseSQL {
  // The two columns joined by one space (a null counts as empty), cut to
  // `length` and typed varchar(length), named `alias`.
  static QString GetConcatFieldsSQL(const QString& firstField, const QString& secondField, const QString& alias,
                                    int length);
};

struct TIBTriggers {
  static QString IsTriggerActiveSQL(const QString& triggerName);
  static bool IsTriggerActive(const QString& triggerName, IZylDataset& dataSet);
  static bool IsTriggerActive(const QString& triggerName, Attachment& connection);
};

struct TFBConnectionString {
  // Empty, localhost, 127.0.0.1, this computer's name or its address.
  static bool IsLocal(const QString& serverName);
};

// The user attachments to the database other than the one this call opens
// (system attachments of the engine are not counted). Raises "La connexion
// à la base de données "…" a échoué" when it cannot connect. An empty user
// or password is the application's.
int CountOtherAttachments(const QString& connectionString, const QString& user, const QString& password);

// The same, of every account: an ordinary account sees only its own
// attachments, so this one looks as the engine's administrator (SYSDBA on the
// embedded engine, which takes the name; the settings' DBA account on a
// server), who sees them all -- a reading window under another account holds
// the database as much as a workstation does.
int CountAllOtherAttachments(const TVarnokeCSv2Ini& ini, const QString& connectionString);

// Server accounts through the server's security service: 0 adds, 1 changes
// the password, 2 deletes. Raises EUserExists, or the server's error.
enum { AccountAdd = 0, AccountModify = 1, AccountDelete = 2 };
void ManageServerAccount(int kind, const QString& adminUser, const QString& adminPassword, const QString& account,
                         const QString& accountPassword, const QString& serverName);
void AddServerAccount(const QString& adminUser, const QString& adminPassword, const QString& account,
                      const QString& accountPassword, const QString& serverName);

// Switches the user triggers of a table off (committed) for bulk work and
// on again when it goes, whatever happened in between.
class TableTriggersOff {
public:
  TableTriggersOff(Attachment& connection, const QString& tableName);
  ~TableTriggersOff();
  TableTriggersOff(const TableTriggersOff&) = delete;
  TableTriggersOff& operator=(const TableTriggersOff&) = delete;
  // Switches them on now; raises when that fails (the destructor only logs).
  void Restore();

private:
  Attachment& connection_;
  QString table_;
  bool off_ = false;
};
