/*
 * Turns text or a scaled 64-bit integer into an exact decimal and back, and orders decimals of
 * different scales. parse ends in fromScaled, so text and integers pass the same scale check.
 * Rescaling and comparison multiply by powers of ten in 128 bits, and toScaled narrows the product
 * only after fits accepts it.
 */
#include "platform/base/decimal.h"
#include "platform/base/errors.h"
#include <algorithm>
#include <limits>

namespace {
__int128 pow10(int n) {
  __int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

bool fits(__int128 v) {
  return v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max();
}
}  // namespace

Decimal Decimal::fromScaled(std::int64_t value, int scale) {
  if (scale < 0 || scale > MaxScale) throw Error(QStringLiteral("Échelle numérique non gérée : %1").arg(scale));
  Decimal d;
  d.raw_ = value;
  d.scale_ = scale;
  return d;
}

std::optional<Decimal> Decimal::parse(QStringView text) {
  text = text.trimmed();
  bool negative = false;
  if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
    negative = text[0] == u'-';
    text = text.mid(1);
  }
  __int128 value = 0;
  int scale = 0, digits = 0;
  bool point = false;
  for (QChar c : text) {
    if (!point && (c == u'.' || c == u',')) {
      point = true;
      continue;
    }
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
    ++digits;
    if (point && ++scale > MaxScale) return std::nullopt;
    // Checked at each digit, so the 128-bit value is at most ten times the 64-bit maximum plus 9
    // and cannot itself overflow, however long the text.
    if (value > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  return fromScaled(std::int64_t(negative ? -value : value), scale);
}

std::optional<std::int64_t> Decimal::toScaled(int scale) const {
  if (scale < 0 || scale > MaxScale) return std::nullopt;
  if (scale >= scale_) {
    // A 64-bit value times at most 10^18 stays below 10^37, which 128 bits hold.
    const __int128 v = __int128(raw_) * pow10(scale - scale_);
    if (!fits(v)) return std::nullopt;
    return std::int64_t(v);
  }
  // 1234567 at scale 6 asked at scale 4 is divided by 100: 12345.67 gives 12346.
  return roundDivide(raw_, pow10(scale_ - scale), RoundingMode::HalfEven);
}

double Decimal::toDouble() const { return toString().toDouble(); }

QString Decimal::toString() const {
  const bool negative = raw_ < 0;
  // Negated as unsigned, because the smallest 64-bit value has no positive signed counterpart.
  const unsigned long long mag =
      negative ? 0ULL - static_cast<unsigned long long>(raw_) : static_cast<unsigned long long>(raw_);
  // Padding to scale_ + 1 digits leaves one before the point: -1 at scale 5 becomes "000001", then
  // "-0.00001".
  QString digits = QString::number(mag).rightJustified(scale_ + 1, QLatin1Char('0'));
  if (scale_ > 0) digits.insert(digits.size() - scale_, QLatin1Char('.'));
  return negative ? QLatin1Char('-') + digits : digits;
}

std::strong_ordering operator<=>(Decimal a, Decimal b) {
  const int s = std::max(a.scale_, b.scale_);
  // Both are brought to the finer scale: 1.50 and 1.5 compare as 150 and 15 * 10.
  const __int128 x = __int128(a.raw_) * pow10(s - a.scale_), y = __int128(b.raw_) * pow10(s - b.scale_);
  return x <=> y;
}

namespace {
// Initialised for its side effect: the converters let a QVariant holding a Decimal give a QString
// or a double.
const int kDecimalMetaType = [] {
  const int id = qRegisterMetaType<Decimal>("Decimal");
  QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
  QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
  return id;
}();
}  // namespace
