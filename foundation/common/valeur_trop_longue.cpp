/*
 * Words the log messages for values too long for their column, and cuts such values. Both messages
 * share one description of the field, its value and its length; a line number of 0 or less selects
 * the wording without a line.
 */
#include "foundation/common/valeur_trop_longue.h"
#include <QtCore/QStringList>

namespace {
QString decrire(const ValeurTropLongue& v) {
  return QStringLiteral("%1 « %2 » de %3 caractères").arg(v.champ, v.valeur).arg(v.valeur.size());
}
}  // namespace

QString LigneRefusee(const ValeurTropLongue& v) {
  const QString qui = v.ligne > 0 ? QStringLiteral("Ligne %1 refusée").arg(v.ligne) : QStringLiteral("Lecture refusée");
  return QStringLiteral("%1 : %2, %3 au plus").arg(qui, decrire(v)).arg(v.largeur);
}

QString ValeurCoupee(const ValeurTropLongue& v) {
  const QString qui = v.ligne > 0 ? QStringLiteral("Ligne %1").arg(v.ligne) : QStringLiteral("Lecture");
  return QStringLiteral("%1 : %2, seuls les %3 premiers sont gardés").arg(qui, decrire(v)).arg(v.largeur);
}

QString CouperEtDire(int ligne, const QString& champ, const QString& valeur, int largeur, QStringList& journal) {
  // A value of exactly `largeur` characters passes unchanged and logs nothing.
  if (valeur.size() <= largeur) return valeur;
  journal << ValeurCoupee({ligne, champ, valeur, largeur});
  return valeur.left(largeur);
}
