/*
 * Checks the shape of a bank code from its characters alone: Erreur returns the first failure as
 * text, and Verifier turns that text into an exception.
 */
#include "foundation/common/bic.h"

#include "foundation/common/bank_chars.h"
#include "platform/base/errors.h"

using BankChars::isCapital;
using BankChars::isDigit;

QString TBIC::Erreur(const QString& text) {
  if (text.size() != 8 && text.size() != 11) return QStringLiteral("Le BIC doit avoir 8 ou 11 caractères");
  // The letter tests see this copy, so lower case passes and the caller's text stays as typed.
  const QString bic = BankChars::upper(text);
  for (qsizetype i = 0; i < 6; ++i)
    if (!isCapital(bic[i])) return QStringLiteral("Les 6 premiers caractères du BIC doivent être des lettres");
  for (qsizetype i = 6; i < bic.size(); ++i)
    if (!isCapital(bic[i]) && !isDigit(bic[i]))
      return QStringLiteral("Les caractères du BIC doivent être des lettres ou des chiffres");
  return QString();
}

void TBIC::Verifier(const QString& text) {
  const QString erreur = Erreur(text);
  if (!erreur.isEmpty()) throw Error(erreur);
}
