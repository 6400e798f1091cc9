/*
 * Compiles a filter text into a tree of nodes and tests rows against it. The text is first cut
 * into tokens, then Parser descends from orExpr through andExpr and factor to predicate, building
 * condition nodes over operands. While parsing, prepare and foldConst convert constants and choose
 * how two values compare, so this work is not repeated for each row. Syntax errors travel as a
 * thrown QString that Compile turns into an Error. Matches then walks the tree with an array of
 * row values, which field operands index by the slot read at compile time.
 */
#include "platform/data/filter_expression.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/base/text_fold.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include <vector>

namespace {
// ---------------------------------------------------------------- tokens
enum class Tok { End, Name, Number, Text, LParen, RParen, Comma, Op };

struct Token {
  Tok kind = Tok::End;
  QString text;  // name, literal text, operator
  int pos = 0;
};

class Lexer {
public:
  // Keeps a reference, so the text must outlive the lexer; the tokens own copies and do not depend
  // on it afterwards.
  explicit Lexer(const QString& s) : s_(s) {}

  std::vector<Token> all() {
    std::vector<Token> out;
    for (;;) {
      Token t = next();
      out.push_back(t);
      if (t.kind == Tok::End) return out;
    }
  }

private:
  // Throws a bare QString, not an Error; Compile catches it and adds the filter text.
  [[noreturn]] void fail(const QString& why) { throw why; }

  Token next() {
    while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
    Token t;
    t.pos = i_;
    if (i_ >= s_.size()) return t;
    const QChar c = s_[i_];
    if (c == QLatin1Char('(')) { ++i_; t.kind = Tok::LParen; return t; }
    if (c == QLatin1Char(')')) { ++i_; t.kind = Tok::RParen; return t; }
    if (c == QLatin1Char(',')) { ++i_; t.kind = Tok::Comma; return t; }
    if (c == QLatin1Char('\'')) {
      ++i_;
      t.kind = Tok::Text;
      for (;;) {
        if (i_ >= s_.size()) fail(QStringLiteral("texte non terminé"));
        // Two quotes in a row stand for one, so 'L''an' gives L'an; a single quote ends the
        // literal.
        if (s_[i_] == QLatin1Char('\'')) {
          if (i_ + 1 < s_.size() && s_[i_ + 1] == QLatin1Char('\'')) {
            t.text += QLatin1Char('\'');
            i_ += 2;
            continue;
          }
          ++i_;
          return t;
        }
        t.text += s_[i_++];
      }
    }
    // What lies between the delimiters is taken as it stands, so a name may contain spaces but not
    // its own closing character.
    if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
      const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
      const int end = int(s_.indexOf(close, i_ + 1));
      if (end < 0) fail(QStringLiteral("nom de champ non terminé"));
      t.kind = Tok::Name;
      t.text = s_.mid(i_ + 1, end - i_ - 1);
      i_ = end + 1;
      return t;
    }
    if (c.isDigit() || (c == QLatin1Char('.') && i_ + 1 < s_.size() && s_[i_ + 1].isDigit())) {
      t.kind = Tok::Number;
      while (i_ < s_.size() && (s_[i_].isDigit() || s_[i_] == QLatin1Char('.'))) t.text += s_[i_++];
      return t;
    }
    if (c.isLetter() || c == QLatin1Char('_')) {
      t.kind = Tok::Name;
      while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == QLatin1Char('_') || s_[i_] == QLatin1Char('$')))
        t.text += s_[i_++];
      return t;
    }
    // Longer operators come before their prefixes: tried first, "<" would match the start of "<="
    // and leave a stray "=".
    static const char* const ops[] = {"<=", ">=", "<>", "!=", "=", "<", ">", "-"};
    for (const char* op : ops) {
      const QLatin1String o(op);
      if (QStringView(s_).mid(i_).startsWith(o)) {
        t.kind = Tok::Op;
        t.text = o;
        i_ += int(o.size());
        return t;
      }
    }
    fail(QStringLiteral("caractère inattendu « %1 »").arg(c));
  }

  const QString& s_;
  int i_ = 0;
};

