// Compiled by the money_misuse CTest cases, never linked: each CHECK_ case
// is code that must not compile, because a double would silently become an
// integer of money or a divisor on the way.
#include "platform/base/money.h"

Money check(Money m) {
#if defined(CHECK_ACCEPTED)
  return (m * 3).div(4).applyRate(Rate::percent(u"19.6"), 2, RoundingMode::HalfEven) + Money::fromInt(2);
#elif defined(CHECK_TIMES_DOUBLE)
  return m * 0.196;
#elif defined(CHECK_DOUBLE_TIMES)
  return 0.196 * m;
#elif defined(CHECK_DIV_DOUBLE)
  return m.div(1.5);
#elif defined(CHECK_MUL_DOUBLE)
  return m.mul(0.196);
#elif defined(CHECK_FROM_INT_DOUBLE)
  return Money::fromInt(2.5) + m;
#elif defined(CHECK_FROM_RAW_FLOAT)
  return Money::fromRaw(2.5f) + m;
#elif defined(CHECK_FRACTION_DOUBLE)
  return m.applyRate(Rate::fraction(1.5, 3), 2, RoundingMode::HalfEven);
#else
#error "no CHECK_ case given"
#endif
}
