#include "letters/evaluer_expression.h"
#include "foundation/common/amount_routines.h"
#include "platform/base/errors.h"
#include "platform/testing/test_support.h"
#include <QtCore/QLocale>
#include <QtCore/QMap>
#include <gtest/gtest.h>

namespace {

// A formula as the merge feeds it: the characters of the document, the
// values of the tokens ("[SLD]" in the text stands for a numeric token).
TCalcul formule(const QString& texte, const QMap<QString, Money>& jetons = {}) {
  TCalcul f;
  for (int i = 0; i < texte.size(); ++i) {
    if (texte[i] == QLatin1Char('[')) {
      const int fin = texte.indexOf(QLatin1Char(']'), i);
      const QString nom = texte.mid(i + 1, fin - i - 1);
      for (int j = i; j <= fin; ++j) f.AjouterCaractere(texte[j], false);
      f.AjouterNombre(jetons.value(nom));
      i = fin;
    } else {
      f.AjouterCaractere(texte[i], true);
    }
  }
  return f;
}

QString erreurLevee(const QString& expression) {
  try {
    TEvalueExpression::Evaluer(expression);
  } catch (const Error& e) {
    return e.message();
  }
  return QString();
}
}  // namespace

TEST(EvaluerExpressionTest, PrecedenceFunctionsAndPowers) {
  const struct {
    const char* expression;
    const char* valeur;
  } cas[] = {{"(1+2)*(3+4)", "21"},
             {"2*(3+(4-1))", "12"},
             {"sqrt(16)+abs(-3)", "7"},
             {"2^3^2", "64"},
             {"2^0", "1"},
             {"4^\xC2\xB1" "0.5", "0,5"},
             {"1.5+1,5", "3"},
             {"abs5", "5"},
             {"10-2-3", "5"},
             {"8/2/2", "2"},
             {"2+3*4", "14"},
             {"[1+1]*{2}", "4"},
             {"3\xC2\xB2", "9"},
             {"2\xC3\x97" "3\xC3\xB7" "4", "1,5"},
             {"ROUND(2.5)+round(3.5)", "6"},
             {"int(-2.7)+dec(2.25)", "-1,75"},
             {"(-2)^3", "-8"},
             {"2^-1", "0"},  // unsigned: read as (2^0) - 1; in a letter the sign is '±'
             {"0.1+0.2", "0,30000000000000004"},
             {"10^16", "10000000000000000"},
             {"2^0.5*2^0.5", "2,0000000000000004"},
             {"1/3", "0,3333333333333333"},
             {"pi*0+e*0+x", "0"},
             {"1/0", "erreur d'intervalle"},
             {"sqrt(-1)+1", "erreur d'intervalle"},
             {"ln(0)", "erreur d'intervalle"},
             {"(1/0)*2", "erreur d'intervalle"}};
  for (const auto& c : cas) EXPECT_EQ(TEvalueExpression::Evaluer(U(c.expression)), U(c.valeur)) << c.expression;
}

TEST(EvaluerExpressionTest, ParenthesesAndUnknownFunctionsRaise) {
  EXPECT_EQ(erreurLevee(U("((1+2)")), U("Erreur de parenthèses"));
  EXPECT_EQ(erreurLevee(U(")1+2(")), U("Erreur de parenthèses"));
  EXPECT_EQ(erreurLevee(U("foo(2)")), U("Fonction inconnue : \"foo\""));
  EXPECT_EQ(erreurLevee(U("2*(3)")), QString());
}

TEST(EvaluerExpressionTest, FormulasOfALetter) {
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));  // amounts as the schools show them
  const QMap<QString, Money> jetons{{U("SLD"), Money::fromInt(100)},
                                    {U("AIDESF"), Money::fromInt(30)},
                                    {U("NEG"), Money::fromInt(-5)},
                                    {U("GROS"), *Money::parse(u"1234.5678")},
                                    {U("DIX"), Money::fromInt(10)}};
  const struct {
    const char* texte;
    const char* expression;
    const char* resultat;
  } cas[] = {
      {"[SLD]-[AIDESF]", "100.00-30.00", "70,00"},
      {"10-[NEG]", "10+5.00", "15,00"},
      {"-[NEG]", "5.00", "5,00"},
      {"[NEG]", "\xC2\xB1" "5.00", "-5,00"},
      {"2*-[NEG]", "2*5.00", "10,00"},
      {"4^-0.5", "4^\xC2\xB1" "0.5", "0,50"},
      {"10 -2", "10 -2", "8,00"},  // blanks between a number and its minus: still a subtraction
      {"10--2", "10+2", "12,00"},
      {"-3+1", "\xC2\xB1" "3+1", "-2,00"},
      {"1/0", "1/0", "Erreur calcul : 1/0"},
      {"(1+2", "(1+2", "Erreur calcul : (1+2"},
      {"bof(1)", "bof(1)", "Erreur calcul : bof(1)"},
      // Rounded once, to the cent, from the value computed: never first to
      // four decimals (0,1250) and then to two (0,13).
      {"0.124951", "0.124951", "0,12"},
      {"[SLD]*0.0012495", "100.00*0.0012495", "0,12"},
      {"-[SLD]*0.0012495", "\xC2\xB1" "100.00*0.0012495", "-0,12"},
      {"[SLD]*0.00125", "100.00*0.00125", "0,13"},
      // A third decimal the binary product misses by a hair (10 × 1,255 is
      // 12,549999999999999 in a double) is the decimal one: half up from it.
      {"[DIX]*1,255", "10.00*1,255", "12,55"},
      {"-[DIX]*1,255", "\xC2\xB1" "10.00*1,255", "-12,55"},
      {"3*0,415", "3*0,415", "1,25"},
      {"[DIX]*1,255+0,125", "10.00*1,255+0,125", "12,68"},
      // A minus after a closing parenthesis is a subtraction too.
      {"(1+2)-3", "(1+2)-3", "0,00"},
      {"([DIX]+[SLD]) - [AIDESF]", "(10.00+100.00) - 30.00", "80,00"},
  };
  for (const auto& c : cas) {
    const TCalcul f = formule(U(c.texte), jetons);
    EXPECT_EQ(f.Expression(), U(c.expression)) << c.texte;
    EXPECT_EQ(f.TexteFormule(), U("#") + U(c.texte) + U("#")) << "tokens and brackets stay in the written text";
    EXPECT_EQ(f.Resultat(), U(c.resultat)) << c.texte;
  }
  // The exact value, without group separator, whatever the amounts' format.
  const TCalcul gros = formule(U("[GROS]*2"), jetons);
  EXPECT_EQ(gros.Expression(), U("1234.5678*2"));
  EXPECT_EQ(gros.Resultat(), MontantToStr(*Money::parse(u"2469.14")));
}
