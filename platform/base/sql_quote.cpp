/*
 * Turns strings into SQL literals and delimited identifiers by doubling the delimiter inside them,
 * and tests whether a name is a plain identifier.
 */
#include "platform/base/sql_quote.h"
#include "platform/base/errors.h"

QString QuotedStr(QStringView text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QLatin1Char('\'');
  for (QChar c : text) {
    if (c == QLatin1Char('\'')) out += QLatin1Char('\'');
    out += c;
  }
  out += QLatin1Char('\'');
  return out;
}

QString QuotedIdentifier(QStringView name) {
  QString out;
  out.reserve(name.size() + 2);
  out += QLatin1Char('"');
  for (QChar c : name) {
    if (c == QLatin1Char('"')) out += QLatin1Char('"');
    out += c;
  }
  out += QLatin1Char('"');
  return out;
}

bool IsSqlIdentifier(QStringView name) {
  // The loop below would accept an empty name.
  if (name.isEmpty()) return false;
  for (QChar c : name) {
    const char16_t u = c.unicode();
    // Compares code units because QChar's letter test would also accept accented letters such as
    // é.
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$';
    if (!ok) return false;
  }
  return true;
}

QString CheckSqlIdentifier(const QString& name) {
  if (!IsSqlIdentifier(name)) throw Error(QStringLiteral("Identifiant SQL invalide : \"%1\"").arg(name));
  return name;
}
