/*
 * Turns typed text into dates and back by the user's locale, and does the date arithmetic for
 * periods, durations and file names. Typed text has a single parser, LireDateSaisie, on which
 * IsDateValide and StrToDateVide both rest; it takes the separator from SeparateurDate and the
 * field order from localeOrder. Both ask QLocale() at each call, so a change of default locale
 * takes effect at once. DateTime() stands for "no date" throughout.
 */
#include "foundation/common/date_routines.h"
#include "platform/base/money.h"
#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <cmath>

namespace {
// The order of day, month and year in the locale's short date format, as
// the indexes of 'd', 'M' and 'y' among the three fields.
struct DateOrder {
  int day = 0, month = 1, year = 2;
};

// Counts each run of the same letter as one field: "M/d/yy" gives month 0, day 1, year 2.
DateOrder localeOrder() {
  const QString f = QLocale().dateFormat(QLocale::ShortFormat);
  DateOrder o;
  int next = 0;
  QChar last;
  for (QChar c : f) {
    const QChar k = c.toLower();
    if ((k == QLatin1Char('d') || k == QLatin1Char('m') || k == QLatin1Char('y')) && k != last) {
      if (k == QLatin1Char('d')) o.day = next;
      else if (k == QLatin1Char('m')) o.month = next;
      else o.year = next;
      ++next;
      last = k;
    } else if (!(k == QLatin1Char('d') || k == QLatin1Char('m') || k == QLatin1Char('y'))) {
      last = QChar();
    }
  }
  // A format without exactly three runs, such as one that also shows the weekday, falls back to
  // day, month, year.
  if (next != 3) return DateOrder();
  return o;
}

const char* const kDayNames[7] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
}  // namespace

QChar SeparateurDate() {
  // The first character that is not a letter: '.' for "d. M. yyyy". The spaces left over are
  // trimmed field by field in LireDateSaisie.
  for (QChar c : QLocale().dateFormat(QLocale::ShortFormat))
    if (!c.isLetter()) return c;
  return QLatin1Char('/');
}

QString DateToStrVide(DateTime date) {
  if (std::fabs(date.toDays()) < 0.99999) return QString();
  const QString sep = SeparateurDate();
  // Day first in every locale; only the separator follows the user's.
  return date.toString(QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy"));
}

std::optional<DateTime> LireDateSaisie(const QString& text) {
  const QStringList parts = text.trimmed().split(SeparateurDate());
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  int values[3] = {0, 0, 0};
  for (int i = 0; i < parts.size(); ++i) {
    const QString p = parts[i].trimmed();
    // At most four characters, so toInt cannot overflow. The check that follows lets through ASCII
    // digits only, which excludes signs and mask underscores.
    if (p.isEmpty() || p.size() > 4) return std::nullopt;
    for (QChar c : p)
      if (c.unicode() < '0' || c.unicode() > '9') return std::nullopt;
    values[i] = p.toInt();
  }
  const DateOrder o = localeOrder();
  const int thisYear = DateTime::today().year();
  int day, month, year;
  if (parts.size() == 2) {
    // Day and month in the locale's order, the year left out.
    const bool dayFirst = o.day < o.month;
    day = values[dayFirst ? 0 : 1];
    month = values[dayFirst ? 1 : 0];
    year = thisYear;
  } else {
    day = values[o.day];
    month = values[o.month];
    year = values[o.year];
    // The number of digits typed decides, not the value: "24" gets a century, "0024" stays year
    // 24.
    if (parts[o.year].trimmed().size() <= 2) {
      // The window is the hundred years from threshold on. In 2024 the threshold is 1974: "80"
      // becomes 1980, "74" 1974, while "73" gives 1973, below the threshold, and moves to 2073.
      const int threshold = thisYear - 50;
      year += threshold / 100 * 100;
      if (year < threshold) year += 100;
    }
  }
  if (!DateTime::isValidDate(year, month, day)) return std::nullopt;
  return DateTime::fromDate(year, month, day);
}

bool IsDateValide(const QString& text) {
  if (text.isEmpty() || text == QLatin1String("__/__/__") || text == QLatin1String("__/__/____")) return false;
  return LireDateSaisie(text).has_value();
}

// An empty field and an invalid date give the same result; IsDateValide is needed to refuse the
// second.
DateTime StrToDateVide(const QString& text) {
  bool digit = false;
  for (QChar c : text)
    if (c.unicode() >= '0' && c.unicode() <= '9') digit = true;
  if (!digit) return DateTime();
  return LireDateSaisie(text).value_or(DateTime());
}

DateTime AjouteUnAn(DateTime date) { return date.datePart().addYears(1); }

DateTime AjouteUnAnDebutPeriode(DateTime date) {
  const DateTime jour = date.datePart();
  // The period before this one now ends on 28 February, so the next must start on 1 March to leave
  // no gap.
  if (jour.month() == 2 && jour.day() == 29) return DateTime::fromDate(jour.year() + 1, 3, 1);
  return AjouteUnAn(jour);
}

// February's end is recognised by its next day being in March, which holds for the 28th or the
// 29th according to the year. 28 February 2027 gives 1 March 2028 less one day, the 29th; 28
// February 2028 is not an end and gives 28 February 2029.
DateTime AjouteUnAnFinPeriode(DateTime date) {
  const DateTime jour = date.datePart();
  // The last day of February: the day before 1 March of the next year.
  if (jour.month() == 2 && jour.addDays(1).month() == 3) return DateTime::fromDate(jour.year() + 1, 3, 1).addDays(-1);
  return AjouteUnAn(jour);
}

int TimeToMinutes(DateTime time) {
  // Halves go to the even minute: 1:30:30 gives 90, 1:31:30 gives 92.
  return int(roundDivide(time.ms(), 60000, RoundingMode::HalfEven));
}

std::int64_t TimeToMillisecondes(DateTime time) { return time.ms(); }

// The largest quint16, 65535 seconds, is 18:12:15, so the result stays within one day.
DateTime SecondesToTime(quint16 seconds) { return DateTime::fromMs(std::int64_t(seconds) * 1000); }

int MinutesEntre(DateTime a, DateTime b) {
  // The sign is dropped before dividing, and the division truncates: 90 minutes 59 seconds is 90
  // in both directions.
  const std::int64_t d = a.ms() - b.ms();
  return int((d < 0 ? -d : d) / 60000);
}

int JourSemaineIso(DateTime date) { return date.isoDayOfWeek(); }
int JourSemaineIso2(DateTime date) { return JourSemaineIso(date); }

QString NomJourSemaine(DateTime date) { return QString::fromLatin1(kDayNames[JourSemaineIso(date) - 1]); }

QString HorodatageFichier(DateTime when) {
  if (when.isNull()) when = DateTime::now();
  // The H is quoted to be copied as a letter, not read as an hour field. It also avoids a colon,
  // which Windows refuses in file names.
  return when.toString(QStringLiteral("yyyy.MM.dd_hh'H'mm"));
}

int AnneeDe(DateTime date) { return (date.isNull() ? DateTime::now() : date).year(); }

QString TMoisConvert::MoisToStr(int month) {
  if (month < 1 || month > 12) return QStringLiteral("mois ??");
  return QLocale().monthName(month, QLocale::LongFormat);
}

int TZylDateTime::MoisDe(DateTime date) { return date.month(); }
