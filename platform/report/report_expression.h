#pragma once
// Expressions of report templates (docs/report-templates.md): compiled once
// per preparation against the template's declarations, evaluated for each
// band instance. Values are QVariants as FieldValue holds them; amounts are
// Money (a finer Decimal computes rounded), never a double.
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Money;
class ReportTemplate;
struct ExprNode;

enum class AggregateFunction { Sum, Count, Min, Max, Avg };

// What the evaluation reads from the preparation under way.
class ExprEnvironment {
public:
  virtual ~ExprEnvironment() = default;
  virtual QVariant variable(const QString& name) = 0;
  virtual QVariant field(const QString& dataset, const QString& field) = 0;
  // PAGE, TOTALPAGES, LINE, CELLW, CELLH.
  virtual QVariant special(const QString& name) = 0;
  virtual QVariant aggregate(const struct AggregateRef& ref) = 0;
};

// An aggregate of an expression: its function, argument and the data band
// named as second argument (empty: the band the expression lies in decides).
struct AggregateRef {
  AggregateFunction function = AggregateFunction::Sum;
  const ExprNode* argument = nullptr;  // nullptr: COUNT() counts rows
  QString bandName;
  // The value of the argument on the current row.
  QVariant argumentValue(ExprEnvironment& env) const;
};

// Names an expression may read, known at compile time.
struct ExprScope {
  const ReportTemplate* tpl = nullptr;
  // The dataset of the band the expression lies in: a bare FIELD reads it.
  QString dataset;
  // Names of data bands that an aggregate may take as second argument.
  QStringList dataBands;
  // Called for each aggregate compiled (the preparation wires it to its rows).
  std::function<void(const AggregateRef&)> onAggregate;
};

class Expression {
public:
  // Raises Error with the reason (unknown name, function, arity, syntax) when
  // the text does not compile.
  static std::shared_ptr<Expression> compile(const QString& text, const ExprScope& scope);
  ~Expression();

  QVariant evaluate(ExprEnvironment& env) const;
  const QString& text() const { return text_; }
  bool namesTotalPages() const { return totalPages_; }
  bool hasAggregate() const { return !aggregates_.empty(); }
  const std::vector<std::unique_ptr<AggregateRef>>& aggregates() const { return aggregates_; }

private:
  Expression() = default;
  friend class ExprParser;
  QString text_;
  std::unique_ptr<ExprNode> root_;
  bool totalPages_ = false;
  std::vector<std::unique_ptr<AggregateRef>> aggregates_;
};

// A text with [expression] placeholders ("[[" writes a bracket).
class TextTemplate {
public:
  static TextTemplate compile(const QString& content, const ExprScope& scope);
  // The pieces: literal text, or an expression.
  struct Piece {
    QString literal;
    std::shared_ptr<Expression> expression;
  };
  std::vector<Piece> pieces;
  bool namesTotalPages() const;
  bool isLiteral() const;
};

namespace ReportValue {
// The text a value prints as: null empty, amounts with the locale's decimal
// separator (Decimal as read), dates dd/mm/yyyy (and the time when it has one).
// With a display format: numbers and dates through DisplayFormat.
QString toDisplayText(const QVariant& value, const QString& format = {});
bool isNull(const QVariant& value);
// The exact amount a number computes as (a Float as four decimals); raises on a non-number.
Money toAmount(const QVariant& value);
bool truth(const QVariant& value);
// Amount arithmetic of the expressions: exact, four decimals.
QVariant add(const QVariant& a, const QVariant& b);
QVariant divide(const QVariant& a, const QVariant& b);
// -1, 0, 1; nullopt when either is null.
std::optional<int> compare(const QVariant& a, const QVariant& b);
// A value given for a declared type ("0,5" for money, "14/03/2025" for a date);
// raises Error(reason) when unreadable.
QVariant convertTo(int valueType, const QVariant& value);
}  // namespace ReportValue
