/*
 * Compiles and evaluates the expressions of report templates. ExprParser cuts the text into tokens
 * and builds a tree of ExprNode by recursive descent, resolving names against the declarations in
 * the scope, so an unknown name fails at compile time. eval then walks the tree, asks the
 * ExprEnvironment for variables, fields, specials and aggregates, and relies on ReportValue for
 * arithmetic, comparison and conversion. An Expression owns its tree and the aggregates found in
 * it, which point at each other. TextTemplate cuts a text with [placeholders] into literal pieces
 * and compiled expressions.
 */
#include "platform/report/report_expression.h"
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/display_format.h"
#include "platform/data/field_value.h"
#include "platform/report/report_template.h"
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtGui/QImage>

// ------------------------------------------------------------------ values
namespace ReportValue {
namespace {
bool isIntegral(const QVariant& v) {
  const int id = v.typeId();
  return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::Short ||
         id == QMetaType::UShort || id == QMetaType::ULongLong;
}
bool isAmount(const QVariant& v) {
  const int id = v.typeId();
  return id == FieldValue::moneyTypeId() || id == FieldValue::decimalTypeId() || id == QMetaType::Double ||
         id == QMetaType::Float;
}
// A Bool is not a number here, nor is a text such as '12': the callers deal with both apart.
bool isNumber(const QVariant& v) { return isIntegral(v) || isAmount(v); }
bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }
bool isDate(const QVariant& v) { return v.typeId() == FieldValue::dateTimeTypeId(); }

// The amount a number computes as: a Float enters as a four-decimal amount,
// a Decimal rounded to four decimals.
Money amountOf(const QVariant& v) {
  if (v.typeId() == FieldValue::moneyTypeId()) return v.value<Money>();
  if (v.typeId() == FieldValue::decimalTypeId()) return v.value<Decimal>().toMoney();
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return Money::fromDouble(v.toDouble());
  if (isIntegral(v)) return Money::fromInt(v.toLongLong());
  if (isText(v)) {
    if (auto m = Money::parse(v.toString())) return *m;
    throw Error(QStringLiteral("« %1 » n'est pas un nombre").arg(v.toString()));
  }
  if (v.typeId() == QMetaType::Bool) return Money::fromInt(v.toBool() ? 1 : 0);
  // An invalid variant ends up here too, which is why the operations below test for null before
  // asking for an amount.
  throw Error(QStringLiteral("valeur non numérique"));
}
QVariant money(Money m) { return QVariant::fromValue(m); }
// Only trailing blanks go; leading ones still count in a comparison.
QString rightTrimmed(QString s) {
  int n = int(s.size());
  while (n > 0 && s[n - 1].isSpace()) --n;
  s.truncate(n);
  return s;
}
// Takes a number in machine form, such as -1234.5, and puts in the locale's decimal point and
// minus sign without grouping digits. Only a leading minus is replaced, so the one in an exponent
// stays.
QString localeNumber(QString machine) {
  const QString point = QLocale().decimalPoint();
  machine.replace(QLatin1Char('.'), point);
  if (machine.startsWith(QLatin1Char('-'))) machine.replace(0, 1, QLocale().negativeSign());
  return machine;
}
}  // namespace

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

Money toAmount(const QVariant& v) { return amountOf(v); }

// Never raises for a text: "true" in any case and "1" are true, any other text is false. "vrai" is
// therefore false here, although convertTo accepts it as true.
bool truth(const QVariant& v) {
  if (isNull(v)) return false;
  if (isText(v)) {
    const QString t = v.toString().trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
  }
  return FieldValue::toBool(v);
}

// The format applies to numbers and dates only; for any other type it is ignored and the default
// form below is used. Null gives an empty text.
QString toDisplayText(const QVariant& v, const QString& format) {
  if (isNull(v)) return {};
  if (!format.isEmpty()) {
    if (isNumber(v)) {
      // Exact amounts reach the format as Money; a Decimal as its rounded amount.
      const QVariant n = v.typeId() == FieldValue::decimalTypeId() ? money(v.value<Decimal>().toMoney()) : v;
      return DisplayFormat::formatNumber(format, n);
    }
    if (isDate(v)) return DisplayFormat::formatDateTime(format, v.value<DateTime>());
  }
  if (v.typeId() == FieldValue::moneyTypeId()) return localeNumber(v.value<Money>().toString());
  if (v.typeId() == FieldValue::decimalTypeId()) return localeNumber(v.value<Decimal>().toString());
  // Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 shows as 0.3.
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return localeNumber(QString::number(v.toDouble(), 'g', 15));
  if (isIntegral(v)) return QString::number(v.toLongLong());
  if (isDate(v)) {
    const DateTime d = v.value<DateTime>();
    // A value at midnight is shown as a date alone, and one on day zero as a time alone. The
    // midnight test comes first, so day zero at midnight shows as a date.
    if (d.ticksOfDay() == 0) return d.toString(QStringLiteral("dd/MM/yyyy"));
    if (d.dayNumber() == 0) return d.toString(QStringLiteral("hh:mm:ss"));
    return d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
  }
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
  // Bytes and pictures have no text form.
  if (v.typeId() == QMetaType::QByteArray || v.typeId() == QMetaType::QImage) return {};
  return v.toString();
}

