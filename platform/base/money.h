#pragma once
// Exact money: a 64-bit integer of ten-thousandths, like the currency type
// the system has always computed with. Amounts never go through a double
// unless a caller asks for one.
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <compare>
#include <cstdint>
#include <optional>

enum class RoundingMode {
  HalfEven,     // banker's rounding: 0.125 -> 0.12, 0.375 -> 0.38
  HalfUp,       // halves away from zero: 0.125 -> 0.13, -0.125 -> -0.13
  HalfDown,     // halves toward zero
  Floor,        // toward minus infinity
  Ceiling,      // toward plus infinity
  TowardZero,   // truncation
  AwayFromZero
};

// Rounds value / divisor to an integer in the given mode (divisor > 0).
std::int64_t roundDivide(__int128 value, __int128 divisor, RoundingMode mode);

class Money {
public:
  static constexpr int Decimals = 4;
  static constexpr std::int64_t Scale = 10000;

  constexpr Money() = default;
  static constexpr Money fromRaw(std::int64_t ticks) { Money m; m.v_ = ticks; return m; }
  static Money fromInt(std::int64_t units);
  // value * 10^-scale (a NUMERIC column's raw value and scale, 0 <= scale <= 18),
  // rounded half-even to four decimals when the scale is finer.
  static Money fromScaled(std::int64_t value, int scale);
  // Nearest money value to a double (half-even on exact ties of the 5th decimal).
  static Money fromDouble(double v);
  // "-1234.5", "0,10", "+3", " 12.345678 " (rounded half-even to four decimals).
  // No group separators, no currency sign. nullopt when unreadable or out of range.
  static std::optional<Money> parse(QStringView text);
  // As parse, but raises Error("Montant invalide : ...") on unreadable text.
  static Money fromString(QStringView text);

  constexpr std::int64_t raw() const { return v_; }
  double toDouble() const { return double(v_) / double(Scale); }
  // Raw value at another scale (for NUMERIC(p, scale) parameters), half-even.
  std::int64_t toScaled(int scale) const;
  std::int64_t truncToInt() const { return v_ / Scale; }

  // "." decimal separator, no group separator: for SQL and files.
  // Trailing zero decimals are dropped down to minDecimals.
  QString toString(int minDecimals = 0) const;
  // Exactly `decimals` decimals (0..4), rounded half-even.
  QString toFixed(int decimals) const;
  // The user's locale: decimal and group separators of QLocale().
  QString toLocaleString(int decimals = 2, bool groupSeparators = true) const;

  Money round(int decimals, RoundingMode mode = RoundingMode::HalfEven) const;

  bool isZero() const { return v_ == 0; }
  int sign() const { return v_ > 0 ? 1 : (v_ < 0 ? -1 : 0); }
  Money abs() const;

  Money operator-() const;
  Money& operator+=(Money o);
  Money& operator-=(Money o);
  friend Money operator+(Money a, Money b) { a += b; return a; }
  friend Money operator-(Money a, Money b) { a -= b; return a; }
  friend Money operator*(Money a, std::int64_t n);
  friend Money operator*(std::int64_t n, Money a) { return a * n; }
  // Products and quotients are rounded to four decimals in the given mode.
  Money mul(Money other, RoundingMode mode = RoundingMode::HalfEven) const;
  Money mul(double factor, RoundingMode mode = RoundingMode::HalfEven) const;
  Money div(std::int64_t n, RoundingMode mode = RoundingMode::HalfEven) const;
  // Ratio of two amounts (for percentages, never for amounts).
  double ratio(Money other) const;

  friend constexpr bool operator==(Money a, Money b) = default;
  friend constexpr auto operator<=>(Money a, Money b) = default;

private:
  std::int64_t v_ = 0;
};

Q_DECLARE_METATYPE(Money)
