/*
 * Names the meal kinds and converts the week mask to and from its text, so "0110011" comes back
 * unchanged after both conversions.
 */
#include "access/rc_types.h"

QString GetLibelleRepas(int repas) {
  switch (repas) {
    case 1: return QStringLiteral("Matin");
    case 2: return QStringLiteral("Midi");
    case 3: return QStringLiteral("Aprés midi");
    case 4: return QStringLiteral("Soir");
    default: return QStringLiteral("Autre repas");
  }
}

QString JoursSemaineToStr(const TJoursSemaine& jours) {
  QString texte;
  for (bool j : jours) texte += j ? QLatin1Char('1') : QLatin1Char('0');
  return texte;
}

TJoursSemaine StrToJoursSemaine(const QString& texte) {
  TJoursSemaine jours{};
  if (texte.size() != 7) return jours;
  // Any character but "1" leaves the day false: "1x1 1A1" sets days 0, 2, 4 and 6.
  for (int i = 0; i < 7; ++i) jours[std::size_t(i)] = texte[i] == QLatin1Char('1');
  return jours;
}
