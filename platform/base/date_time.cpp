/*
 * Turns calendar fields, double day counts and Qt values into one signed tick count and back.
 * Building from fields goes through the validating fromDate and fromTime, whose ticks simply add
 * up. Reading goes through dayNumber and ticksOfDay, which split the count by floor division, so
 * the time of day stays non-negative before 1899 too. The calendar helpers count from 1970, so
 * kEpochOffset is applied at each crossing.
 */
#include "platform/base/date_time.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include <cmath>

namespace {
// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, so a leap day comes last and
  // shifts no later month. 01/01/1970 becomes year 1969: era 4, yoe 369, doy 306, doe 135080, and
  // 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out of the day within the 400-year era before dividing by 365. The last
  // term keeps the era's final day, 146096, in year 399 instead of 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = int(y + (month <= 2));
}

constexpr std::int64_t kEpochOffset = 25569;  // 30/12/1899 -> 01/01/1970

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Division truncates toward zero, so an inexact quotient of operands with opposite signs is
  // lowered by one: -1 / 10 gives 0, then -1.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return days[m - 1];
}
}  // namespace

bool DateTime::isValidDate(int year, int month, int day) {
  // The month must be tested before daysInMonth is called, since that function indexes its table
  // with month - 1.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

DateTime DateTime::fromDate(int year, int month, int day) {
  if (!isValidDate(year, month, day))
    throw Error(QStringLiteral("Date invalide : %1/%2/%3").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(year));
  return fromDayNumber(daysFromCivil(year, unsigned(month), unsigned(day)) + kEpochOffset);
}

DateTime DateTime::fromTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    throw Error(QStringLiteral("Heure invalide : %1:%2:%3").arg(hour).arg(minute).arg(second));
  return fromMs(((std::int64_t(hour) * 60 + minute) * 60 + second) * 1000 + msec);
}

DateTime DateTime::fromDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  return fromTicks(fromDate(year, month, day).ticks_ + fromTime(hour, minute, second, msec).ticks_);
}

DateTime DateTime::fromDays(double days) {
  if (!std::isfinite(days)) throw Error(QStringLiteral("Date invalide"));
  const double whole = std::trunc(days);
  // The fraction loses its sign and is added forward: -1.25 gives day -1 plus 21600000 ms, which
  // is 06:00. Hence -0.25 and 0.25 give the same value, and a fraction rounding up to a full day
  // carries into the next.
  const double frac = std::fabs(days - whole);
  const std::int64_t msOfDay = std::llround(frac * double(MsPerDay));
  return fromMs(std::int64_t(whole) * MsPerDay + msOfDay);
}

double DateTime::toDays() const {
  const std::int64_t day = dayNumber();
  const double frac = double(ticksOfDay()) / double(TicksPerDay);
  // Negative days keep the time of day as a positive fraction.
  return day >= 0 ? double(day) + frac : double(day) - frac;
}

std::int64_t DateTime::dayNumber() const { return floorDiv(ticks_, TicksPerDay); }
std::int64_t DateTime::ticksOfDay() const { return ticks_ - dayNumber() * TicksPerDay; }

DateTime DateTime::fromQDate(const QDate& d) {
  if (!d.isValid()) return DateTime();
  return fromDate(d.year(), d.month(), d.day());
}

DateTime DateTime::fromQTime(const QTime& t) {
  if (!t.isValid()) return DateTime();
  return fromTime(t.hour(), t.minute(), t.second(), t.msec());
}

DateTime DateTime::fromQDateTime(const QDateTime& dt) {
  if (!dt.isValid()) return DateTime();
  return fromTicks(fromQDate(dt.date()).ticks_ + fromQTime(dt.time()).ticks_);
}

namespace {
// A function-local static is built on first use, so the clock exists even if another static
// initialiser asks for it.
std::function<DateTime()>& clockOverride() {
  static std::function<DateTime()> clock;
  return clock;
}
[[maybe_unused]] const bool clockResetRegistered = RegisterProgramStateReset([] { clockOverride() = nullptr; });
}  // namespace

void SetClock(std::function<DateTime()> clock) { clockOverride() = std::move(clock); }

DateTime DateTime::now() {
  if (const auto& clock = clockOverride()) return clock();
  return fromQDateTime(QDateTime::currentDateTime());
}
DateTime DateTime::today() { return now().datePart(); }

QDate DateTime::toQDate() const {
  int y, m, d;
  civilFromDays(dayNumber() - kEpochOffset, y, m, d);
  return QDate(y, m, d);
}

QTime DateTime::toQTime() const { return QTime::fromMSecsSinceStartOfDay(int(msOfDay())); }

QDateTime DateTime::toQDateTime() const { return QDateTime(toQDate(), toQTime(), Qt::UTC); }

int DateTime::year() const { int y, m, d; civilFromDays(dayNumber() - kEpochOffset, y, m, d); return y; }
int DateTime::month() const { int y, m, d; civilFromDays(dayNumber() - kEpochOffset, y, m, d); return m; }
int DateTime::day() const { int y, m, d; civilFromDays(dayNumber() - kEpochOffset, y, m, d); return d; }
int DateTime::hour() const { return int(msOfDay() / 3600000); }
int DateTime::minute() const { return int(msOfDay() / 60000 % 60); }
int DateTime::second() const { return int(msOfDay() / 1000 % 60); }
int DateTime::msec() const { return int(msOfDay() % 1000); }

// Day 0 gives 5 + 1 = 6. The second modulo brings negative remainders back into 0..6: day -6 gives
// -1, then 6, so 7.
int DateTime::isoDayOfWeek() const {
  // 30/12/1899 was a Saturday (6).
  return int(((dayNumber() + 5) % 7 + 7) % 7) + 1;
}

int DateTime::dayOfWeek() const { return isoDayOfWeek() % 7 + 1; }

DateTime DateTime::addMonths(int months) const {
  int y, m, d;
  civilFromDays(dayNumber() - kEpochOffset, y, m, d);
  // Counts months from year 0 so that a shift crosses years in either direction. 29/02/2024 minus
  // 14 months gives 24275, which splits into year 2022 and month 12. A resulting year outside
  // 1..9999 makes fromDate throw.
  std::int64_t total = std::int64_t(y) * 12 + (m - 1) + months;
  int ny = int(floorDiv(total, 12));
  int nm = int(total - std::int64_t(ny) * 12) + 1;
  int nd = std::min(d, daysInMonth(ny, nm));
  return fromTicks(fromDate(ny, nm, nd).ticks_ + ticksOfDay());
}

QString DateTime::toString(const QString& qtFormat) const {
  return QDateTime(toQDate(), toQTime(), Qt::UTC).toString(qtFormat);
}

QString DateTime::debugString() const {
  QString text = toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz"));
  // Qt's format stops at milliseconds, so the remaining tick, 1 to 9, is appended as a fourth
  // decimal; zero adds nothing.
  if (const std::int64_t tenth = ticksOfDay() % TicksPerMs) text += QString::number(tenth);
  return text;
}

namespace {
const int kDateTimeMetaType = qRegisterMetaType<DateTime>("DateTime");
}
