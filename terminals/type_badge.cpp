/*
 * Turns a stored badge type into its name through a table in enum order.
 */
#include "terminals/type_badge.h"

QString NomTypeBadge(int valeur) {
  static const char* const Noms[NombreTypesBadge] = {"BadgeClient", "BadgeJetable", "BadgeTechnique", "BadgeInconnu"};
  if (valeur < 0 || valeur >= NombreTypesBadge) return QString::number(valeur);
  return QString::fromLatin1(Noms[valeur]);
}
