/*
 * Scans SQL text without a full grammar, in order to turn named parameters into the positional "?"
 * the engine expects. The SqlText functions step over literals, comments and blanks and recognise
 * statements that carry a PSQL body. parse() builds on them to copy the text while collecting
 * parameter names, and parseNamedParameters() puts a mutex-guarded table in front of it. Positions
 * are indexes into the string, and a skipping function that returns its own start index found
 * nothing to skip.
 */
#include "platform/db/sql_text.h"
#include "platform/db/statement.h"
#include <QtCore/QHash>
#include <QtCore/QMutex>

namespace SqlText {

bool isIdentStart(QChar c) {
  return c.isLetter() || c == QLatin1Char('_');
}

// Digits and "$" may follow but not start a name, so RDB$DATABASE is one word.
bool isIdentChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

namespace {
QChar closingOf(QChar open) {
  switch (open.unicode()) {
    case '(': return QLatin1Char(')');
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '<': return QLatin1Char('>');
    default: return open;
  }
}

// Past a quoted run opened at i by `quote`, where a doubled quote stands for one.
int skipDoubled(const QString& s, int i, QChar quote) {
  const int n = s.size();
  int j = i + 1;
  while (j < n) {
    if (s[j] == quote) {
      if (j + 1 < n && s[j + 1] == quote) {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
  return n;
}
}  // namespace

// Returns the index after the literal, quoted name or comment that starts at i, or i itself when
// none does. Unterminated ones reach to the end of the text.
int skipQuotedOrComment(const QString& s, int i) {
  const int n = s.size();
  if (i >= n) return i;
  const QChar c = s[i];
  if (c == QLatin1Char('\'') || c == QLatin1Char('"')) return skipDoubled(s, i, c);
  if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
    const int eol = s.indexOf(QLatin1Char('\n'), i + 2);
    // The newline is not part of the comment; callers meet it next as an ordinary blank.
    return eol < 0 ? n : eol;
  }
  if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
    const int end = s.indexOf(QLatin1String("*/"), i + 2);
    return end < 0 ? n : end + 2;
  }
  // Firebird's alternative literal: q'{it's}' (any delimiter, brackets paired).
  if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n && s[i + 1] == QLatin1Char('\'') &&
      (i == 0 || !isIdentChar(s[i - 1]))) {
    const QChar close = closingOf(s[i + 2]);
    for (int j = i + 3; j + 1 < n; ++j)
      if (s[j] == close && s[j + 1] == QLatin1Char('\'')) return j + 2;
    return n;
  }
  return i;
}

int skipBlanksAndComments(const QString& s, int i) {
  const int n = s.size();
  while (i < n) {
    if (s[i].isSpace()) {
      ++i;
      continue;
    }
    // Quotes are tested out beforehand, since skipQuotedOrComment() would also jump over literals.
    // A lone "-" or "/" comes back unmoved and ends the loop.
    const bool comment = s[i] == QLatin1Char('-') || s[i] == QLatin1Char('/');
    const int j = comment ? skipQuotedOrComment(s, i) : i;
    if (j == i) break;
    i = j;
  }
  return i;
}

// Gives up to `count` words in upper case, stopping early at the first thing that is not a word,
// such as a parenthesis or a quoted name.
QStringList leadingWords(const QString& s, int count) {
  QStringList words;
  int i = 0;
  while (words.size() < count) {
    i = skipBlanksAndComments(s, i);
    if (i >= s.size() || !isIdentStart(s[i])) break;
    const int start = i;
    while (i < s.size() && isIdentChar(s[i])) ++i;
    words << s.mid(start, i - start).toUpper();
  }
  return words;
}

bool hasPsqlBody(const QString& sql) {
  // Four words are enough for the longest form, CREATE OR ALTER PROCEDURE.
  const QStringList w = leadingWords(sql, 4);
  if (w.isEmpty()) return false;
  auto isRoutine = [](const QString& word) {
    return word == QLatin1String("PROCEDURE") || word == QLatin1String("TRIGGER") ||
           word == QLatin1String("FUNCTION") || word == QLatin1String("PACKAGE");
  };
  const QString& first = w[0];
  if (first == QLatin1String("EXECUTE")) return w.size() > 1 && w[1] == QLatin1String("BLOCK");
  if (first == QLatin1String("ALTER") || first == QLatin1String("RECREATE")) return w.size() > 1 && isRoutine(w[1]);
  if (first == QLatin1String("CREATE")) {
    if (w.size() > 1 && isRoutine(w[1])) return true;
    return w.size() > 3 && w[1] == QLatin1String("OR") && w[2] == QLatin1String("ALTER") && isRoutine(w[3]);
  }
  return false;
}

}  // namespace SqlText

