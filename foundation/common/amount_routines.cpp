#include "foundation/common/amount_routines.h"
#include "foundation/common/unites_payables.h"
#include "foundation/common/constants.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/pourcentage_saisi.h"
#include "platform/base/errors.h"
#include "platform/data/field_value.h"
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {
__int128 pow10i(int n) {
  __int128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

// Cents (or thousandths) of an exact amount rounded in the given mode,
// back to money.
Money fromUnits(const MontantExact& x, int decimals, __int128 offsetNumerator, __int128 offsetDenominator, RoundingMode mode) {
  // value × 10^decimals + offset, over a common denominator; the bounds keep
  // every product inside 128 bits.
  const __int128 bound = pow10i(30);
  if (x.numerateur > bound || x.numerateur < -bound || x.denominateur > bound)
    throw Error(QStringLiteral("Dépassement de capacité sur un montant"));
  const __int128 num = x.numerateur * pow10i(decimals) * offsetDenominator + offsetNumerator * x.denominateur;
  const __int128 den = x.denominateur * offsetDenominator;
  const std::int64_t units = roundDivide(num, den, mode);
  return Money::fromRaw(units) * std::int64_t(pow10i(Money::Decimals - decimals));
}

// Digits of |value| with `decimals` decimals, halves away from zero,
// from its 15 significant digits.
QString fixedDigits(double value, int decimals, bool& negative) {
  negative = std::signbit(value);
  const QString sci = QString::number(std::fabs(value), 'e', 14);  // d.dddddddddddddde+XX
  const qsizetype e = sci.indexOf(QLatin1Char('e'));
  QString digits = sci.left(e);
  digits.remove(QLatin1Char('.'));
  qsizetype point = sci.mid(e + 1).toInt() + 1;  // digits before the decimal point
  if (point <= 0) {
    digits.prepend(QString(1 - point, QLatin1Char('0')));
    point = 1;
  }
  if (point > digits.size()) digits += QString(point - digits.size(), QLatin1Char('0'));
  const qsizetype keep = point + decimals;
  if (digits.size() > keep) {
    const bool up = digits[keep] >= QLatin1Char('5');
    digits.truncate(keep);
    if (up) {
      qsizetype i = digits.size() - 1;
      for (; i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
          digits[i] = QLatin1Char('0');
        } else {
          digits[i] = QChar(digits[i].unicode() + 1);
          break;
        }
      }
      if (i < 0) {
        digits.prepend(QLatin1Char('1'));
        ++point;
      }
    }
  } else {
    digits += QString(keep - digits.size(), QLatin1Char('0'));
  }
  while (point > 1 && digits[0] == QLatin1Char('0')) {
    digits.remove(0, 1);
    --point;
  }
  if (digits.count(QLatin1Char('0')) == digits.size()) negative = false;
  return decimals > 0 ? digits.left(point) + QLatin1Char('.') + digits.mid(point) : digits;
}

// Groups the integer part of "1234567.50" with the system locale's separator.
QString groupWithSystemSeparator(const QString& plain) {
  QString sep = QLocale::system().groupSeparator();
  // A '.' group separator would make the text unreadable beside the '.' decimal point.
  if (sep == QLatin1String(".")) sep.clear();
  const qsizetype dot = plain.indexOf(QLatin1Char('.'));
  QString whole = dot < 0 ? plain : plain.left(dot);
  const QString rest = dot < 0 ? QString() : plain.mid(dot);
  if (!sep.isEmpty())
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, sep);
  return whole + rest;
}

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// An amount written whole as the user's locale writes it when that locale
// groups its digits with a comma or a point, decimals included (English
// "9,999,999.99", German "9.999.999,99"): its group separators dropped, so
// that what an editor shows reads back as itself. Any other text is left as
// it is (a comma or a point alone is the decimal point: "5,005" is five and
// a bit; two of them otherwise are refused).
QString sansSeparateurGroupeLocal(const QString& text) {
  const QLocale locale;
  const QString groupe = locale.groupSeparator(), virgule = locale.decimalPoint();
  if ((groupe != QLatin1String(",") && groupe != QLatin1String(".")) || groupe == virgule || !text.contains(groupe))
    return text;
  const QRegularExpression forme(QStringLiteral("^\\s*[-+]?\\d{1,3}(%1\\d{3})+%2\\d+\\s*\\p{Sc}?\\s*$")
                                     .arg(QRegularExpression::escape(groupe), QRegularExpression::escape(virgule)));
  return forme.match(text).hasMatch() ? QString(text).remove(groupe) : text;
}

