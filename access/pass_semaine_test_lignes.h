#pragma once
// GARCIA Inès's week of 3 February 2025, as the weekly passage calendar's
// tests add it to their copy of the school: an accepted lunch and dinner on
// Monday, a refused lunch on Tuesday, a refused lunch forced on Wednesday,
// an afternoon meal (kind 3) and a gate passage (service 3) on Thursday, a
// breakfast on Friday.
#include <QtCore/QStringList>

inline QStringList LignesSemainePassages() {
  const char* debut =
      "insert into PASSAGE (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, INDIVIDU, REFUS, IDREPAS, TYPEBADGE, "
      "TYPE_PASSAGE, FORCED, LECTEUR) values ";
  const char* valeurs[] = {
      "(13500, '2025-02-03', '1899-12-30 12:05:00', 1016, 1, 1, 0, 16, 0, 2, 0, 0, 0, 1)",
      "(13501, '2025-02-03', '1899-12-30 19:00:00', 1016, 1, 2, 0, 16, 0, 4, 0, 0, 0, 1)",
      "(13502, '2025-02-04', '1899-12-30 12:10:00', 1016, 1, 1, 0, 16, 12, 2, 0, 0, 0, 1)",
      "(13503, '2025-02-05', '1899-12-30 12:00:00', 1016, 1, 1, 0, 16, 55, 2, 0, 0, 1, 1)",
      "(13504, '2025-02-06', '1899-12-30 16:00:00', 1016, 1, 1, 0, 16, 0, 3, 0, 0, 0, 1)",
      "(13505, '2025-02-06', '1899-12-30 08:00:00', 1016, 3, null, 0, 16, 0, 0, 0, 0, 0, 4)",
      "(13506, '2025-02-07', '1899-12-30 07:45:00', 1016, 1, 1, 0, 16, 0, 1, 0, 0, 0, 1)"};
  QStringList lignes;
  for (const char* v : valeurs) lignes << QString::fromLatin1(debut) + QString::fromLatin1(v);
  return lignes;
}
