#pragma once
// SQL statements with "?" or ":NAME" parameters, and their results.
#include "platform/db/column_info.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <memory>

class Attachment;
class Transaction;

// ":NAME" parameters rewritten to "?" (strings, quoted identifiers, comments
// and PSQL bodies are left alone). names[i] is the name of the i-th "?"
// (empty for a plain "?"); a name used twice appears twice.
struct ParsedSql {
  QString sql;
  QStringList names;
};
ParsedSql parseNamedParameters(const QString& sql);

// One prepared statement (shared through the attachment's cache).
class PreparedStatement;

// A statement to run: prepared from the cache of the attachment, executed in
// a transaction. For a select, open() then next() walks the rows.
class Statement {
public:
  Statement(Transaction& tr, const QString& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int paramCount() const;
  // The parameter names in order ("" for a plain "?"), upper-cased.
  QStringList paramNames() const;
  const QList<ColumnInfo>& paramInfo() const;
  // Values follow the QVariant mapping of column_info.h; QString and numbers
  // are converted to the parameter's type; an invalid QVariant is NULL.
  void setParam(int index, const QVariant& value);
  // Sets every "?" of that name (case-insensitive); raises when unknown.
  void setParam(const QString& name, const QVariant& value);
  void clearParams();

  // Runs a statement that returns no cursor; returns the rows it affected
  // (-1 when not known). A select run this way gives its single row (if any)
  // through value() and returns 1 when there was one, else 0; EXECUTE
  // PROCEDURE and RETURNING give their output row the same way.
  qint64 execute();
  // Opens the cursor of a select (or a selectable procedure).
  void open();
  bool next();
  void close();
  bool isOpen() const;

  const QList<ColumnInfo>& columns() const;
  int columnCount() const;
  // Index of a column by alias, case-insensitive; -1 when absent.
  int columnIndex(const QString& alias) const;
  QVariant value(int column) const;
  QVariant value(const QString& alias) const;
  bool isNull(int column) const;

  bool isSelect() const;
  qint64 rowsAffected() const { return rowsAffected_; }

private:
  struct Impl;
  std::unique_ptr<Impl> d;
  qint64 rowsAffected_ = -1;
};

// Convenience: the first column of the first row, or an invalid QVariant.
QVariant selectValue(Transaction& tr, const QString& sql, const QVariantList& params = {});
// Convenience: runs one statement with positional parameters.
qint64 executeSql(Transaction& tr, const QString& sql, const QVariantList& params = {});
