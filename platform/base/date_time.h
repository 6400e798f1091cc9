#pragma once
// The one date-time value of the system: a day count from 30/12/1899 with the
// time of day, held exactly in ticks of 1/10000 s, the database's own
// precision (other programs write tenths of milliseconds; a value read and
// written back must stay the value read). It is naive (no time zone): a
// value read at 02:30 on the last Sunday of March stays 02:30. 0 is the empty
// date; a time of day alone lies on 30/12/1899.
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QTime>
#include <compare>
#include <cstdint>

class DateTime {
public:
  static constexpr std::int64_t MsPerDay = 86400000;
  static constexpr std::int64_t TicksPerMs = 10;
  static constexpr std::int64_t TicksPerDay = MsPerDay * TicksPerMs;

  constexpr DateTime() = default;
  static constexpr DateTime fromMs(std::int64_t ms) { DateTime d; d.ticks_ = ms * TicksPerMs; return d; }
  static constexpr DateTime fromTicks(std::int64_t ticks) { DateTime d; d.ticks_ = ticks; return d; }
  // The classic double day count; negative values keep their fraction as the
  // time of day (-1.25 is 29/12/1899 06:00). Rounded to the millisecond.
  static DateTime fromDays(double days);
  static DateTime fromDayNumber(std::int64_t day) { return fromTicks(day * TicksPerDay); }
  // Invalid parts raise Error.
  static DateTime fromDate(int year, int month, int day);
  static DateTime fromTime(int hour, int minute, int second = 0, int msec = 0);
  static DateTime fromDateTime(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0);
  static bool isValidDate(int year, int month, int day);
  static DateTime fromQDate(const QDate& d);
  static DateTime fromQTime(const QTime& t);
  // The date and time as shown by the QDateTime, whatever its time spec.
  static DateTime fromQDateTime(const QDateTime& dt);
  static DateTime now();
  static DateTime today();

  // Whole milliseconds (floor): a finer fraction is dropped.
  constexpr std::int64_t ms() const {
    return ticks_ >= 0 ? ticks_ / TicksPerMs : -((-ticks_ + TicksPerMs - 1) / TicksPerMs);
  }
  constexpr std::int64_t ticks() const { return ticks_; }
  double toDays() const;
  // Whole days since 30/12/1899 (floor), and the time of day in whole ms
  // and in ticks.
  std::int64_t dayNumber() const;
  std::int64_t msOfDay() const { return ticksOfDay() / TicksPerMs; }
  std::int64_t ticksOfDay() const;
  DateTime datePart() const { return fromDayNumber(dayNumber()); }
  DateTime timePart() const { return fromTicks(ticksOfDay()); }

  QDate toQDate() const;
  QTime toQTime() const;
  // A QDateTime in UTC spec holding the same wall-clock fields (no shift).
  QDateTime toQDateTime() const;

  int year() const; int month() const; int day() const;
  int hour() const; int minute() const; int second() const; int msec() const;
  // 1 = Monday ... 7 = Sunday.
  int isoDayOfWeek() const;
  // 1 = Sunday ... 7 = Saturday, as the classic DayOfWeek.
  int dayOfWeek() const;

  DateTime addDays(std::int64_t days) const { return fromTicks(ticks_ + days * TicksPerDay); }
  DateTime addMs(std::int64_t ms) const { return fromTicks(ticks_ + ms * TicksPerMs); }
  DateTime addTicks(std::int64_t ticks) const { return fromTicks(ticks_ + ticks); }
  DateTime addSecs(std::int64_t s) const { return fromTicks(ticks_ + s * 1000 * TicksPerMs); }
  // Calendar months; the day is clipped to the month's last day.
  DateTime addMonths(int months) const;
  DateTime addYears(int years) const { return addMonths(years * 12); }

  bool isNull() const { return ticks_ == 0; }

  // Qt format patterns ("dd/MM/yyyy hh:mm:ss").
  QString toString(const QString& qtFormat) const;
  // "dd/mm/yyyy hh:nn:ss.zzz" for logs and messages, a fourth decimal when
  // the value has one.
  QString debugString() const;

  friend constexpr bool operator==(DateTime a, DateTime b) = default;
  friend constexpr auto operator<=>(DateTime a, DateTime b) = default;

private:
  std::int64_t ticks_ = 0;
};

Q_DECLARE_METATYPE(DateTime)
