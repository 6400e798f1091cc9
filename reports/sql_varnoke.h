#pragma once
// Pieces of SELECT text the reports and the lists share.
#include <QtCore/QString>

class TSQLVarnoke {
public:
  // The name, a blank and the first name in one column "nomprenom", cut to
  // `longueur` characters; a missing name or first name reads as empty, so
  // that an individual without a first name still shows his name.
  static QString NomPrenom(int longueur);
};
