#pragma once
// The database schema: SQL scripts applied in order to a new database.
#include "platform/db/attachment.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

// Splits a script into statements: ";" ends a statement unless SET TERM
// changed the terminator; comments and strings are skipped while looking for
// it. SET TERM lines themselves are not returned.
QStringList splitSqlScript(const QString& script);

namespace Schema {
// The scripts built into the program (":/schema/*.sql"), in their order.
QStringList builtinScripts();
// Runs every statement of the script; DDL is committed after each statement.
void applyScript(Attachment& att, const QString& scriptText, const QString& scriptName);
// Grants every right on every user table and view, and USAGE on every
// generator, to PUBLIC (see README: who creates the schema, who connects).
void grantAll(Attachment& att);
// Creates a database at options.database from the built-in scripts; raises
// DbError when the file exists already.
std::unique_ptr<Attachment> createDatabase(const ConnectionOptions& options);
}
