/*
 * Judges start passwords and turns a school year into its display text and quarter dates. The
 * functions keep no state and open no window: a password check returns the message to show, and an
 * empty string means accepted. Both checks test the length before the characters.
 */
#include "admin/param_generaux_regles.h"

const QString MessageConfirmationDifferente =
    QStringLiteral("Le mot de passe de confirmation est différent du nouveau mot de passe");
const QString MessageMauvaisMotPasse = QStringLiteral("Mauvais mot de passe ");

namespace {
// Plain ASCII ranges: QChar's own letter test would also accept accented letters such as é.
bool alphanumerique(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
QString messageMaximum() { return QString::number(8) + QStringLiteral(" caractères maximum"); }
QString messageMinimum() { return QString::number(4) + QStringLiteral(" caractères minimum"); }
QString messageAlphanumerique() { return QStringLiteral("Les caractères doivent être alphanumériques"); }
}  // namespace

QString RegleMotPasse(const QString& motPasse) {
  if (motPasse.size() >= 9) return messageMaximum();
  if (motPasse.size() >= 1 && motPasse.size() <= 3) return messageMinimum();
  for (QChar c : motPasse)
    if (!alphanumerique(c)) return messageAlphanumerique();
  return QString();
}

// No minimum here, since a password still being typed is short at first.
QString RegleMotPasseFrappe(const QString& motPasse) {
  if (motPasse.size() > 8) return messageMaximum();
  for (QChar c : motPasse)
    if (!alphanumerique(c)) return messageAlphanumerique();
  return QString();
}

QString AnneeScolaireTexte(int annee) { return QString::number(annee) + QLatin1Char('/') + QString::number(annee + 1); }

TPeriodesTrimestres PeriodesDeLAnnee(int annee) {
  TPeriodesTrimestres p;
  p.Debut = {QDate(annee, 9, 1), QDate(annee + 1, 1, 1), QDate(annee + 1, 4, 1)};
  p.Fin = {QDate(annee, 12, 31), QDate(annee + 1, 3, 31), QDate(annee + 1, 6, 30)};
  return p;
}

std::optional<int> AnneeTapee(const QString& quatreCaracteres) {
  bool ok = false;
  const int annee = quatreCaracteres.trimmed().toInt(&ok);
  // The size is checked after trimming, so "202 " is refused although it converts to 202.
  if (!ok || quatreCaracteres.trimmed().size() != 4) return std::nullopt;
  return annee;
}
