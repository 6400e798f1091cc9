#pragma once
// The formulas of the letter models: the text between two '#' signs, in
// which numbers and numeric tokens are combined with + - * / ^, parentheses
// and a few functions (abs, dec, exp, int, ln, log, round, sqr, sqrt, rcb,
// trunc, sin, cos, tan).
//
//   TCalcul f;                                    // at the opening '#'
//   for (QChar c : u"10-") f.AjouterCaractere(c, true);
//   f.AjouterNombre(Money::fromInt(-5));          // a token's value: "10+5.00"
//   f.TexteFormule();                             // the written "#...#" to replace
//   f.Resultat();                                 // "15,00"
//
// Inside an expression the sign of a number is '±', never taken for the
// subtraction.
#include "platform/base/money.h"
#include <QtCore/QString>

class TEvalueExpression {
public:
  // The value of an expression, as a number with ',' as decimal separator
  // ("21", "0,5", "-3"), or "erreur d'intervalle" (division by zero, the
  // logarithm or square root of a negative number...). Raises "Erreur de
  // parenthèses" and "Fonction inconnue : \"name\"".
  static QString Evaluer(const QString& expression);
};

// The text the evaluator gives for a computation without a value.
inline const QString& ErreurIntervalle() {
  static const QString texte = QStringLiteral("erreur d'intervalle");
  return texte;
}

class TCalcul {
public:
  // One character of the document. With `calcul` off (a token's own
  // characters) it only joins the written text.
  void AjouterCaractere(QChar c, bool calcul);
  // The value of a numeric token, written exactly ('.', no group separator).
  void AjouterNombre(Money valeur);
  // "#" + the written text + "#": what the result replaces in the letter.
  QString TexteFormule() const { return QLatin1Char('#') + texteEcrit_ + QLatin1Char('#'); }
  // The amount that replaces the formula ("70,00"); "Erreur calcul : " +
  // expression when the evaluation fails or has no value; the expression
  // itself when collecting it failed.
  QString Resultat() const;

  const QString& Expression() const { return expression_; }
  const QString& TexteEcrit() const { return texteEcrit_; }
  bool Erreur() const { return erreur_; }

private:
  QString expression_;
  QString texteEcrit_;
  bool erreur_ = false;
};
