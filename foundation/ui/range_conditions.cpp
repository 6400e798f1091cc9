/*
 * Builds the SQL condition and the matching readable text for a date range or a time range. Date
 * bounds are left to SQLDateBetween, time bounds are written here. An empty text from the time
 * functions means that no bound was set.
 */
#include "foundation/ui/range_conditions.h"
#include "foundation/common/sql_helpers.h"
#include "platform/base/sql_quote.h"

namespace {
QString jour(DateTime d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
// Seconds are cut, not rounded: 11:30:45 becomes 11:30 in the condition and in the label.
QString heure(DateTime t) { return t.timePart().toString(QStringLiteral("hh:mm")); }
}  // namespace

QString DateBetweenSQLCondition(const QString& field, DateTime debut, DateTime fin, bool withAnd) {
  const QString condition = SQLDateBetween(field, debut, fin);
  return withAnd ? QStringLiteral(" AND ") + condition : condition;
}

QString DateBetweenSelectionLabel(const QString& label, const QString& field, DateTime debut, DateTime fin,
                                  const QString& suffix) {
  return (label.isEmpty() ? field : label) + QStringLiteral(" du ") + jour(debut) + QStringLiteral(" au ") + jour(fin) +
         suffix;
}

QString TimeBetweenSQLCondition(const QString& field, std::optional<DateTime> debut, std::optional<DateTime> fin,
                                bool withAnd) {
  // Returning before the AND is added keeps the caller's query from ending in a dangling AND.
  if (!debut && !fin) return {};
  // Lower-casing lets CAST(... AS TIME) match too, which saves a second cast.
  const QString expression = field.toLower().contains(QLatin1String("as time"))
                                 ? field
                                 : QStringLiteral(" cast(") + field + QStringLiteral(" as TIME) ");
  QString condition = QStringLiteral(" ( ") + expression;
  // BETWEEN includes both ends, unlike the single bounds below, which leave out the bound itself.
  if (debut && fin)
    condition += QStringLiteral(" BETWEEN ") + QuotedStr(heure(*debut)) + QStringLiteral(" AND ") + QuotedStr(heure(*fin));
  else if (fin)
    condition += QStringLiteral(" < ") + QuotedStr(heure(*fin));
  else
    condition += QStringLiteral(" > ") + QuotedStr(heure(*debut));
  condition += QStringLiteral(")");
  return withAnd ? QStringLiteral(" AND ") + condition : condition;
}

QString TimeBetweenSelectionLabel(const QString& label, std::optional<DateTime> debut, std::optional<DateTime> fin) {
  if (debut && fin) return label + QStringLiteral(" entre ") + heure(*debut) + QStringLiteral(" et ") + heure(*fin);
  if (debut) return label + QStringLiteral(" supèrieur à ") + heure(*debut);
  if (fin) return label + QStringLiteral(" infèrieur à ") + heure(*fin);
  return {};
}

bool HeuresEnDesordre(std::optional<DateTime> debut, std::optional<DateTime> fin) {
  // Dates are ignored: a start on the 2nd at 08:00 and an end on the 1st at 09:00 are in order.
  return debut && fin && fin->timePart() <= debut->timePart();
}
