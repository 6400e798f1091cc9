/*
 * Turns a date into a school calendar and writes it into the general settings. schoolCalendarOf
 * derives the year, the quarter and their limits, and weekdaysBetween counts the days of each
 * quarter. fillDefaultRows then makes sure a settings row exists before completing it, with a
 * single commit at the end.
 */
#include "platform/db/schema_defaults.h"
#include "platform/db/garde_ecriture.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace Schema {

namespace {
// Both ends count, and holidays are not taken out: 1 January to 31 March 2024 is 91 days from a
// Monday, 13 whole weeks, so 65.
int weekdaysBetween(const QDate& first, const QDate& last) {
  int n = 0;
  for (QDate d = first; d <= last; d = d.addDays(1))
    if (d.dayOfWeek() <= 5) ++n;
  return n;
}
}  // namespace

SchoolCalendar schoolCalendarOf(const QDate& day) {
  SchoolCalendar c;
  c.annee = day.month() >= 9 ? day.year() : day.year() - 1;
  c.debut = {QDate(c.annee, 9, 1), QDate(c.annee + 1, 1, 1), QDate(c.annee + 1, 4, 1)};
  c.fin = {QDate(c.annee, 12, 31), QDate(c.annee + 1, 3, 31), QDate(c.annee + 1, 7, 5)};
  if (day.month() >= 9)
    c.trimestre = 1;
  else if (day.month() <= 3)
    c.trimestre = 2;
  else
    c.trimestre = 3;
  for (int i = 0; i < 3; ++i) c.jours[i] = weekdaysBetween(c.debut[i], c.fin[i]);
  return c;
}

void fillDefaultRows(Attachment& att, const QDate& today) {
  const EcritureHorsEnregistrement schema(MotifHorsEnregistrement::Schema);
  const SchoolCalendar c = schoolCalendarOf(today);
  Transaction tr(att);
  // The row is inserted with year 0 on purpose: that is what makes the update below pick it up.
  if (selectValue(tr, QStringLiteral("select count(*) from PARAMETRES_GENERAUX")).toLongLong() == 0)
    executeSql(tr, QStringLiteral("insert into PARAMETRES_GENERAUX (ID, ANNEECOURANTE, TRIMESTRECOURANT, "
                                  "MAIN_ETABLISSEMENT, USE_LOGIN) values (1, 0, 0, 0, 0)"));
  const QString yearUnset = QStringLiteral(" where coalesce(ANNEECOURANTE, 0) = 0");
  // A stored day count of 0 is taken as empty, hence the nullif. The quarter and the year are
  // overwritten, since a year of 0 makes the stored quarter meaningless.
  executeSql(tr, QStringLiteral("update PARAMETRES_GENERAUX set "
                                "DEBUTT1 = coalesce(DEBUTT1, ?), FINT1 = coalesce(FINT1, ?), "
                                "DEBUTT2 = coalesce(DEBUTT2, ?), FINT2 = coalesce(FINT2, ?), "
                                "DEBUTT3 = coalesce(DEBUTT3, ?), FINT3 = coalesce(FINT3, ?), "
                                "NJOURST1 = coalesce(nullif(NJOURST1, 0), ?), "
                                "NJOURST2 = coalesce(nullif(NJOURST2, 0), ?), "
                                "NJOURST3 = coalesce(nullif(NJOURST3, 0), ?), "
                                "TRIMESTRECOURANT = ?, ANNEECOURANTE = ?") +
                     yearUnset,
             {c.debut[0], c.fin[0], c.debut[1], c.fin[1], c.debut[2], c.fin[2], c.jours[0], c.jours[1], c.jours[2],
              c.trimestre, c.annee});
  executeSql(tr, QStringLiteral("update PARAMETRES_GENERAUX set CAFET_LIEE = 0 where CAFET_LIEE is null"));
  tr.commit();
}

}  // namespace Schema
