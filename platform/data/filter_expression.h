#pragma once
// The local filter of a dataset (its Filter text), compiled once against the
// dataset's fields and tested on each row.
//
// Grammar (keywords and field names case-insensitive):
//   expr      := term { OR term }          term := factor { AND factor }
//   factor    := NOT factor | "(" expr ")" | predicate
//   predicate := operand op operand           op: = <> != < <= > >=
//              | operand IS [NOT] NULL
//              | operand [NOT] LIKE operand   ('%' any run, '_' one character)
//              | operand [NOT] IN "(" operand { "," operand } ")"
//   operand   := field | [field] | "field" | number | 'text' ('' is a quote)
//              | TRUE | FALSE | UPPER "(" operand ")" | LOWER "(" operand ")"
// A leading AND is ignored, so that a fragment " and X = 1" can stand alone.
// Texts compare case-sensitively, trailing blanks ignored; UPPER folds case
// and accents (the other side of the comparison is folded the same way, so
// upper(nom) = 'HÉLÈNE' matches "Helene"). A text compared with a date field
// is read as dd/mm/yyyy [hh:nn[:ss]]. Null makes every comparison false;
// only IS NULL is true on it; NOT inverts the result of its operand.
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <memory>

class DataSet;

class FilterExpression {
public:
  // Raises Error "Filtre incorrect : <text> (<reason>)" when the text does not
  // parse or names an unknown field.
  static std::unique_ptr<FilterExpression> Compile(const QString& text, const DataSet& dataSet);
  ~FilterExpression();

  // True when the row (a row's values, in the dataset's slot order) passes.
  bool Matches(const QVariant* row) const;
  const QString& Text() const { return text_; }

  struct Node;

private:
  FilterExpression() = default;
  QString text_;
  const DataSet* dataSet_ = nullptr;
  std::unique_ptr<Node> root_;
};