bool isKeyword(const Token& t, const char* word) {
  return t.kind == Tok::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Returns a view into s, which must stay alive as long as the result is used. Cutting trailing
// spaces lets a padded "AB  " equal "AB".
QStringView rightTrimmed(const QString& s) {
  int n = int(s.size());
  while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
  return QStringView(s).left(n);
}

// '%' any run (possibly empty), '_' exactly one character.
bool likeMatch(QStringView text, QStringView pattern) {
  int t = 0, p = 0, starP = -1, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == QLatin1Char('_') || pattern[p] == text[t])) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == QLatin1Char('%')) {
      starP = p++;
      starT = t;
    } else if (starP >= 0) {
      // On a mismatch the latest '%' takes in one more character and matching resumes just after
      // it. With "abcb" and "%b", the first b matches but c is left over, so the search restarts
      // at c, fails there, and succeeds on the last b. Earlier '%' signs need no retry, since the
      // latest can absorb whatever they could.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == QLatin1Char('%')) ++p;
  return p == pattern.size();
}

// How two values compare, decided when compiling.
enum class CompareMode { Text, Number, Date, Generic };
}  // namespace

// ---------------------------------------------------------------- nodes
struct FilterExpression::Node {
  virtual ~Node() = default;
  virtual bool test(const QVariant* row) const = 0;
};

