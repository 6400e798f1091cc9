/*
 * Joins the conditions of filter controls into one WHERE text and writes identifiers as SQL, where
 * a single non-numeric one makes the whole list raise.
 */
#include "foundation/ui/sql_condition.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include <QtCore/QStringList>

void AppendControlSQLCondition(QString& where, const ISQLCondition& control) {
  if (!where.isEmpty())
    where += control.GetSQLCondition(true);
  else
    where = control.GetSQLCondition(false);
}

QString IdentifierToSQL(const QString& id, bool stringIdentifiers) {
  if (stringIdentifiers) return QuotedStr(id);
  bool ok = false;
  const qlonglong value = id.trimmed().toLongLong(&ok);
  if (!ok) throw Error(QStringLiteral("Identifiant non numérique dans un filtre : \"%1\"").arg(id));
  // Writes the parsed number and not the text received: " 007 " becomes 7.
  return QString::number(value);
}

QString IdentifiersToSQL(const QStringList& ids, bool stringIdentifiers) {
  QStringList out;
  out.reserve(ids.size());
  for (const QString& id : ids) out << IdentifierToSQL(id, stringIdentifiers);
  return out.join(QLatin1Char(','));
}