// Digits and '-' kept, ',' and '.' as the decimal point, the rest dropped.
QString cleanTypedAmount(const QString& texte) {
  const QString text = sansSeparateurGroupeLocal(texte);
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (isAsciiDigit(c) || c == QLatin1Char('-')) out += c;
    else if (c == QLatin1Char(',') || c == QLatin1Char('.')) out += QLatin1Char('.');
  }
  return out;
}
}  // namespace

MontantExact MontantExact::fraction(__int128 numerator, __int128 denominator) {
  if (denominator == 0) throw Error(QStringLiteral("Division par zéro"));
  MontantExact m;
  m.numerateur = denominator < 0 ? -numerator : numerator;
  m.denominateur = denominator < 0 ? -denominator : denominator;
  return m;
}

MontantExact MontantExact::produit(Money amount, std::int64_t numerator, std::int64_t denominator) {
  return fraction(__int128(amount.raw()) * numerator, __int128(denominator) * Money::Scale);
}

std::optional<MontantExact> MontantExact::parse(QStringView text) {
  QStringView t = text.trimmed();
  bool negative = false;
  if (!t.isEmpty() && (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'))) {
    negative = t[0] == QLatin1Char('-');
    t = t.mid(1);
  }
  __int128 num = 0;
  int decimals = 0;
  int digits = 0;
  bool inFraction = false;
  for (QChar c : t) {
    if (isAsciiDigit(c)) {
      if (++digits > 30) return std::nullopt;
      num = num * 10 + (c.unicode() - '0');
      if (inFraction) ++decimals;
    } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !inFraction) {
      inFraction = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  return fraction(negative ? -num : num, pow10i(decimals));
}

Money StrToFloatSouple(const QString& text) {
  const auto m = Money::parse(cleanTypedAmount(text));
  return m ? *m : Money();
}

Money MontantSaisi(const QString& text) {
  const auto exact = MontantExact::parse(cleanTypedAmount(text));
  return exact ? ArrondiMontant(*exact) : Money();
}

std::optional<Money> MontantSaisiVerifie(const QString& text) {
  const std::optional<Money> lu = StrToFloatSoupleVerifie(text);
  if (!lu) return std::nullopt;
  const auto exact = MontantExact::parse(cleanTypedAmount(text));
  return ArrondiMontant(exact ? *exact : MontantExact(*lu));
}

namespace {
// Every amount typed into a data-aware control of a field of cents is read
// by MontantSaisiVerifie (platform/data/field_value.h): registered as soon
// as the amount routines are part of a program.
[[maybe_unused]] const bool lecteurMontantEnregistre = [] {
  FieldValue::SetLecteurMontantSaisi(&MontantSaisiVerifie);
  return true;
}();
}  // namespace

Money MontantSaisiControle(QObject* controle, const QString& text) {
  if (text.trimmed().isEmpty()) return Money();
  if (const std::optional<Money> m = MontantSaisiVerifie(text)) return *m;
  throw TSaisieException(controle, QStringLiteral("Montant invalide : ") + text.trimmed());
}

bool PourcentageValide(Money pourcentage) {
  return pourcentage >= Money() && pourcentage <= Money::fromInt(100);
}

QString MessagePourcentageHorsLimites(const QString& text) {
  return QStringLiteral("Le pourcentage doit être compris entre 0 et 100 % : ") + text.trimmed();
}

Money PourcentageSaisiControle(QObject* controle, const QString& text) {
  if (text.trimmed().isEmpty()) return Money();
  const std::optional<Money> p = MontantSaisiVerifie(text);
  if (!p) throw TSaisieException(controle, QStringLiteral("Pourcentage invalide : ") + text.trimmed());
  if (!PourcentageValide(*p)) throw TSaisieException(controle, MessagePourcentageHorsLimites(text));
  return *p;
}

QVariant ValeurChampMontant(const QString& text) {
  if (text.trimmed().isEmpty()) return QVariant();
  const std::optional<Money> m = MontantSaisiVerifie(text);
  return m ? QVariant::fromValue(*m) : QVariant(text);
}

std::optional<Money> StrToFloatSoupleVerifie(const QString& text) {
  for (QChar c : text) {
    const bool allowed = isAsciiDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char(',') ||
                         c == QLatin1Char('.') || c.isSpace() || c.category() == QChar::Symbol_Currency;
    if (!allowed) return std::nullopt;
  }
  return Money::parse(cleanTypedAmount(text));
}

QString MontantToStr(Money amount) { return amount.round(2, RoundingMode::HalfUp).toLocaleString(2, true); }
QString MontantToStr2(Money amount) { return MontantToStr(amount); }

QString FloatToStrPoint(double value, int decimals) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  decimals = std::clamp(decimals, 0, 18);
  bool negative = false;
  const QString plain = fixedDigits(value, decimals, negative);
  return (negative ? QStringLiteral("-") : QString()) + groupWithSystemSeparator(plain);
}

QString FloatToStrPoint(Money value, int decimals) {
  decimals = std::clamp(decimals, 0, 18);
  const int exact = std::min(decimals, Money::Decimals);
  QString plain = value.round(exact, RoundingMode::HalfUp).toFixed(exact);
  if (decimals > exact) plain += QString(decimals - exact, QLatin1Char('0'));
  const bool negative = plain.startsWith(QLatin1Char('-'));
  if (negative) plain.remove(0, 1);
  return (negative ? QStringLiteral("-") : QString()) + groupWithSystemSeparator(plain);
}

QString MontantToStrPoint(Money amount) {
  // Bank and export files carry the sign in a field of their own, if at all.
  return amount.abs().round(2, RoundingMode::HalfUp).toFixed(2);
}

Money ArrondiMonetaire(const MontantExact& x) { return fromUnits(x, 2, 0, 1, RoundingMode::HalfEven); }

// floor(x × 100 + 0.001): the exact reading of Round(x × 100 - 0.499).
Money ArrondiInferieur(const MontantExact& x) { return fromUnits(x, 2, 1, 1000, RoundingMode::Floor); }

// ceil(x × 100 - 0.001): the exact reading of Round(x × 100 + 0.499).
Money ArrondiSuperieur(const MontantExact& x) { return fromUnits(x, 2, -1, 1000, RoundingMode::Ceiling); }

int UnitesPayables(Money solde, Money prixUnitaire) {
  if (solde.sign() <= 0 || prixUnitaire.sign() <= 0) return 0;
  return int(ArrondiMonetaire(solde).raw() / prixUnitaire.raw());
}

Money ArrondiSelonMode(int mode, const MontantExact& x) {
  switch (mode) {
    case 1: return ArrondiInferieur(x);
    case 3: return ArrondiSuperieur(x);
    default: return ArrondiMonetaire(x);
  }
}

Money TronqueMillieme(const MontantExact& x) { return fromUnits(x, 3, 0, 1, RoundingMode::TowardZero); }

int PartieEntiere(double x) {
  const int s = x > 0 ? 1 : -1;
  const double a = std::fabs(x);
  const double m = std::nearbyint(a);  // halves to even
  return s * int(m > a + 0.000001 ? m - 1 : m);
}

Money IfThenFloat(bool condition, Money first, Money second) { return condition ? first : second; }
double IfThenFloat(bool condition, double first, double second) { return condition ? first : second; }

int BoolToInt(bool value) { return value ? 1 : 0; }
QString BoolToStr10(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
int BoolToOuiNon(bool value) { return value ? 1 : 2; }
bool OuiNonToBool(int value) { return value == 1; }
