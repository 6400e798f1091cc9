#pragma once
// An exact number at the scale the database gave it: a NUMERIC or DECIMAL
// column with more decimals than an amount holds (Money keeps four). It is
// read and written back unchanged, so a row is found again by the value it
// was read with; arithmetic goes through Money (rounded) or double.
#include "platform/base/money.h"
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <compare>
#include <cstdint>
#include <optional>

class Decimal {
public:
  static constexpr int MaxScale = 18;

  constexpr Decimal() = default;
  // value * 10^-scale, 0 <= scale <= 18 (raises Error otherwise).
  static Decimal fromScaled(std::int64_t value, int scale);
  // "-1.234567", "0,5", " +3 ": the scale is the number of decimals written.
  // nullopt when unreadable, beyond 18 decimals or out of range.
  static std::optional<Decimal> parse(QStringView text);

  constexpr std::int64_t raw() const { return raw_; }
  constexpr int scale() const { return scale_; }
  // The raw value at another scale, half-even when coarser; nullopt when it
  // does not fit 64 bits.
  std::optional<std::int64_t> toScaled(int scale) const;
  // Rounded half-even to four decimals.
  Money toMoney() const { return Money::fromScaled(raw_, scale_); }
  double toDouble() const;
  // "." decimal separator, every decimal of the scale ("1.234500").
  QString toString() const;

  // By value: 1.50 equals 1.5.
  friend bool operator==(Decimal a, Decimal b) { return (a <=> b) == 0; }
  friend std::strong_ordering operator<=>(Decimal a, Decimal b);

private:
  std::int64_t raw_ = 0;
  int scale_ = 0;
};

Q_DECLARE_METATYPE(Decimal)