// The text test comes before the null test, so 'a' + null gives 'a' while 1 + null gives null. A
// number added to a date counts in days, and the date must be on the left: on the right it reaches
// amountOf, which raises.
QVariant add(const QVariant& a, const QVariant& b) {
  if (isText(a) || isText(b)) return toDisplayText(a) + toDisplayText(b);
  if (isNull(a) || isNull(b)) return {};
  if (isDate(a) && isNumber(b)) return QVariant::fromValue(a.value<DateTime>().addTicks(amountOf(b).raw() * DateTime::TicksPerDay / Money::Scale));
  // Two integers stay an integer; any other mix of numbers becomes an amount.
  if (isIntegral(a) && isIntegral(b)) return QVariant::fromValue(qlonglong(a.toLongLong() + b.toLongLong()));
  return money(amountOf(a) + amountOf(b));
}

// Always works on amounts, so 7 / 2 gives 3.5 even for integers. Dividing by zero gives null
// rather than an error.
QVariant divide(const QVariant& a, const QVariant& b) {
  if (isNull(a) || isNull(b)) return {};
  const Money d = amountOf(b);
  if (d.isZero()) return {};
  // Both raw values carry the scale, which cancels out in the division, so the numerator is
  // multiplied by it once more. This product may not fit in 64 bits. With four decimals, 0.0003 /
  // 2 falls halfway between 0.0001 and 0.0002 and rounds to the even 0.0002.
  __int128 num = __int128(amountOf(a).raw()) * Money::Scale;
  __int128 den = d.raw();
  // Moves the sign to the numerator so that roundDivide gets a positive divisor.
  if (den < 0) num = -num, den = -den;
  return money(Money::fromRaw(roundDivide(num, den, RoundingMode::HalfEven)));
}

// Returns -1, 0 or 1, or nothing when the values have no order: a null on either side, or a date
// against something that can't be read as one. The tests run from the most specific pair of types
// to the most general, so their order decides how a mixed pair is compared.
std::optional<int> compare(const QVariant& a, const QVariant& b) {
  if (isNull(a) || isNull(b)) return std::nullopt;
  auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  if (isText(a) && isText(b)) {
    // Trailing blanks are ignored, so 'AB  ' equals 'AB', but case counts.
    const int c = rightTrimmed(a.toString()).compare(rightTrimmed(b.toString()));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Integers are compared directly, without a detour through Money.
  if (isIntegral(a) && isIntegral(b)) return sign(a.toLongLong(), b.toLongLong());
  if (isNumber(a) && isNumber(b)) return sign(amountOf(a), amountOf(b));
  if (isDate(a) || isDate(b)) {
    DateTime x, y;
    // The side that is not a date is read as one from its text.
    if (isDate(a)) x = a.value<DateTime>(); else if (!FieldValue::parseDateTime(a.toString(), x)) return std::nullopt;
    if (isDate(b)) y = b.value<DateTime>(); else if (!FieldValue::parseDateTime(b.toString(), y)) return std::nullopt;
    return sign(x, y);
  }
  if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool) return sign(int(truth(a)), int(truth(b)));
  // A number against a text compares as numbers if the text reads as an amount: '10' comes after
  // 9, where a comparison of texts would put it before. Otherwise both fall through to their
  // display texts.
  if (isNumber(a) != isNumber(b)) {
    const QVariant& text = isNumber(a) ? b : a;
    if (auto m = Money::parse(text.toString())) return isNumber(a) ? sign(amountOf(a), *m) : sign(*m, amountOf(b));
  }
  const int c = rightTrimmed(toDisplayText(a)).compare(rightTrimmed(toDisplayText(b)));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Null stays null for any target type. A value that doesn't fit raises an Error instead of taking
// a default.
QVariant convertTo(int valueType, const QVariant& v) {
  if (isNull(v)) return {};
  switch (ValueType(valueType)) {
    case ValueType::Text: return isText(v) ? v : QVariant(toDisplayText(v));
    case ValueType::Bool:
      // Stricter than truth: the French words are accepted and an empty text is false, but any
      // other text raises.
      if (isText(v)) {
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("vrai")) return true;
        if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("faux") || t.isEmpty()) return false;
        throw Error(QStringLiteral("« %1 » n'est pas un booléen").arg(v.toString()));
      }
      return FieldValue::coerce(FieldType::Boolean, v);
    case ValueType::Int: {
      if (isText(v)) {
        bool ok = false;
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        if (!ok) throw Error(QStringLiteral("« %1 » n'est pas un entier").arg(v.toString()));
        return n;
      }
      if (isAmount(v)) {
        const Money m = amountOf(v);
        // A fraction is refused, not rounded: 12.00 gives 12 and 12.50 raises.
        if (m.raw() % Money::Scale != 0) throw Error(QStringLiteral("« %1 » n'est pas un entier").arg(toDisplayText(v)));
        return qlonglong(m.truncToInt());
      }
      return FieldValue::coerce(FieldType::LargeInt, v);
    }
    case ValueType::Money:
      if (isText(v)) {
        if (auto m = Money::parse(v.toString().trimmed())) return money(*m);
        throw Error(QStringLiteral("« %1 » n'est pas un montant").arg(v.toString()));
      }
      // Passed on unchanged, since amountOf would round it to four decimals.
      if (v.typeId() == FieldValue::decimalTypeId()) return v;
      return money(amountOf(v));
    case ValueType::Date:
      if (isText(v)) {
        DateTime d;
        if (!FieldValue::parseDateTime(v.toString(), d)) throw Error(QStringLiteral("« %1 » n'est pas une date").arg(v.toString()));
        return QVariant::fromValue(d);
      }
      if (v.typeId() == QMetaType::QDate) return QVariant::fromValue(DateTime::fromQDate(v.toDate()));
      if (v.typeId() == QMetaType::QDateTime) return QVariant::fromValue(DateTime::fromQDateTime(v.toDateTime()));
      return FieldValue::coerce(FieldType::DateTime, v);
    case ValueType::Image:
      // Encoded bytes are accepted as they are, without being decoded here.
      if (v.typeId() == QMetaType::QImage || v.typeId() == QMetaType::QByteArray) return v;
      throw Error(QStringLiteral("une image est attendue"));
  }
  return v;
}
}  // namespace ReportValue

