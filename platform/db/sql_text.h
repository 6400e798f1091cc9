#pragma once
// Inside platform_db only: the lexical bits of SQL text shared by the
// parameter parser and the script splitter.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace SqlText {
bool isIdentStart(QChar c);
bool isIdentChar(QChar c);
// When a string literal ('…' with '' inside, or q'{…}'), a quoted identifier
// ("…") or a comment (-- to the end of the line, /* … */) starts at i,
// returns the index just past it (the end of the text when unterminated);
// otherwise returns i.
int skipQuotedOrComment(const QString& sql, int i);
// Index of the first character that is neither blank nor inside a comment.
int skipBlanksAndComments(const QString& sql, int i);
// The first `count` words of the statement, upper-cased (fewer when it has fewer).
QStringList leadingWords(const QString& sql, int count);
// True for EXECUTE BLOCK and the statements that define a procedure, a
// trigger, a function or a package: what follows their top-level AS is PSQL.
bool hasPsqlBody(const QString& sql);
}  // namespace SqlText