namespace {
// Rewrites each ":name" to "?" and records the names in order, one entry per occurrence. "a = :id
// or b = ? or c = :id" becomes "a = ? or b = ? or c = ?" with the names ID, empty, ID.
ParsedSql parse(const QString& sql) {
  using namespace SqlText;
  ParsedSql out;
  // Fast path: nothing that can be a parameter.
  if (!sql.contains(QLatin1Char(':')) && !sql.contains(QLatin1Char('?'))) {
    out.sql = sql;
    return out;
  }
  const bool psql = hasPsqlBody(sql);
  const int n = sql.size();
  out.sql.reserve(n);
  int depth = 0;
  int i = 0;
  while (i < n) {
    // Must come before any other test, so that a ":" or "?" inside a literal or comment is copied
    // untouched.
    const int skipped = skipQuotedOrComment(sql, i);
    if (skipped != i) {
      out.sql += QStringView(sql).mid(i, skipped - i);
      i = skipped;
      continue;
    }
    const QChar c = sql[i];
    if (c == QLatin1Char('(')) ++depth;
    else if (c == QLatin1Char(')')) --depth;
    if (c == QLatin1Char('?')) {
      // A plain "?" gets an empty name, which keeps the list in step with the markers.
      out.names << QString();
      out.sql += c;
      ++i;
    } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(sql[i + 1])) {
      int j = i + 1;
      while (j < n && isIdentChar(sql[j])) ++j;
      out.names << sql.mid(i + 1, j - i - 1).toUpper();
      out.sql += QLatin1Char('?');
      i = j;
    } else if (isIdentStart(c)) {
      int j = i;
      while (j < n && isIdentChar(sql[j])) ++j;
      const QStringView word = QStringView(sql).mid(i, j - i);
      out.sql += word;
      i = j;
      // The routine's body: its ":x" are PSQL variables, not parameters.
      if (psql && depth == 0 && word.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
        out.sql += QStringView(sql).mid(i);
        break;
      }
    } else {
      out.sql += c;
      ++i;
    }
  }
  return out;
}
}  // namespace

// Datasets hand the same few texts over and over (each reopening parses its
// parameters again), so the result is kept per text; a full table is simply
// dropped. The table is never destroyed: a dataset may still be closed or
// reset while the program's static objects are torn down.
ParsedSql parseNamedParameters(const QString& sql) {
  struct Memo {
    QMutex verrou;
    QHash<QString, ParsedSql> vus;
  };
  static Memo* const memo = new Memo;
  {
    QMutexLocker garde(&memo->verrou);
    // The result is copied out while the lock is held, since another thread may clear the table
    // right after.
    if (const auto it = memo->vus.constFind(sql); it != memo->vus.cend()) return *it;
  }
  // Parsing runs without the lock. Two threads may parse the same new text at once; both get equal
  // results and the second insert just replaces the first.
  ParsedSql out = parse(sql);
  QMutexLocker garde(&memo->verrou);
  if (memo->vus.size() >= 2048) memo->vus.clear();
  memo->vus.insert(sql, out);
  return out;
}
