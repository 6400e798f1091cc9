/*
 * Builds the digit texts an outside access system expects for a badge: a fixed prefix, the number
 * filled or cut to its field, then a check digit; the door identifier is the proximity text reread
 * as hexadecimal.
 */
#include "terminals/badges/codage_badge.h"
#include "platform/base/errors.h"

QString PadGaucheCar(const QString& texte, int n, QChar c) {
  if (n <= 0) return QString();
  const QString rempli = QString(n, c) + texte;
  return rempli.right(n);
}

QString AjouterCleZyl(const QString& chiffres) {
  int somme = 0;
  for (qsizetype i = 0; i < chiffres.size(); ++i) {
    const QChar c = chiffres[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      throw Error(QStringLiteral("'%1' n'est pas un chiffre").arg(c));
    const int position = int(i) + 1;
    // For 18, the 8 stands at position 2 and doubles to 16, which counts 1 + 6; the sum is 8 and
    // the digit 2.
    const int produit = (position % 2 == 0 ? 2 : 1) * (c.unicode() - '0');
    somme += produit / 10 + produit % 10;
  }
  return chiffres + QChar(u'0' + (10 - somme % 10) % 10);
}

qint64 HexVersEntier(const QString& texte) {
  quint64 valeur = 0;
  for (const QChar c : texte) {
    int chiffre = -1;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) chiffre = c.unicode() - '0';
    else if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) chiffre = c.unicode() - 'A' + 10;
    if (chiffre < 0) throw Error(QStringLiteral("'%1' n'est pas un chiffre hexadécimal").arg(c));
    // Tested before the shift, so four more bits still fit in 63 and the signed result cannot turn
    // negative.
    if (valeur > (quint64(INT64_MAX) >> 4)) throw Error(QStringLiteral("Valeur hexadécimale trop grande : %1").arg(texte));
    valeur = (valeur << 4) | quint64(chiffre);
  }
  return qint64(valeur);
}

QString CodageProx(int badge) {
  return AjouterCleZyl(QStringLiteral("00001") + PadGaucheCar(QString::number(badge), 4, QLatin1Char('0')));
}

qint64 IdentifiantDialog900(int badge) { return HexVersEntier(CodageProx(badge)); }

QString CarteVirtuelle(int badge) {
  return AjouterCleZyl(QStringLiteral("22") + PadGaucheCar(QString::number(badge), 6, QLatin1Char('0')));
}