// ------------------------------------------------------------------ nodes
struct ExprNode {
  // The op decides which fields mean something: value for Const, name for Variable, Special and
  // Call, name with name2 for Field, cmp for Cmp, aggregate for Aggregate. Operands and call
  // arguments sit in args from left to right.
  enum class Op { Const, Variable, Field, Special, Neg, Not, And, Or, Add, Sub, Mul, Div, Cmp, Call, Aggregate };
  Op op = Op::Const;
  QVariant value;
  QString name, name2;   // variable; dataset and field; special; function
  QString cmp;           // = <> < <= > >=
  std::vector<std::unique_ptr<ExprNode>> args;
  // Not owned: the AggregateRef belongs to the Expression being compiled, and its own argument
  // points back into this node's args.
  const AggregateRef* aggregate = nullptr;
};

namespace {
using ReportValue::isNull;
using Node = ExprNode;

// Both bounds are inclusive.
struct FunctionSpec {
  int minArgs, maxArgs;
};
// Keys are in upper case because parseCall looks them up that way. A name added here also needs a
// branch in call, or in the aggregate list of parseCall, otherwise it compiles and then raises
// when evaluated.
const QHash<QString, FunctionSpec>& functions() {
  static const QHash<QString, FunctionSpec> f = {
      {QStringLiteral("IIF"), {3, 3}},    {QStringLiteral("COALESCE"), {1, 99}}, {QStringLiteral("ISNULL"), {1, 1}},
      {QStringLiteral("UPPER"), {1, 1}},  {QStringLiteral("LOWER"), {1, 1}},     {QStringLiteral("TRIM"), {1, 1}},
      {QStringLiteral("COPY"), {2, 3}},   {QStringLiteral("LENGTH"), {1, 1}},    {QStringLiteral("FORMAT"), {2, 2}},
      {QStringLiteral("STR"), {1, 1}},    {QStringLiteral("ROUND"), {1, 2}},     {QStringLiteral("ABS"), {1, 1}},
      {QStringLiteral("TRUNC"), {1, 1}},  {QStringLiteral("DATE"), {1, 3}},      {QStringLiteral("YEAR"), {1, 1}},
      {QStringLiteral("MONTH"), {1, 1}},  {QStringLiteral("DAY"), {1, 1}},       {QStringLiteral("TODAY"), {0, 0}},
      {QStringLiteral("NOW"), {0, 0}},    {QStringLiteral("SUM"), {1, 2}},       {QStringLiteral("COUNT"), {0, 2}},
      {QStringLiteral("MIN"), {1, 2}},    {QStringLiteral("MAX"), {1, 2}},       {QStringLiteral("AVG"), {1, 2}},
  };
  return f;
}
// These names win over a variable or a field of the same name, as parsePrimary looks here first.
const QStringList kSpecials = {QStringLiteral("PAGE"), QStringLiteral("TOTALPAGES"), QStringLiteral("LINE"),
                               QStringLiteral("CELLW"), QStringLiteral("CELLH")};

// For a String, text and value hold the content without its quotes, so a text may read "(": tests
// for a symbol have to check kind as well as text.
struct Token {
  enum Kind { End, Number, String, Name, Symbol } kind = End;
  QString text;
  QVariant value;
  int pos = 0;
};
}  // namespace

class ExprParser {
public:
  // Keeps references to the scope and the expression, which must outlive the parser. The text is
  // cut into tokens here, so a bad character raises before parse is called.
  ExprParser(const QString& text, const ExprScope& scope, Expression& expr) : text_(text), scope_(scope), expr_(expr) {
    tokenize();
  }

