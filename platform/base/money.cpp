/*
 * Does exact decimal arithmetic on a 64-bit count of ten-thousandths ("ticks"). Calculations widen
 * to 128 bits, lose digits through roundDivide, and are narrowed with a range check that throws
 * instead of wrapping. A rate is a reduced fraction that meets an amount in applyRate, where the
 * multiplication comes before the single division. Text goes through parse, which reports failure
 * as an empty optional; fromString, fromDouble and the text form of Rate::percent turn that into
 * an Error.
 */
#include "platform/base/money.h"
#include "platform/base/errors.h"
#include <QtCore/QLocale>
#include <cmath>
#include <limits>

namespace {
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::int64_t checked(__int128 v) {
  // The test has to come before the cast, which would silently drop the high bits.
  if (v > kMax || v < kMin) throw Error(QStringLiteral("Dépassement de capacité sur un montant"));
  return std::int64_t(v);
}

// Returns 1 for n = 0. 10^38 is the last power that fits in 128 bits.
__int128 pow10i(int n) {
  __int128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}
}  // namespace

std::int64_t roundDivide(__int128 value, __int128 divisor, RoundingMode mode) {
  if (divisor <= 0) throw Error(QStringLiteral("Division par zéro"));
  __int128 q = value / divisor;   // truncated toward zero
  __int128 r = value % divisor;   // same sign as value
  if (r == 0) return checked(q);
  const int sign = value < 0 ? -1 : 1;
  // Doubling the remainder finds the half without dividing, so an odd divisor, which has no
  // integer half, needs no special case.
  const __int128 twice = (r < 0 ? -r : r) * 2;
  bool away = false;  // move one unit away from zero
  switch (mode) {
    case RoundingMode::TowardZero: away = false; break;
    case RoundingMode::AwayFromZero: away = true; break;
    case RoundingMode::Floor: away = sign < 0; break;
    case RoundingMode::Ceiling: away = sign > 0; break;
    case RoundingMode::HalfUp: away = twice >= divisor; break;
    case RoundingMode::HalfDown: away = twice > divisor; break;
    case RoundingMode::HalfEven:
      // On an exact tie the parity of q decides: 1250 / 100 leaves 50 with q = 12, even, so 12
      // stays; 3750 / 100 has q = 37, odd, and goes to 38.
      away = twice > divisor || (twice == divisor && (q % 2) != 0);
      break;
  }
  // The sign comes from value because q may be 0: -1 / 2 truncates to 0, and Floor must still give
  // -1.
  if (away) q += sign;
  return checked(q);
}

Money Money::fromInt(std::int64_t units) { return fromRaw(checked(__int128(units) * Scale)); }

// A coarser scale is multiplied up exactly; a finer one is rounded. 1234567 at scale 6 is divided
// by 100 and becomes 12346 ticks, 1.2346. The limit of 18 keeps the products within 128 bits.
Money Money::fromScaled(std::int64_t value, int scale) {
  if (scale < 0 || scale > 18) throw Error(QStringLiteral("Échelle numérique non gérée : %1").arg(scale));
  if (scale <= Decimals) return fromRaw(checked(__int128(value) * pow10i(Decimals - scale)));
  return fromRaw(roundDivide(value, pow10i(scale - Decimals), RoundingMode::HalfEven));
}

Money Money::fromDouble(double v) {
  if (!std::isfinite(v)) throw Error(QStringLiteral("Montant invalide"));
  // Through the shortest decimal text of the double, so 0.1 stays 0.1000.
  const QString text = QString::number(v, 'f', 8);
  auto m = parse(text);
  // The text of a finite double is well formed, so parse can fail here only because the amount is
  // out of range.
  if (!m) throw Error(QStringLiteral("Dépassement de capacité sur un montant"));
  return *m;
}

