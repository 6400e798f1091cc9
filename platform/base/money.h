#pragma once
// Exact money: a 64-bit integer of ten-thousandths, like the currency type
// the system has always computed with. Amounts never go through a double
// unless a caller asks for one.
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <compare>
#include <concepts>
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

class Money;

// An exact rate: a fraction of two integers, never a double. A percentage
// read from a NUMERIC column, a VAT rate typed as "5,5", a ratio of days:
//   price.applyRate(Rate::percent(u"5.5").onePlus(), 2, RoundingMode::HalfEven)  // 4.00 -> 4.22
//   flatRate.applyRate(Rate::fraction(daysPresent, daysInPeriod), 2, RoundingMode::HalfEven)
class Rate {
public:
  constexpr Rate() = default;
  // numerator / denominator; raises on a zero denominator.
  static Rate fraction(std::int64_t numerator, std::int64_t denominator);
  // A percentage given as an amount (a NUMERIC column, a typed value): 19.6 -> 0.196.
  static Rate percent(Money percentage);
  // A percentage as text ("19.6", "5,5"); raises Error("Taux invalide : ...") on unreadable text.
  static Rate percent(QStringView percentage);
  // Hundredths of a percent: 1960 -> 0.196.
  static Rate basisPoints(std::int64_t basisPoints);
  // part / whole of two amounts; raises on a zero whole.
  static Rate ratio(Money part, Money whole);

  // 1 + this rate: the factor that adds a VAT rate to a price.
  Rate onePlus() const;
  constexpr std::int64_t numerator() const { return num_; }
  constexpr std::int64_t denominator() const { return den_; }
  // Compares values, not spellings: 1/2 == 2/4.
  friend bool operator==(Rate a, Rate b) { return __int128(a.num_) * b.den_ == __int128(b.num_) * a.den_; }

  // A double can never become a rate by accident.
  template <class N, class D>
    requires std::floating_point<N> || std::floating_point<D>
  static Rate fraction(N, D) = delete;
  template <std::floating_point F> static Rate basisPoints(F) = delete;

private:
  constexpr Rate(std::int64_t n, std::int64_t d) : num_(n), den_(d) {}
  std::int64_t num_ = 0;
  std::int64_t den_ = 1;  // always > 0, the fraction reduced
};

class Money {
public:
  static constexpr int Decimals = 4;
  static constexpr std::int64_t Scale = 10000;

  constexpr Money() = default;
  static constexpr Money fromRaw(std::int64_t ticks) { Money m; m.v_ = ticks; return m; }
  static Money fromInt(std::int64_t units);
  // A double passed for units or ticks would be truncated without a word.
  template <std::floating_point F> static Money fromInt(F) = delete;
  template <std::floating_point F> static Money fromRaw(F) = delete;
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
  Money div(std::int64_t n, RoundingMode mode = RoundingMode::HalfEven) const;
  // The one routine for percentages, VAT rates and ratios of days: this
  // amount times the rate, rounded to `decimals` (0..4) in `mode`, with
  // nothing lost on the way (the product is exact before the rounding).
  Money applyRate(Rate rate, int decimals, RoundingMode mode) const;

  // Multiplying or dividing by a double goes through applyRate and a Rate.
  template <std::floating_point F> Money mul(F, RoundingMode = RoundingMode::HalfEven) const = delete;
  template <std::floating_point F> Money div(F, RoundingMode = RoundingMode::HalfEven) const = delete;

  friend constexpr bool operator==(Money a, Money b) = default;
  friend constexpr auto operator<=>(Money a, Money b) = default;

private:
  std::int64_t v_ = 0;
};

template <std::floating_point F> Money operator*(Money, F) = delete;
template <std::floating_point F> Money operator*(F, Money) = delete;

Q_DECLARE_METATYPE(Money)
