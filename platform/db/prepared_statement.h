#pragma once
// One statement prepared on the server, with the description of its
// parameters and columns. The attachment caches them by SQL text; a
// Statement holds one while it lives, so a cached one in use is never handed
// to a second Statement.
#include "platform/db/column_info.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Firebird {
class IStatement;
class IMessageMetadata;
}
class Attachment;
class Transaction;

// Where a field lies in a message buffer.
struct MessageSlot {
  unsigned offset = 0;
  unsigned nullOffset = 0;
};

class PreparedStatement {
public:
  // Prepares `sql` (":NAME" parameters allowed); raises DbError.
  PreparedStatement(Transaction& tr, const QString& sql);
  ~PreparedStatement();
  PreparedStatement(const PreparedStatement&) = delete;
  PreparedStatement& operator=(const PreparedStatement&) = delete;

  const QString& sql() const { return sql_; }
  Firebird::IStatement* handle() const { return stmt_; }
  Firebird::IMessageMetadata* inputMetadata() const { return in_; }
  Firebird::IMessageMetadata* outputMetadata() const { return out_; }
  // isc_info_sql_stmt_* of the statement.
  unsigned statementType() const { return type_; }
  bool isSelect() const;
  bool isDdl() const;
  // Whether execute() reports affected rows for it.
  bool countsRows() const;

  const QStringList& paramNames() const { return names_; }
  const QList<ColumnInfo>& params() const { return params_; }
  const QList<ColumnInfo>& columns() const { return columns_; }
  const QList<MessageSlot>& paramSlots() const { return paramSlots_; }
  const QList<MessageSlot>& columnSlots() const { return columnSlots_; }
  unsigned inputLength() const { return inLength_; }
  unsigned outputLength() const { return outLength_; }

private:
  void releaseHandles() noexcept;

  QString sql_;
  QStringList names_;
  Firebird::IStatement* stmt_ = nullptr;
  Firebird::IMessageMetadata* in_ = nullptr;
  Firebird::IMessageMetadata* out_ = nullptr;
  unsigned type_ = 0;
  unsigned inLength_ = 0;
  unsigned outLength_ = 0;
  QList<ColumnInfo> params_;
  QList<ColumnInfo> columns_;
  QList<MessageSlot> paramSlots_;
  QList<MessageSlot> columnSlots_;
};
