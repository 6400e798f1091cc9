#pragma once
// A connection to one Firebird database. A plain file path opens it with the
// embedded engine; "host:path" or "host/port:path" goes to a server.
#include "platform/db/column_info.h"
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace Firebird { class IAttachment; }
class PreparedStatement;

struct ConnectionOptions {
  QString database;            // path or host:path
  QString user = QStringLiteral("SYSDBA");
  QString password;
  QString role;
  int dialect = 3;
  // Empty: UTF8, or WIN1252 when the database's default character set is
  // NONE or WIN1252 (databases shared with the family's Windows programs).
  QString charset;
  // Sets the database's forced writes on attach (owner only); unset leaves
  // it as it is. Only scratch databases (the tests' template) turn it off.
  std::optional<bool> forcedWrites;
};

class Attachment {
public:
  // Opens an existing database; raises DbError.
  static std::unique_ptr<Attachment> attach(const ConnectionOptions& options);
  // Creates a new database (dialect 3, page size 8192); raises DbError when
  // the file exists or cannot be made.
  static std::unique_ptr<Attachment> create(const ConnectionOptions& options,
                                            const QString& defaultCharset = QStringLiteral("UTF8"));
  ~Attachment();
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  void detach();
  // Drops the database file (the attachment ends).
  void dropDatabase();
  bool isConnected() const;
  const ConnectionOptions& options() const { return options_; }
  // The charset the connection talks in ("UTF8" or "WIN1252").
  const QString& connectionCharset() const { return charset_; }
  bool isWin1252() const { return charset_ == QLatin1String("WIN1252"); }
  // The database's default character set (RDB$DATABASE).
  const QString& databaseCharset() const { return databaseCharset_; }

  // Statements run through this attachment (prepared or executed); benchmarks
  // and the hot paths' tests read it.
  std::uint64_t statementCount() const { return statementCount_; }
  void countStatement() { ++statementCount_; }

  // Prepared statements cached by SQL text; the cache is emptied on detach.
  std::shared_ptr<PreparedStatement> prepare(class Transaction& tr, const QString& sql);
  // Empties it, and forgets the tables' columns known (the schema may have
  // changed: a DDL statement runs, an upgrade ends, the attachment ends).
  void clearStatementCache();
  int cachedStatementCount() const { return int(cache_.size()); }

  // The columns of a table (upper-case names) read by ColonneExiste, or
  // nullptr when not read since the cache was last cleared.
  const QSet<QString>* knownColumns(const QString& table) const;
  const QSet<QString>& rememberColumns(const QString& table, QSet<QString> columns);

  Firebird::IAttachment* handle() const { return att_; }

  // Text conversions in the connection's charset.
  QByteArray encodeText(const QString& s) const;
  // As encodeText, but raises Error when the charset cannot hold a character
  // (a WIN1252 connection would store "?" in its place).
  QByteArray encodeTextChecked(const QString& s) const;
  // A column of charset NONE holds whatever bytes were written: on a UTF8
  // connection they are read as UTF-8 when valid, else as Windows-1252.
  QString decodeText(const char* data, int size, int columnCharset) const;

private:
  Attachment() = default;
  void open(bool createNew, const QString& defaultCharset);
  QString readDatabaseCharset();

  ConnectionOptions options_;
  QString charset_;
  QString databaseCharset_;
  Firebird::IAttachment* att_ = nullptr;
  std::uint64_t statementCount_ = 0;
  QHash<QString, std::shared_ptr<PreparedStatement>> cache_;
  QHash<QString, QSet<QString>> columns_;
};
