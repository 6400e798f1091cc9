#pragma once
// The one date-time value of the system: a day count from 30/12/1899 with the
// time of day, held exactly as milliseconds. It is naive (no time zone): a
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

  constexpr DateTime() = default;
  static constexpr DateTime fromMs(std::int64_t ms) { DateTime d; d.ms_ = ms; return d; }
  // The classic double day count; negative values keep their fraction as the
  // time of day (-1.25 is 29/12/1899 06:00). Rounded to the millisecond.
  static DateTime fromDays(double days);
  static DateTime fromDayNumber(std::int64_t day) { return fromMs(day * MsPerDay); }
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

  constexpr std::int64_t ms() const { return ms_; }
  double toDays() const;
  // Whole days since 30/12/1899 (floor), and the time of day in ms.
  std::int64_t dayNumber() const;
  std::int64_t msOfDay() const;
  DateTime datePart() const { return fromDayNumber(dayNumber()); }
  DateTime timePart() const { return fromMs(msOfDay()); }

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

  DateTime addDays(std::int64_t days) const { return fromMs(ms_ + days * MsPerDay); }
  DateTime addMs(std::int64_t ms) const { return fromMs(ms_ + ms); }
  DateTime addSecs(std::int64_t s) const { return fromMs(ms_ + s * 1000); }
  // Calendar months; the day is clipped to the month's last day.
  DateTime addMonths(int months) const;
  DateTime addYears(int years) const { return addMonths(years * 12); }

  bool isNull() const { return ms_ == 0; }

  // Qt format patterns ("dd/MM/yyyy hh:mm:ss").
  QString toString(const QString& qtFormat) const;
  // "dd/mm/yyyy hh:nn:ss.zzz" for logs and messages.
  QString debugString() const;

  friend constexpr bool operator==(DateTime a, DateTime b) = default;
  friend constexpr auto operator<=>(DateTime a, DateTime b) = default;

private:
  std::int64_t ms_ = 0;
};

Q_DECLARE_METATYPE(DateTime)