  std::unique_ptr<Node> parse() {
    // A single token is the End marker alone.
    if (toks_.size() == 1) fail(QStringLiteral("expression vide"));
    auto n = parseOr();
    // Catches what is left after a complete expression, such as the second number in "1 2".
    if (peek().kind != Token::End) fail(QStringLiteral("« %1 » inattendu").arg(peek().text));
    return n;
  }

private:
  [[noreturn]] void fail(const QString& reason) {
    throw Error(QStringLiteral("%1 dans « %2 »").arg(reason, text_));
  }

  void tokenize() {
    int i = 0;
    const int n = int(text_.size());
    while (i < n) {
      const QChar c = text_[i];
      if (c.isSpace()) { ++i; continue; }
      Token t;
      t.pos = i;
      if (c.isDigit()) {
        int j = i;
        while (j < n && text_[j].isDigit()) ++j;
        // A point belongs to the number only if a digit follows. "12.5" becomes an amount and "12"
        // a 64-bit integer, while in "12." the point is left over and refused as an unexpected
        // character. A sign is never part of the number: parseUnary handles it.
        if (j < n && text_[j] == QLatin1Char('.') && j + 1 < n && text_[j + 1].isDigit()) {
          int k = j + 1;
          while (k < n && text_[k].isDigit()) ++k;
          // Further decimals are refused rather than rounded away unnoticed.
          if (k - j - 1 > 4) { i = k; fail(QStringLiteral("un nombre a au plus quatre décimales")); }
          t.kind = Token::Number;
          t.text = text_.mid(i, k - i);
          t.value = QVariant::fromValue(Money::fromString(t.text));
          i = k;
        } else {
          t.kind = Token::Number;
          t.text = text_.mid(i, j - i);
          bool ok = false;
          t.value = QVariant::fromValue(t.text.toLongLong(&ok));
          if (!ok) fail(QStringLiteral("nombre trop grand"));
          i = j;
        }
      } else if (c == QLatin1Char('\'')) {
        QString s;
        int j = i + 1;
        for (;;) {
          if (j >= n) fail(QStringLiteral("texte non terminé"));
          if (text_[j] == QLatin1Char('\'')) {
            // A doubled quote stands for one quote: 'l''an' reads l'an.
            if (j + 1 < n && text_[j + 1] == QLatin1Char('\'')) { s += QLatin1Char('\''); j += 2; continue; }
            ++j;
            break;
          }
          s += text_[j++];
        }
        t.kind = Token::String;
        t.text = s;
        t.value = s;
        i = j;
      } else if (c.isLetter() || c == QLatin1Char('_')) {
        int j = i;
        // A point is part of the name only before a letter or an underscore, so Clients.Nom is one
        // token, which parsePrimary splits at the first point.
        while (j < n && (text_[j].isLetterOrNumber() || text_[j] == QLatin1Char('_') ||
                         (text_[j] == QLatin1Char('.') && j + 1 < n && (text_[j + 1].isLetter() || text_[j + 1] == QLatin1Char('_')))))
          ++j;
        t.kind = Token::Name;
        t.text = text_.mid(i, j - i);
        i = j;
      } else {
        static const QStringList two = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};
        // The two-character operators are tried first, otherwise "<=" would be read as "<"
        // followed by "=".
        const QString pair = text_.mid(i, 2);
        if (two.contains(pair)) { t.text = pair; i += 2; }
        else if (QStringLiteral("+-*/=<>(),").contains(c)) { t.text = c; ++i; }
        else fail(QStringLiteral("caractère inattendu « %1 »").arg(c));
        t.kind = Token::Symbol;
      }
      toks_.push_back(t);
    }
    // This end marker lets peek and the one-token lookahead in parseCall read without a bounds
    // check.
    Token end;
    end.pos = n;
    toks_.push_back(end);
  }

  const Token& peek() const { return toks_[pos_]; }
  Token take() { return toks_[pos_++]; }
  bool isSymbol(const char* s) const { return peek().kind == Token::Symbol && peek().text == QLatin1String(s); }
  bool isWord(const char* w) const {
    return peek().kind == Token::Name && peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
  }
  void expect(const char* s) {
    if (!isSymbol(s)) fail(QStringLiteral("« %1 » attendu").arg(QLatin1String(s)));
    ++pos_;
  }

  static std::unique_ptr<Node> binary(Node::Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
    auto n = std::make_unique<Node>();
    n->op = op;
    n->args.push_back(std::move(a));
    n->args.push_back(std::move(b));
    return n;
  }

  // The loosest level. Each level calls the next tighter one: or, and, not, comparison, sum,
  // product, sign, primary. The binary levels that loop group from the left, so 10 - 4 - 3 is (10
  // - 4) - 3 = 3.
  std::unique_ptr<Node> parseOr() {
    auto left = parseAnd();
    while (isWord("or")) { ++pos_; left = binary(Node::Op::Or, std::move(left), parseAnd()); }
    return left;
  }
  std::unique_ptr<Node> parseAnd() {
    auto left = parseNot();
    while (isWord("and")) { ++pos_; left = binary(Node::Op::And, std::move(left), parseNot()); }
    return left;
  }
  // Binds looser than a comparison: not a = b means not (a = b).
  std::unique_ptr<Node> parseNot() {
    if (isWord("not")) {
      ++pos_;
      auto n = std::make_unique<Node>();
      n->op = Node::Op::Not;
      n->args.push_back(parseNot());
      return n;
    }
    return parseComparison();
  }
  // Takes one comparison at most. In a < b < c the second "<" is left over and the caller refuses
  // it.
  std::unique_ptr<Node> parseComparison() {
    auto left = parseSum();
    for (const char* op : {"=", "<>", "<=", ">=", "<", ">"}) {
      if (isSymbol(op)) {
        ++pos_;
        auto n = binary(Node::Op::Cmp, std::move(left), parseSum());
        n->cmp = QLatin1String(op);
        return n;
      }
    }
    return left;
  }
  std::unique_ptr<Node> parseSum() {
    auto left = parseProduct();
    for (;;) {
      if (isSymbol("+")) { ++pos_; left = binary(Node::Op::Add, std::move(left), parseProduct()); }
      else if (isSymbol("-")) { ++pos_; left = binary(Node::Op::Sub, std::move(left), parseProduct()); }
      else return left;
    }
  }
  std::unique_ptr<Node> parseProduct() {
    auto left = parseUnary();
    for (;;) {
      if (isSymbol("*")) { ++pos_; left = binary(Node::Op::Mul, std::move(left), parseUnary()); }
      else if (isSymbol("/")) { ++pos_; left = binary(Node::Op::Div, std::move(left), parseUnary()); }
      else return left;
    }
  }
  // Binds tighter than a product, and recurses so that 2 * -3 and --3 are accepted. A plus sign
  // leaves no node, so it doesn't turn a text into a number.
  std::unique_ptr<Node> parseUnary() {
    if (isSymbol("-")) {
      ++pos_;
      auto n = std::make_unique<Node>();
      n->op = Node::Op::Neg;
      n->args.push_back(parseUnary());
      return n;
    }
    if (isSymbol("+")) { ++pos_; return parseUnary(); }
    return parsePrimary();
  }

  std::unique_ptr<Node> constant(QVariant v) {
    auto n = std::make_unique<Node>();
    n->op = Node::Op::Const;
    n->value = std::move(v);
    return n;
  }

  // The order of the tests is the order of precedence between names: constants, calls, dotted
  // fields, specials, variables, then fields of the scope's dataset. A variable thus hides a field
  // of the same name, which can still be reached as Dataset.Field.
  std::unique_ptr<Node> parsePrimary() {
    const Token t = take();
    if (t.kind == Token::Number || t.kind == Token::String) return constant(t.value);
    if (t.kind == Token::Symbol && t.text == QLatin1String("(")) {
      auto n = parseOr();
      expect(")");
      return n;
    }
    if (t.kind != Token::Name) fail(t.kind == Token::End ? QStringLiteral("expression incomplète") : QStringLiteral("« %1 » inattendu").arg(t.text));
    const QString upper = t.text.toUpper();
    if (upper == QLatin1String("TRUE")) return constant(true);
    if (upper == QLatin1String("FALSE")) return constant(false);
    if (upper == QLatin1String("NULL")) return constant(QVariant());
    if (isSymbol("(")) return parseCall(t.text);
    auto n = std::make_unique<Node>();
    const int dot = int(t.text.indexOf(QLatin1Char('.')));
    if (dot > 0) {
      const QString ds = t.text.left(dot), field = t.text.mid(dot + 1);
      const DatasetDecl* decl = scope_.tpl ? scope_.tpl->findDataset(ds) : nullptr;
      if (!decl) fail(QStringLiteral("jeu de données non déclaré « %1 »").arg(ds));
      if (!decl->findField(field)) fail(QStringLiteral("champ non déclaré « %1 »").arg(t.text));
      n->op = Node::Op::Field;
      // Stores the names as declared, so the environment is asked with that spelling rather than
      // the one typed in the expression.
      n->name = decl->name;
      n->name2 = decl->findField(field)->name;
      return n;
    }
    if (kSpecials.contains(upper)) {
      n->op = Node::Op::Special;
      n->name = upper;
      // Noted on the Expression while parsing, so the tree need not be searched for it later.
      if (upper == QLatin1String("TOTALPAGES")) expr_.totalPages_ = true;
      return n;
    }
    if (const VariableDecl* v = scope_.tpl ? scope_.tpl->findVariable(t.text) : nullptr) {
      n->op = Node::Op::Variable;
      n->name = v->name;
      return n;
    }
    if (!scope_.dataset.isEmpty() && scope_.tpl) {
      const DatasetDecl* decl = scope_.tpl->findDataset(scope_.dataset);
      if (decl && decl->findField(t.text)) {
        n->op = Node::Op::Field;
        n->name = decl->name;
        n->name2 = decl->findField(t.text)->name;
        return n;
      }
      if (decl) fail(QStringLiteral("nom inconnu « %1 » (ni variable ni champ de « %2 »)").arg(t.text, decl->name));
    }
    fail(QStringLiteral("nom inconnu « %1 »").arg(t.text));
  }

  std::unique_ptr<Node> parseCall(const QString& name) {
    const QString upper = name.toUpper();
    const auto spec = functions().constFind(upper);
    if (spec == functions().constEnd()) fail(QStringLiteral("fonction inconnue « %1 »").arg(name));
    expect("(");
    auto n = std::make_unique<Node>();
    n->op = Node::Op::Call;
    n->name = upper;
    const bool aggregate = upper == QLatin1String("SUM") || upper == QLatin1String("COUNT") || upper == QLatin1String("MIN") ||
                           upper == QLatin1String("MAX") || upper == QLatin1String("AVG");
    // A band name is recognised only right before the closing parenthesis, and as a first argument
    // only for COUNT. With a data band Lignes, COUNT(Lignes) has a band and no argument, while in
    // SUM(Lignes) the name is parsed as an ordinary expression.
    QString bandName;
    if (!isSymbol(")")) {
      for (;;) {
        // The second argument of an aggregate names a data band.
        if (aggregate && (!n->args.empty() || upper == QLatin1String("COUNT")) && peek().kind == Token::Name &&
            scope_.dataBands.contains(peek().text, Qt::CaseInsensitive) &&
            (toks_[pos_ + 1].kind == Token::Symbol && toks_[pos_ + 1].text == QLatin1String(")"))) {
          bandName = take().text;
        } else {
          n->args.push_back(parseOr());
        }
        if (isSymbol(",")) { ++pos_; continue; }
        break;
      }
    }
    expect(")");
    // The band counts towards the number of arguments although it is not kept in args.
    const int given = int(n->args.size()) + (bandName.isEmpty() ? 0 : 1);
    if (given < spec->minArgs || given > spec->maxArgs)
      fail(QStringLiteral("nombre d'arguments incorrect pour « %1 »").arg(upper));
    if (aggregate) {
      // Two parsed arguments mean that the second was not recognised as a data band of the scope.
      if (n->args.size() > 1) fail(QStringLiteral("le second argument de « %1 » doit nommer une bande de données").arg(upper));
      auto ref = std::make_unique<AggregateRef>();
      static const QHash<QString, AggregateFunction> fns = {
          {QStringLiteral("SUM"), AggregateFunction::Sum}, {QStringLiteral("COUNT"), AggregateFunction::Count},
          {QStringLiteral("MIN"), AggregateFunction::Min}, {QStringLiteral("MAX"), AggregateFunction::Max},
          {QStringLiteral("AVG"), AggregateFunction::Avg}};
      ref->function = fns.value(upper);
      ref->bandName = bandName;
      // A plain pointer to a node owned by args. It stays valid when the parent is moved into the
      // tree, because only the owning pointers move.
      ref->argument = n->args.empty() ? nullptr : n->args[0].get();
      n->op = Node::Op::Aggregate;
      n->aggregate = ref.get();
      // Added once the argument has been parsed, so an aggregate nested in another one comes
      // before it in the list.
      expr_.aggregates_.push_back(std::move(ref));
    }
    return n;
  }

  QString text_;
  const ExprScope& scope_;
  Expression& expr_;
  std::vector<Token> toks_;
  std::size_t pos_ = 0;
};