std::optional<Money> Money::parse(QStringView text) {
  QStringView t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool negative = false;
  qsizetype i = 0;
  if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
    negative = t[0] == QLatin1Char('-');
    ++i;
  }
  __int128 whole = 0;
  __int128 frac = 0;
  int fracDigits = 0;
  bool anyDigit = false;
  bool inFrac = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give nonsense.
    if (c.isDigit() && c.unicode() < 128) {
      anyDigit = true;
      if (inFrac) {
        if (fracDigits < 30) { frac = frac * 10 + (c.unicode() - '0'); ++fracDigits; }
      } else {
        whole = whole * 10 + (c.unicode() - '0');
        // Leaving at the first excess keeps a very long run of digits from overflowing the 128-bit
        // accumulator.
        if (whole > __int128(kMax)) return std::nullopt;
      }
    } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !inFrac) {
      // A second separator falls through to the rejection below, so "1.2.3" is unreadable.
      inFrac = true;
    } else {
      return std::nullopt;
    }
  }
  // Refuses a lone sign or separator, while ".5" and "5." are accepted.
  if (!anyDigit) return std::nullopt;
  __int128 ticks = whole * Scale;
  if (fracDigits <= Decimals) {
    // Pads the decimals to four: "12.5" gives 120000 + 5 * 1000 = 125000 ticks.
    ticks += frac * pow10i(Decimals - fracDigits);
  } else {
    const __int128 scaledFrac = frac;  // at 10^fracDigits
    const __int128 total = whole * pow10i(fracDigits) + scaledFrac;
    const __int128 signedTotal = negative ? -total : total;
    try {
      return fromRaw(roundDivide(signedTotal, pow10i(fracDigits - Decimals), RoundingMode::HalfEven));
    } catch (const Error&) {
      // roundDivide throws when the result is out of range, but parse promises an empty optional
      // for that.
      return std::nullopt;
    }
  }
  if (negative) ticks = -ticks;
  // Checked after the sign is applied, since the negative range reaches one tick further than the
  // positive one.
  if (ticks > kMax || ticks < kMin) return std::nullopt;
  return fromRaw(std::int64_t(ticks));
}

Money Money::fromString(QStringView text) {
  auto m = parse(text);
  if (!m) throw Error(QStringLiteral("Montant invalide : %1").arg(text.toString()));
  return *m;
}

std::int64_t Money::toScaled(int scale) const {
  if (scale < 0 || scale > 18) throw Error(QStringLiteral("Échelle numérique non gérée : %1").arg(scale));
  if (scale >= Decimals) return checked(__int128(v_) * pow10i(scale - Decimals));
  return roundDivide(v_, pow10i(Decimals - scale), RoundingMode::HalfEven);
}

// Unlike toScaled, clamps an unsupported number of decimals instead of throwing.
QString Money::toFixed(int decimals) const {
  if (decimals < 0) decimals = 0;
  if (decimals > Decimals) decimals = Decimals;
  const std::int64_t units = roundDivide(v_, pow10i(Decimals - decimals), RoundingMode::HalfEven);
  // Taken from the rounded value, so -0.5 with no decimals prints "0" and not "-0".
  const bool negative = units < 0;
  // Magnitude as unsigned so the smallest value prints too.
  const unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
  unsigned long long div = 1;
  for (int i = 0; i < decimals; ++i) div *= 10;
  QString s = QString::number(mag / div);
  // The padding keeps leading zeros: 5 hundredths must print as ".05", not ".5".
  if (decimals > 0) s += QLatin1Char('.') + QString::number(mag % div).rightJustified(decimals, QLatin1Char('0'));
  if (negative) s.prepend(QLatin1Char('-'));
  return s;
}

QString Money::toString(int minDecimals) const {
  QString s = toFixed(Decimals);
  const qsizetype dot = s.indexOf(QLatin1Char('.'));
  qsizetype keep = s.size();
  while (keep > dot + 1 + minDecimals && s[keep - 1] == QLatin1Char('0')) --keep;
  if (keep == dot + 1) keep = dot;  // no decimals left: drop the point
  return s.left(keep);
}

// Only the whole part goes through QLocale, as an integer, so no digit passes through a double.
// The sign is handled apart because "-0.50" has a whole part of 0, which would lose it.
QString Money::toLocaleString(int decimals, bool groupSeparators) const {
  QLocale loc;
  if (!groupSeparators) loc.setNumberOptions(loc.numberOptions() | QLocale::OmitGroupSeparator);
  else loc.setNumberOptions(loc.numberOptions() & ~QLocale::OmitGroupSeparator);
  const QString plain = toFixed(decimals);  // exact digits
  const bool negative = plain.startsWith(QLatin1Char('-'));
  const QString digits = negative ? plain.mid(1) : plain;
  const qsizetype dot = digits.indexOf(QLatin1Char('.'));
  const QString whole = dot < 0 ? digits : digits.left(dot);
  QString out = loc.toString(whole.toULongLong());
  if (dot >= 0) out += loc.decimalPoint() + digits.mid(dot + 1);
  if (negative) out.prepend(loc.negativeSign());
  return out;
}

// Divides by the tick value of the last kept decimal, then multiplies back: 2.5 to 0 decimals is
// 25000 / 10000, a tie that goes to 2, then 20000 ticks. Negative decimals round to tens, hundreds
// and so on.
Money Money::round(int decimals, RoundingMode mode) const {
  if (decimals >= Decimals) return *this;
  if (decimals < -14) decimals = -14;
  const __int128 unit = pow10i(Decimals - decimals);
  return fromRaw(checked(__int128(roundDivide(v_, unit, mode)) * unit));
}

