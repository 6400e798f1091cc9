// Expressions: precedence, quotes, the null rules, functions and formats in
// the French locale, and the names refused at compilation.
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/report/report_expression.h"
#include "platform/report/report_template.h"
#include <QtCore/QLocale>
#include <gtest/gtest.h>

namespace {
// Plays the preparation under way for the tests: each one fills the two hashes, then evaluate()
// reads names back through these overrides. A name absent from its hash gives an invalid QVariant,
// which the expressions take as null, so a forgotten entry shows up as a null result and not as an
// error.
class Env : public ExprEnvironment {
public:
  QHash<QString, QVariant> variables;
  // Keyed by dataset, dot and field. A bare NOM arrives with the scope's dataset, so NOM and
  // main.NOM both read "main.NOM".
  QHash<QString, QVariant> fields;  // "main.NOM"
  QVariant variable(const QString& name) override { return variables.value(name); }
  QVariant field(const QString& dataset, const QString& field) override { return fields.value(dataset + QLatin1Char('.') + field); }
  // PAGE is 2 and every other special name is 3, so that a mix-up of PAGE and TOTALPAGES changes
  // the printed text.
  QVariant special(const QString& name) override { return name == QLatin1String("PAGE") ? QVariant(qlonglong(2)) : QVariant(qlonglong(3)); }
  QVariant aggregate(const AggregateRef&) override { return {}; }
};

// Decides which names compile; the values come separately from Env, so a new field needs an entry
// in both. The scope keeps only a pointer to the result, hence the local template each test holds
// while it compiles.
ReportTemplate declarations() {
  ReportTemplate tpl;
  tpl.variables = {{QStringLiteral("Titre"), ValueType::Text, {}, {}}, {QStringLiteral("Vide"), ValueType::Text, {}, {}},
                   {QStringLiteral("Taux"), ValueType::Money, {}, {}}};
  DatasetDecl main;
  main.name = QStringLiteral("main");
  main.fields = {{QStringLiteral("NOM"), ValueType::Text}, {QStringLiteral("MONTANT"), ValueType::Money},
                 {QStringLiteral("PRIX"), ValueType::Money}, {QStringLiteral("JOUR"), ValueType::Date},
                 {QStringLiteral("QTE"), ValueType::Int}};
  tpl.datasets = {main};
  return tpl;
}

// The expression is UTF-8, decoded by the test for the sake of accented letters. An expected
// QString() equals any empty text, so such a case does not tell a null result from an empty
// string.
struct Case {
  const char* expression;
  QString expected;  // the printed text
};

class Expressions : public ::testing::TestWithParam<Case> {};

TEST_P(Expressions, PrintAsExpected) {
  // toDisplayText prints with the default locale's decimal separator, so this comes before the
  // evaluation. The setting is process-wide and outlasts the test.
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  const ReportTemplate tpl = declarations();
  ExprScope scope;
  scope.tpl = &tpl;
  scope.dataset = QStringLiteral("main");
  Env env;
  // The quote and brackets in Titre show that a value is printed as it stands, not parsed again.
  env.variables = {{QStringLiteral("Titre"), QStringLiteral("O'Neil [x]")}, {QStringLiteral("Vide"), QVariant()},
                   {QStringLiteral("Taux"), QVariant::fromValue(Money::fromString(u"0.5"))}};
  // The trailing blanks of NOM matter: comparison ignores them, TRIM brings the length to 6, and
  // concatenation keeps them. PRIX is 1234567 at scale 6, or 1.234567, finer than the four
  // decimals of an amount.
  env.fields = {{QStringLiteral("main.NOM"), QStringLiteral("Durand  ")},
                {QStringLiteral("main.MONTANT"), QVariant::fromValue(Money::fromString(u"1234.5"))},
                {QStringLiteral("main.PRIX"), QVariant::fromValue(Decimal::fromScaled(1234567, 6))},
                {QStringLiteral("main.JOUR"), QVariant::fromValue(DateTime::fromDate(2025, 3, 14))},
                {QStringLiteral("main.QTE"), QVariant()}};
  const auto expr = Expression::compile(QString::fromUtf8(GetParam().expression), scope);
  EXPECT_EQ(ReportValue::toDisplayText(expr->evaluate(env)), GetParam().expected) << GetParam().expression;
}

// Taken from QLocale because the French group separator differs between Qt versions; the locale is
// named since the test body has not yet set the default one.
const QString nbsp = QLocale(QLocale::French, QLocale::France).groupSeparator();

// Rounding cases worth tracing: 2.675 to two decimals gives 2.68 and 2.5 gives 2, both ties going
// to the even digit, while TRUNC cuts -3.5 towards zero, to -3. COPY counts from 1, so position 3
// of "Restauration" for 4 characters is "stau". A comparison with null is false even for <>, which
// is why IIF then takes its last argument.
INSTANTIATE_TEST_SUITE_P(
    Report, Expressions,
    ::testing::Values(
        Case{"1 + 2 * 3", QStringLiteral("7")}, Case{"(1 + 2) * 3", QStringLiteral("9")},
        Case{"10 - 4 - 3", QStringLiteral("3")}, Case{"-2 * 3 + 1", QStringLiteral("-5")},
        Case{"7 / 2", QStringLiteral("3,5")}, Case{"1 / 3", QStringLiteral("0,3333")},
        Case{"2 / 3", QStringLiteral("0,6667")}, Case{"0.1 + 0.2 = 0.3", QStringLiteral("Vrai")},
        Case{"1 = 1 and 2 > 3 or not false", QStringLiteral("Vrai")},
        Case{"'l''été'", QStringLiteral("l'été")}, Case{"Titre", QStringLiteral("O'Neil [x]")},
        Case{"Titre + ' !'", QStringLiteral("O'Neil [x] !")},
        // Nulls: arithmetic gives null, text + reads it as empty, comparisons are false.
        Case{"QTE + 1", QString()}, Case{"'a' + Vide + 'b'", QStringLiteral("ab")},
        Case{"Vide = Vide", QStringLiteral("Faux")}, Case{"Vide <> 'x'", QStringLiteral("Faux")},
        Case{"ISNULL(QTE)", QStringLiteral("Vrai")}, Case{"COALESCE(QTE, Vide, 5)", QStringLiteral("5")},
        Case{"MONTANT / 0", QString()},
        // Texts compare as the dataset filter compares them: trailing blanks ignored, case kept.
        Case{"NOM = 'Durand'", QStringLiteral("Vrai")}, Case{"NOM = 'DURAND'", QStringLiteral("Faux")},
        Case{"IIF(MONTANT > 1000, 'gros', 'petit')", QStringLiteral("gros")},
        Case{"IIF(Vide = 'x', 1, 2)", QStringLiteral("2")},
        Case{"COPY('Restauration', 3, 4)", QStringLiteral("stau")}, Case{"COPY('abc', 5, 2)", QString()},
        Case{"UPPER(TRIM(NOM)) + LOWER('É')", QStringLiteral("DURANDé")}, Case{"LENGTH(TRIM(NOM))", QStringLiteral("6")},
        // Amounts: exact, a finer Decimal prints as read and computes rounded.
        Case{"MONTANT * Taux", QStringLiteral("617,25")}, Case{"PRIX", QStringLiteral("1,234567")},
        Case{"PRIX + 0", QStringLiteral("1,2346")}, Case{"ROUND(2.675, 2)", QStringLiteral("2,68")},
        Case{"ROUND(2.5)", QStringLiteral("2")}, Case{"ABS(0 - MONTANT)", QStringLiteral("1234,5")},
        Case{"TRUNC(-7 / 2)", QStringLiteral("-3")},
        Case{"FORMAT('#,##0.00', MONTANT)", QStringLiteral("1") + nbsp + QStringLiteral("234,50")},
        Case{"FORMAT('0.00 €', 2 / 3)", QStringLiteral("0,67 €")},
        Case{"FORMAT('dddd d mmmm yyyy', JOUR)", QStringLiteral("vendredi 14 mars 2025")},
        Case{"FORMAT('dd/mm/yy', DATE(2025, 12, 1))", QStringLiteral("01/12/25")},
        Case{"JOUR + 1", QStringLiteral("15/03/2025")}, Case{"DATE(2025, 3, 20) - JOUR", QStringLiteral("6")},
        Case{"YEAR(JOUR) * 100 + MONTH(JOUR)", QStringLiteral("202503")}, Case{"DAY(JOUR)", QStringLiteral("14")},
        Case{"STR(MONTANT) + '/' + STR(PAGE) + '/' + STR(TOTALPAGES)", QStringLiteral("1234,5/2/3")},
        Case{"main.NOM + '|'", QStringLiteral("Durand  |")}));

struct Refused {
  const char* expression;
  const char* message;
};

class RefusedExpressions : public ::testing::TestWithParam<Refused> {};

// Compilation alone must raise, so no environment is needed; reaching ADD_FAILURE means the text
// was accepted. The whole message is compared, including the expression quoted at its end.
TEST_P(RefusedExpressions, NameTheirFault) {
  const ReportTemplate tpl = declarations();
  ExprScope scope;
  scope.tpl = &tpl;
  scope.dataset = QStringLiteral("main");
  try {
    Expression::compile(QString::fromUtf8(GetParam().expression), scope);
    ADD_FAILURE() << GetParam().expression;
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
  }
}

// A bare unknown name is reported against both variables and the scope's dataset, a qualified one
// against its dataset alone. Five decimals are refused at compilation, not rounded as a computed
// value would be.
INSTANTIATE_TEST_SUITE_P(
    Report, RefusedExpressions,
    ::testing::Values(
        Refused{"PRENOM", "nom inconnu « PRENOM » (ni variable ni champ de « main ») dans « PRENOM »"},
        Refused{"main.PRENOM", "champ non déclaré « main.PRENOM » dans « main.PRENOM »"},
        Refused{"autre.NOM", "jeu de données non déclaré « autre » dans « autre.NOM »"},
        Refused{"FORMATER(1)", "fonction inconnue « FORMATER » dans « FORMATER(1) »"},
        Refused{"COPY('a')", "nombre d'arguments incorrect pour « COPY » dans « COPY('a') »"},
        Refused{"IIF(1, 2)", "nombre d'arguments incorrect pour « IIF » dans « IIF(1, 2) »"},
        Refused{"'abc", "texte non terminé dans « 'abc »"},
        Refused{"1.23456", "un nombre a au plus quatre décimales dans « 1.23456 »"},
        Refused{"(1 + 2", "« ) » attendu dans « (1 + 2 »"},
        Refused{"1 +", "expression incomplète dans « 1 + »"}));

TEST(Expressions, TextPlaceholdersAndBrackets) {
  const ReportTemplate tpl = declarations();
  ExprScope scope;
  scope.tpl = &tpl;
  scope.dataset = QStringLiteral("main");
  Env env;
  env.fields = {{QStringLiteral("main.NOM"), QStringLiteral("Durand")}};
  // "[[" gives one bracket and the lone "]" after Nom stays literal; [NOM] gives Durand; in the
  // last placeholder the "]" within quotes does not close it, which leaves a]b.
  const TextTemplate t = TextTemplate::compile(QStringLiteral("[[Nom] : [NOM] ['a]b']"), scope);
  QString out;
  // A piece without an expression is literal text.
  for (const auto& p : t.pieces) out += p.expression ? ReportValue::toDisplayText(p.expression->evaluate(env)) : p.literal;
  EXPECT_EQ(out, QStringLiteral("[Nom] : Durand a]b"));
  EXPECT_FALSE(t.namesTotalPages());
  // The answer is known from compilation, before any page count exists.
  EXPECT_TRUE(TextTemplate::compile(QStringLiteral("Page [PAGE]/[TOTALPAGES]"), scope).namesTotalPages());
}
}  // namespace