// ------------------------------------------------------------------ evaluation
namespace {
QVariant eval(const Node& n, ExprEnvironment& env);

// Add goes first because it has its own rule for null beside a text; for the other operators a
// null on either side gives null.
QVariant arithmetic(Node::Op op, const QVariant& a, const QVariant& b) {
  using namespace ReportValue;
  if (op == Node::Op::Add) return add(a, b);
  if (isNull(a) || isNull(b)) return {};
  if (op == Node::Op::Div) return divide(a, b);
  const bool integral = (a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong) &&
                        (b.typeId() == QMetaType::Int || b.typeId() == QMetaType::LongLong);
  if (op == Node::Op::Sub) {
    const int dt = FieldValue::dateTimeTypeId();
    // The difference of two dates is in days: an integer when it is whole, otherwise an amount, so
    // 36 hours give 1.5.
    if (a.typeId() == dt && b.typeId() == dt) {
      const std::int64_t ticks = a.value<DateTime>().ticks() - b.value<DateTime>().ticks();
      if (ticks % DateTime::TicksPerDay == 0) return qlonglong(ticks / DateTime::TicksPerDay);
      return QVariant::fromValue(Money::fromRaw(roundDivide(__int128(ticks) * Money::Scale, DateTime::TicksPerDay, RoundingMode::HalfEven)));
    }
    // Dividing by -1 gives the opposite amount, which add then counts as days.
    if (a.typeId() == dt) return add(a, divide(b, qlonglong(-1)));
    if (integral) return qlonglong(a.toLongLong() - b.toLongLong());
    return add(a, QVariant::fromValue(-toAmount(b)));
  }
  // Mul
  if (integral) return qlonglong(a.toLongLong() * b.toLongLong());
  return QVariant::fromValue(toAmount(a).mul(toAmount(b)));
}

QString text(const QVariant& v) { return ReportValue::toDisplayText(v); }

// Raises if the value can't be read as a date. Callers have ruled out null before.
DateTime dateOf(const QVariant& v) {
  return ReportValue::convertTo(int(ValueType::Date), v).value<DateTime>();
}

// Arguments are evaluated on demand, so IIF evaluates only the branch it returns and COALESCE
// stops at the first value that is not null. An error in a branch not taken is never raised.
QVariant call(const Node& n, ExprEnvironment& env) {
  const QString& f = n.name;
  auto arg = [&](int i) { return eval(*n.args[std::size_t(i)], env); };
  if (f == QLatin1String("IIF")) return ReportValue::truth(arg(0)) ? arg(1) : arg(2);
  if (f == QLatin1String("COALESCE")) {
    for (std::size_t i = 0; i < n.args.size(); ++i) {
      QVariant v = eval(*n.args[i], env);
      if (!isNull(v)) return v;
    }
    return {};
  }
  if (f == QLatin1String("TODAY")) return QVariant::fromValue(DateTime::today());
  if (f == QLatin1String("NOW")) return QVariant::fromValue(DateTime::now());
  // Functions without arguments must be handled above this line. From here on the first argument
  // is evaluated once and shared by the branches below.
  const QVariant a = arg(0);
  if (f == QLatin1String("ISNULL")) return isNull(a);
  // The format comes first and the value second. It stands before the null test below because a
  // null value must give an empty text.
  if (f == QLatin1String("FORMAT")) {
    const QVariant v = arg(1);
    return ReportValue::toDisplayText(v, text(a));
  }
  // A null first argument makes the result null, except for STR, which gives an empty text. ISNULL
  // and FORMAT have already returned.
  if (isNull(a) && f != QLatin1String("STR")) return {};
  if (f == QLatin1String("UPPER")) return text(a).toUpper();
  if (f == QLatin1String("LOWER")) return text(a).toLower();
  if (f == QLatin1String("TRIM")) return text(a).trimmed();
  if (f == QLatin1String("LENGTH")) return qlonglong(text(a).size());
  if (f == QLatin1String("STR")) return text(a);
  if (f == QLatin1String("COPY")) {
    const QVariant s = arg(1);
    if (isNull(s)) return {};
    const qlonglong start = FieldValue::toInt64(ReportValue::convertTo(int(ValueType::Int), s));
    const QString t = text(a);
    qlonglong count = t.size();
    if (n.args.size() > 2) {
      const QVariant c = arg(2);
      if (isNull(c)) return {};
      count = FieldValue::toInt64(ReportValue::convertTo(int(ValueType::Int), c));
    }
    // Positions start at 1: COPY('facture', 3, 2) starts at index 2 and gives "ct". A start below
    // 1 counts as 1 without shortening the count. A start past the end or a count of zero or less
    // gives an empty text, and without a count the copy runs to the end.
    const qlonglong from = std::max<qlonglong>(start, 1) - 1;
    if (from >= t.size() || count <= 0) return QString();
    return t.mid(from, count);
  }
  if (f == QLatin1String("ABS")) {
    // Integers stay integers instead of becoming amounts.
    if (a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong) return qlonglong(std::llabs(a.toLongLong()));
    return QVariant::fromValue(ReportValue::toAmount(a).abs());
  }
  if (f == QLatin1String("TRUNC")) {
    if (a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong) return a.toLongLong();
    return qlonglong(ReportValue::toAmount(a).truncToInt());
  }
  if (f == QLatin1String("ROUND")) {
    qlonglong decimals = 0;
    if (n.args.size() > 1) decimals = FieldValue::toInt64(arg(1));
    if (a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong) return a.toLongLong();
    const Money m = ReportValue::toAmount(a);
    // The decimals are held between 0 and 4. Halves go to the even neighbour: ROUND(2.5) gives 2,
    // ROUND(3.5) gives 4 and ROUND(2.345, 2) gives 2.34. Without decimals the result is an
    // integer.
    const Money r = m.round(int(std::clamp<qlonglong>(decimals, 0, 4)), RoundingMode::HalfEven);
    if (decimals <= 0) return qlonglong(r.truncToInt());
    return QVariant::fromValue(r);
  }
  if (f == QLatin1String("DATE")) {
    if (n.args.size() == 3) {
      const QVariant m = arg(1), d = arg(2);
      if (isNull(m) || isNull(d)) return {};
      const int y = int(FieldValue::toInt64(a)), mo = int(FieldValue::toInt64(m)), da = int(FieldValue::toInt64(d));
      // An impossible date such as DATE(2023, 2, 29) gives null rather than an error.
      if (!DateTime::isValidDate(y, mo, da)) return {};
      return QVariant::fromValue(DateTime::fromDate(y, mo, da));
    }
    // With a single argument, converts it to a date and drops the time of day.
    return QVariant::fromValue(dateOf(a).datePart());
  }
  if (f == QLatin1String("YEAR")) return qlonglong(dateOf(a).year());
  if (f == QLatin1String("MONTH")) return qlonglong(dateOf(a).month());
  if (f == QLatin1String("DAY")) return qlonglong(dateOf(a).day());
  throw Error(QStringLiteral("fonction inconnue « %1 »").arg(f));
}

// Recurses through the tree without changing it; what varies from one evaluation to the next comes
// from the environment.
QVariant eval(const Node& n, ExprEnvironment& env) {
  switch (n.op) {
    case Node::Op::Const: return n.value;
    case Node::Op::Variable: return env.variable(n.name);
    case Node::Op::Field: return env.field(n.name, n.name2);
    case Node::Op::Special: return env.special(n.name);
    case Node::Op::Neg: {
      const QVariant v = eval(*n.args[0], env);
      if (isNull(v)) return {};
      // Multiplying by -1 keeps an integer an integer.
      return arithmetic(Node::Op::Mul, v, qlonglong(-1));
    }
    // Null counts as false, so not null is true.
    case Node::Op::Not: return !ReportValue::truth(eval(*n.args[0], env));
    // The right side is evaluated only if the left one is true; for Or below, only if it is false.
    case Node::Op::And: return ReportValue::truth(eval(*n.args[0], env)) && ReportValue::truth(eval(*n.args[1], env));
    case Node::Op::Or: return ReportValue::truth(eval(*n.args[0], env)) || ReportValue::truth(eval(*n.args[1], env));
    case Node::Op::Add: case Node::Op::Sub: case Node::Op::Mul: case Node::Op::Div:
      return arithmetic(n.op, eval(*n.args[0], env), eval(*n.args[1], env));
    case Node::Op::Cmp: {
      const auto c = ReportValue::compare(eval(*n.args[0], env), eval(*n.args[1], env));
      // Values without an order make each operator false, "<>" included: neither x = null nor x <>
      // null holds, so testing for null takes ISNULL.
      if (!c) return false;
      if (n.cmp == QLatin1String("=")) return *c == 0;
      if (n.cmp == QLatin1String("<>")) return *c != 0;
      if (n.cmp == QLatin1String("<")) return *c < 0;
      if (n.cmp == QLatin1String("<=")) return *c <= 0;
      if (n.cmp == QLatin1String(">")) return *c > 0;
      return *c >= 0;
    }
    case Node::Op::Call: return call(n, env);
    case Node::Op::Aggregate: return env.aggregate(*n.aggregate);
  }
  return {};
}
}  // namespace