Money Money::abs() const { return v_ < 0 ? -*this : *this; }

// Widened before negating, because the smallest 64-bit value has no positive counterpart; abs()
// throws for it through this operator.
Money Money::operator-() const { return fromRaw(checked(-__int128(v_))); }
// checked() throws before the assignment, so a failed addition leaves the amount unchanged.
Money& Money::operator+=(Money o) { v_ = checked(__int128(v_) + o.v_); return *this; }
Money& Money::operator-=(Money o) { v_ = checked(__int128(v_) - o.v_); return *this; }
Money operator*(Money a, std::int64_t n) { return Money::fromRaw(checked(__int128(a.v_) * n)); }

Money Money::mul(Money other, RoundingMode mode) const {
  // The product of two raw values carries the scale twice; one is divided out. 10.00 * 0.055 is
  // 100000 * 550 / 10000 = 5500 ticks, 0.55.
  return fromRaw(roundDivide(__int128(v_) * other.v_, Scale, mode));
}

Money Money::div(std::int64_t n, RoundingMode mode) const {
  if (n == 0) throw Error(QStringLiteral("Division par zéro"));
  // roundDivide needs a positive divisor, so both signs are flipped, which leaves the quotient and
  // its rounding direction as they were.
  if (n < 0) return fromRaw(roundDivide(-__int128(v_), -__int128(n), mode));
  return fromRaw(roundDivide(v_, n, mode));
}

Money Money::applyRate(Rate rate, int decimals, RoundingMode mode) const {
  if (decimals < 0 || decimals > Decimals) throw Error(QStringLiteral("Nombre de décimales non géré : %1").arg(decimals));
  const __int128 unit = pow10i(Decimals - decimals);
  const __int128 product = __int128(v_) * rate.numerator();  // |v| * |n| < 2^126
  // Dividing by denominator and unit together rounds once; going through ticks first could round
  // twice. 4.00 at 211/200 to two decimals: 40000 * 211 / (200 * 100) = 422, times 100 gives 42200
  // ticks, 4.22.
  return fromRaw(checked(__int128(roundDivide(product, __int128(rate.denominator()) * unit, mode)) * unit));
}

// ---------------------------------------------------------------- Rate

namespace {
std::int64_t gcd64(__int128 a, __int128 b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) { const __int128 t = a % b; a = b; b = t; }
  return std::int64_t(a);
}
}  // namespace

Rate Rate::fraction(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) throw Error(QStringLiteral("Division par zéro"));
  __int128 n = numerator, d = denominator;
  // The sign moves to the numerator, because applyRate passes the denominator on as a divisor that
  // must be positive.
  if (d < 0) { n = -n; d = -d; }
  // A zero numerator is divided by the denominator itself, so 0/5 is stored as 0/1.
  const std::int64_t g = n == 0 ? std::int64_t(d) : gcd64(n, d);
  return Rate(checked(n / g), checked(d / g));
}

// The raw value already carries the scale, hence 100 * Scale: 19.6 is 196000 / 1000000, reduced to
// 49/250.
Rate Rate::percent(Money percentage) { return fraction(percentage.raw(), 100 * Money::Scale); }

// The text is read as an amount, so a percentage with more than four decimals is rounded to four
// first.
Rate Rate::percent(QStringView percentage) {
  const auto m = Money::parse(percentage);
  if (!m) throw Error(QStringLiteral("Taux invalide : %1").arg(percentage.toString()));
  return percent(*m);
}

Rate Rate::basisPoints(std::int64_t basisPoints) { return fraction(basisPoints, 10000); }

// Both raw values share one scale, which cancels out: 1.50 / 6.00 is 15000 / 60000, or 1/4.
Rate Rate::ratio(Money part, Money whole) { return fraction(part.raw(), whole.raw()); }

Rate Rate::onePlus() const {
  // n/d + 1 = (n + d)/d, which needs no new reduction: 11/200 becomes 211/200.
  const __int128 n = __int128(num_) + den_;
  if (n > kMax || n < kMin) throw Error(QStringLiteral("Dépassement de capacité sur un taux"));
  return Rate(std::int64_t(n), den_);
}

namespace {
// Initialised for its side effect: the type is registered under its name at start-up, as Qt needs
// for queued signal arguments.
const int kMoneyMetaType = qRegisterMetaType<Money>("Money");
}