namespace {
struct Operand {
  virtual ~Operand() = default;
  virtual QVariant value(const QVariant* row) const = 0;
  // The field under this operand (through UPPER/LOWER), if any.
  virtual const Field* field() const { return nullptr; }
  // The parser casts on the strength of these two answers, isConst to ConstOperand and folds to
  // CaseOperand. Another class that returns true from either would make those casts invalid.
  virtual bool isConst() const { return false; }
  virtual bool folds() const { return false; }
};

struct FieldOperand : Operand {
  // Holds references to the dataset and the field, which must outlive the filter, and the slot as
  // it was at compile time. If the slots change, the filter has to be compiled again.
  FieldOperand(const DataSet& ds, const Field& f) : ds(ds), f(f), slot(f.Slot()) {}
  QVariant value(const QVariant* row) const override {
    return slot >= 0 ? row[slot] : ds.CellValue(f, row);
  }
  const Field* field() const override { return &f; }
  const DataSet& ds;
  const Field& f;
  int slot;
};

struct ConstOperand : Operand {
  explicit ConstOperand(QVariant v) : v(std::move(v)) {}
  QVariant value(const QVariant*) const override { return v; }
  bool isConst() const override { return true; }
  QVariant v;
};

struct CaseOperand : Operand {
  CaseOperand(std::unique_ptr<Operand> inner, bool upper) : inner(std::move(inner)), upper(upper) {}
  QVariant value(const QVariant* row) const override {
    const QVariant v = inner->value(row);
    if (isNull(v)) return v;
    const QString text = FieldValue::toText(v);
    // Has to fold exactly as foldConst does, otherwise a constant folded at compile time would no
    // longer equal the row's value.
    return upper ? foldUpper(text) : foldAccents(text).toLower();
  }
  const Field* field() const override { return inner->field(); }
  bool folds() const override { return true; }
  std::unique_ptr<Operand> inner;
  bool upper;
};

int compareAs(CompareMode mode, const QVariant& a, const QVariant& b) {
  switch (mode) {
    case CompareMode::Text:
      // The views point into temporary strings that last until the end of this statement; keeping
      // a view in a variable would leave it dangling.
      return rightTrimmed(FieldValue::toText(a)).compare(rightTrimmed(FieldValue::toText(b)));
    case CompareMode::Date: {
      const std::int64_t x = FieldValue::toDateTime(a).ticks(), y = FieldValue::toDateTime(b).ticks();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case CompareMode::Number:
    case CompareMode::Generic:
      return FieldValue::compare(a, b);
  }
  return 0;
}

struct Comparison : FilterExpression::Node {
  bool test(const QVariant* row) const override {
    const QVariant a = left->value(row);
    // Null on either side fails the test whatever the operator: with F Null, both F = 1 and F <> 1
    // are false.
    if (isNull(a)) return false;
    const QVariant b = right->value(row);
    if (isNull(b)) return false;
    const int c = compareAs(mode, a, b);
    switch (op) {
      case Op::Eq: return c == 0;
      case Op::Ne: return c != 0;
      case Op::Lt: return c < 0;
      case Op::Le: return c <= 0;
      case Op::Gt: return c > 0;
      case Op::Ge: return c >= 0;
    }
    return false;
  }
  enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
  static Op opOf(const QString& t) {
    if (t == QLatin1String("=")) return Op::Eq;
    if (t == QLatin1String("<>") || t == QLatin1String("!=")) return Op::Ne;
    if (t == QLatin1String("<")) return Op::Lt;
    if (t == QLatin1String("<=")) return Op::Le;
    if (t == QLatin1String(">")) return Op::Gt;
    return Op::Ge;
  }
  std::unique_ptr<Operand> left, right;
  Op op = Op::Eq;
  CompareMode mode = CompareMode::Generic;
};

struct IsNull : FilterExpression::Node {
  bool test(const QVariant* row) const override { return isNull(operand->value(row)) != negate; }
  std::unique_ptr<Operand> operand;
  bool negate = false;
};

struct Like : FilterExpression::Node {
  bool test(const QVariant* row) const override {
    const QVariant v = operand->value(row);
    if (isNull(v)) return false;
    const QVariant p = pattern->value(row);
    if (isNull(p)) return false;
    return likeMatch(rightTrimmed(FieldValue::toText(v)), FieldValue::toText(p)) != negate;
  }
  std::unique_ptr<Operand> operand, pattern;
  bool negate = false;
};

struct InList : FilterExpression::Node {
  bool test(const QVariant* row) const override {
    const QVariant v = operand->value(row);
    // A Null value fails both IN and NOT IN. A Null item is merely skipped, so 2 NOT IN (1, NULL)
    // is true.
    if (isNull(v)) return false;
    for (const auto& item : items) {
      const QVariant x = item->value(row);
      if (!isNull(x) && compareAs(mode, v, x) == 0) return !negate;
    }
    return negate;
  }
  std::unique_ptr<Operand> operand;
  std::vector<std::unique_ptr<Operand>> items;
  CompareMode mode = CompareMode::Generic;
  bool negate = false;
};

struct Not : FilterExpression::Node {
  // Negation has two values, not three: a comparison that failed because of a Null becomes true,
  // so with F Null, NOT (F = 1) holds while F <> 1 does not.
  bool test(const QVariant* row) const override { return !inner->test(row); }
  std::unique_ptr<FilterExpression::Node> inner;
};

struct Logic : FilterExpression::Node {
  bool test(const QVariant* row) const override {
    for (const auto& c : items) {
      // One child can decide: a false one ends an AND with false, a true one ends an OR with true.
      // When none does, the result is isAnd itself.
      if (c->test(row) != isAnd) return !isAnd;
    }
    return isAnd;
  }
  std::vector<std::unique_ptr<FilterExpression::Node>> items;
  bool isAnd = true;
};

// ---------------------------------------------------------------- parser
class Parser {
public:
  Parser(const QString& text, const DataSet& ds) : ds_(ds), toks_(Lexer(text).all()) {}

  std::unique_ptr<FilterExpression::Node> parse() {
    // A leading AND is skipped, so "and A = 1" reads as "A = 1". Blank text is refused, because
    // operand then meets the End token and throws.
    if (isKeyword(peek(), "and")) ++i_;
    auto root = orExpr();
    // Without this test "A = 1 B = 2" would be accepted and its second half ignored.
    if (peek().kind != Tok::End) throw QStringLiteral("« %1 » inattendu").arg(describe(peek()));
    return root;
  }

private:
  // Reading past the end yields the closing End token again. The lower bound is not clamped, so
  // peek(-1) requires a token already taken, as is the case in predicate once its operand is read.
  const Token& peek(int ahead = 0) const { return toks_[std::min(i_ + ahead, int(toks_.size()) - 1)]; }
  Token take() { return toks_[std::min(i_++, int(toks_.size()) - 1)]; }
  static QString describe(const Token& t) {
    switch (t.kind) {
      case Tok::End: return QStringLiteral("fin");
      case Tok::LParen: return QStringLiteral("(");
      case Tok::RParen: return QStringLiteral(")");
      case Tok::Comma: return QStringLiteral(",");
      case Tok::Text: return QLatin1Char('\'') + t.text + QLatin1Char('\'');
      default: return t.text;
    }
  }
  void expect(Tok kind, const char* what) {
    if (peek().kind != kind) throw QStringLiteral("%1 attendu").arg(QLatin1String(what));
    ++i_;
  }

  // OR binds loosest: "A = 1 or B = 2 and C = 3" becomes an OR of A = 1 with an AND of the other
  // two. A lone term is returned without a Logic node around it.
  std::unique_ptr<FilterExpression::Node> orExpr() {
    auto first = andExpr();
    if (!isKeyword(peek(), "or")) return first;
    auto node = std::make_unique<Logic>();
    node->isAnd = false;
    node->items.push_back(std::move(first));
    while (isKeyword(peek(), "or")) {
      ++i_;
      node->items.push_back(andExpr());
    }
    return node;
  }

  std::unique_ptr<FilterExpression::Node> andExpr() {
    auto first = factor();
    if (!isKeyword(peek(), "and")) return first;
    auto node = std::make_unique<Logic>();
    node->items.push_back(std::move(first));
    while (isKeyword(peek(), "and")) {
      ++i_;
      node->items.push_back(factor());
    }
    return node;
  }

  std::unique_ptr<FilterExpression::Node> factor() {
    if (isKeyword(peek(), "not")) {
      ++i_;
      auto node = std::make_unique<Not>();
      // NOT covers a single factor, so "not A = 1 and B = 2" means (not A = 1) and B = 2.
      node->inner = factor();
      return node;
    }
    // A parenthesis here opens a condition, not a value: "(A) = 1" fails because no operator
    // follows A inside the group.
    if (peek().kind == Tok::LParen) {
      ++i_;
      auto inner = orExpr();
      expect(Tok::RParen, "« ) »");
      return inner;
    }
    return predicate();
  }

  std::unique_ptr<FilterExpression::Node> predicate() {
    auto left = operand();
    if (isKeyword(peek(), "is")) {
      ++i_;
      auto node = std::make_unique<IsNull>();
      if (isKeyword(peek(), "not")) {
        ++i_;
        node->negate = true;
      }
      if (!isKeyword(peek(), "null")) throw QStringLiteral("NULL attendu après IS");
      ++i_;
      node->operand = std::move(left);
      return node;
    }
    bool negate = false;
    if (isKeyword(peek(), "not") && (isKeyword(peek(1), "like") || isKeyword(peek(1), "in"))) {
      ++i_;
      negate = true;
    }
    if (isKeyword(peek(), "like")) {
      ++i_;
      auto node = std::make_unique<Like>();
      node->pattern = operand();
      // Has to run before left is moved into the node. A constant pattern is folded once, in the
      // same way as the column; a pattern read from a plain field is used as it stands.
      if (left->folds() && node->pattern->isConst()) foldConst(*node->pattern, static_cast<CaseOperand&>(*left).upper);
      node->operand = std::move(left);
      node->negate = negate;
      return node;
    }
    if (isKeyword(peek(), "in")) {
      ++i_;
      expect(Tok::LParen, "« ( »");
      auto node = std::make_unique<InList>();
      for (;;) {
        auto item = operand();
        node->mode = prepare(*left, *item);
        node->items.push_back(std::move(item));
        if (peek().kind == Tok::Comma) { ++i_; continue; }
        break;
      }
      expect(Tok::RParen, "« ) »");
      node->operand = std::move(left);
      node->negate = negate;
      return node;
    }
    if (peek().kind != Tok::Op || peek().text == QLatin1String("-"))
      throw QStringLiteral("opérateur attendu après « %1 »").arg(describe(peek(-1)));
    auto node = std::make_unique<Comparison>();
    node->op = Comparison::opOf(take().text);
    auto right = operand();
    // prepare reads both operands and may rewrite a constant, so it has to come before the moves
    // below.
    node->mode = prepare(*left, *right);
    node->left = std::move(left);
    node->right = std::move(right);
    return node;
  }

  std::unique_ptr<Operand> operand() {
    const Token t = take();
    switch (t.kind) {
      case Tok::Text:
        return std::make_unique<ConstOperand>(QVariant(t.text));
      case Tok::Number:
        return std::make_unique<ConstOperand>(number(t.text, false));
      case Tok::Op:
        // A minus is accepted just before a literal number; "-F" on a field ends in the throw at
        // the bottom.
        if (t.text == QLatin1String("-") && peek().kind == Tok::Number)
          return std::make_unique<ConstOperand>(number(take().text, true));
        break;
      case Tok::Name: {
        if (t.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return std::make_unique<ConstOperand>(QVariant(true));
        if (t.text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return std::make_unique<ConstOperand>(QVariant(false));
        if (t.text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) return std::make_unique<ConstOperand>(QVariant());
        const bool upper = t.text.compare(QLatin1String("upper"), Qt::CaseInsensitive) == 0;
        const bool lower = t.text.compare(QLatin1String("lower"), Qt::CaseInsensitive) == 0;
        if ((upper || lower) && peek().kind == Tok::LParen) {
          ++i_;
          auto inner = operand();
          expect(Tok::RParen, "« ) »");
          if (inner->isConst()) {
            foldConst(*inner, upper);
            return inner;
          }
          return std::make_unique<CaseOperand>(std::move(inner), upper);
        }
        const Field* f = ds_.FindField(t.text);
        if (!f) throw QStringLiteral("champ inconnu « %1 »").arg(t.text);
        return std::make_unique<FieldOperand>(ds_, *f);
      }
      default:
        break;
    }
    throw QStringLiteral("valeur attendue au lieu de « %1 »").arg(describe(t));
  }

  static QVariant number(const QString& text, bool negative) {
    const QString signedText = negative ? QLatin1Char('-') + text : text;
    // Whole numbers stay integers, and one too large for 64 bits goes on to the next readings.
    // Money is tried before double because a double cannot hold a decimal such as 0.1 exactly.
    if (!text.contains(QLatin1Char('.'))) {
      bool ok = false;
      const qlonglong n = signedText.toLongLong(&ok);
      if (ok) return QVariant(n);
    }
    if (auto m = Money::parse(signedText)) return QVariant::fromValue(*m);
    bool ok = false;
    const double d = signedText.toDouble(&ok);
    if (!ok) throw QStringLiteral("nombre incorrect « %1 »").arg(signedText);
    return QVariant(d);
  }

  static void foldConst(Operand& op, bool upper = true) {
    auto& c = static_cast<ConstOperand&>(op);
    if (isNull(c.v)) return;
    const QString text = FieldValue::toText(c.v);
    c.v = upper ? foldUpper(text) : foldAccents(text).toLower();
  }

  // Brings a constant to the domain of the field it is compared with and
  // chooses the comparison.
  static CompareMode prepare(Operand& a, Operand& b) {
    if (a.folds() || b.folds()) {
      const bool upper = static_cast<CaseOperand&>(a.folds() ? a : b).upper;
      if (a.isConst()) foldConst(a, upper);
      if (b.isConst()) foldConst(b, upper);
      return CompareMode::Text;
    }
    // When both sides are fields, the type of the left one decides the mode.
    const Field* f = a.field() ? a.field() : b.field();
    Operand* c = a.isConst() ? &a : (b.isConst() ? &b : nullptr);
    if (!f) return CompareMode::Generic;
    const FieldType t = f->DataType();
    if (isDateTimeType(t)) {
      // Converting the constant now makes a wrong date fail in Compile instead of on a row, and
      // saves parsing it for each row. A Null constant stays Null, so the comparison remains
      // false.
      if (c && !isNull(static_cast<ConstOperand*>(c)->v)) {
        QVariant& v = static_cast<ConstOperand*>(c)->v;
        if (v.typeId() == QMetaType::QString) {
          DateTime d;
          if (!FieldValue::parseDateTime(v.toString(), d)) throw QStringLiteral("date incorrecte « %1 »").arg(v.toString());
          v = QVariant::fromValue(d);
        } else {
          v = QVariant::fromValue(FieldValue::toDateTime(v));
        }
      }
      return CompareMode::Date;
    }
    if (isNumericType(t) || t == FieldType::Boolean) {
      if (c) {
        QVariant& v = static_cast<ConstOperand*>(c)->v;
        if (v.typeId() == QMetaType::QString) {
          // A quoted number, as in F = '12', becomes a Money and compares by value. A text that
          // Money cannot parse switches the comparison to text instead of raising.
          if (auto m = Money::parse(v.toString())) v = QVariant::fromValue(*m);
          else return CompareMode::Text;
        }
      }
      return CompareMode::Number;
    }
    // A number set against a text field compares by its text: CODE = 10 accepts "10" and "10 " but
    // not "010".
    if (isTextType(t)) return CompareMode::Text;
    return CompareMode::Generic;
  }

  const DataSet& ds_;
  std::vector<Token> toks_;
  int i_ = 0;
};
}  // namespace

// Defined after Node, because a smart pointer such as unique_ptr needs the complete type to delete
// the tree.
FilterExpression::~FilterExpression() = default;

std::unique_ptr<FilterExpression> FilterExpression::Compile(const QString& text, const DataSet& dataSet) {
  std::unique_ptr<FilterExpression> e(new FilterExpression);
  e->text_ = text;
  e->dataSet_ = &dataSet;
  try {
    e->root_ = Parser(text, dataSet).parse();
  } catch (const QString& reason) {
    // Text and reason go in through one arg call, which leaves a sequence such as the %1 of LIKE
    // '%1' in the filter untouched.
    throw Error(QStringLiteral("Filtre incorrect : %1 (%2)").arg(text, reason));
  } catch (const Error& err) {
    throw Error(QStringLiteral("Filtre incorrect : %1 (%2)").arg(text, err.message()));
  }
  return e;
}

// row must hold a cell for each slot compiled into the tree. A test can still raise Error, for
// instance when a date field is compared with a text field whose value is no date.
bool FilterExpression::Matches(const QVariant* row) const { return root_->test(row); }