// Without an argument, as in COUNT(), gives true, a value that is not null.
QVariant AggregateRef::argumentValue(ExprEnvironment& env) const {
  return argument ? eval(*argument, env) : QVariant(true);
}

// Defined here because destroying the tree needs the complete ExprNode, which only this file
// defines.
Expression::~Expression() = default;

// The callback runs only after the whole text has parsed, so an expression that raises announces
// no aggregate. The references it receives belong to the Expression and are valid only as long as
// it lives.
std::shared_ptr<Expression> Expression::compile(const QString& text, const ExprScope& scope) {
  std::shared_ptr<Expression> e(new Expression);
  e->text_ = text;
  ExprParser parser(text, scope, *e);
  e->root_ = parser.parse();
  if (scope.onAggregate)
    for (const auto& a : e->aggregates_) scope.onAggregate(*a);
  return e;
}

QVariant Expression::evaluate(ExprEnvironment& env) const { return eval(*root_, env); }

// "Total : [SUM(x)] EUR" gives a literal, an expression and a literal. "[[" stands for one "[",
// and a "]" outside a placeholder is plain text. An error in any placeholder raises for the whole
// content.
TextTemplate TextTemplate::compile(const QString& content, const ExprScope& scope) {
  TextTemplate t;
  QString literal;
  const int n = int(content.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = content[i];
    if (c != QLatin1Char('[')) { literal += c; continue; }
    if (i + 1 < n && content[i + 1] == QLatin1Char('[')) { literal += c; ++i; continue; }
    // The placeholder ends at the first "]" outside a quoted text.
    int j = i + 1;
    bool quoted = false;
    while (j < n && (quoted || content[j] != QLatin1Char(']'))) {
      // A doubled quote inside a text flips the flag twice and so leaves it as it was. In ['a]b']
      // the first "]" is quoted and does not end the placeholder.
      if (content[j] == QLatin1Char('\'')) quoted = !quoted;
      ++j;
    }
    if (j >= n) throw Error(QStringLiteral("« [ » sans « ] » dans « %1 »").arg(content));
    // Empty literals are not stored, so two adjacent placeholders give two pieces.
    if (!literal.isEmpty()) t.pieces.push_back({literal, nullptr});
    literal.clear();
    t.pieces.push_back({QString(), Expression::compile(content.mid(i + 1, j - i - 1), scope)});
    // Leaves i on the closing "]", which the loop's increment then skips.
    i = j;
  }
  if (!literal.isEmpty()) t.pieces.push_back({literal, nullptr});
  return t;
}

bool TextTemplate::namesTotalPages() const {
  for (const Piece& p : pieces)
    if (p.expression && p.expression->namesTotalPages()) return true;
  return false;
}

// Also true for an empty content, which has no pieces.
bool TextTemplate::isLiteral() const {
  for (const Piece& p : pieces)
    if (p.expression) return false;
  return true;
}
