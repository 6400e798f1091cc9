#pragma once
// Stand-ins of the letter builders (rich text and Word) until the letters
// subsystem is built: each records the letter asked for, then raises that
// letters are not available yet, so that no printing is ever reported done.
#include "platform/base/errors.h"
#include <QtCore/QStringList>

namespace AttenteLettres {
inline QStringList& Appels() {
  static QStringList appels;
  return appels;
}
[[noreturn]] inline void Indisponible() {
  throw Error(QStringLiteral("L'impression des courriers n'est pas encore disponible."));
}
}  // namespace AttenteLettres

// Merges a rich-text letter model for an individual and prints it.
class TDMLettreBuilder {
public:
  static void Imprimer(int modele, int individu) {
    AttenteLettres::Appels() << QStringLiteral("TDMLettreBuilder(%1,%2)").arg(modele).arg(individu);
    AttenteLettres::Indisponible();
  }
};

// Fills a Word letter model for an individual and prints it.
class TDMLettreBuilder_Word {
public:
  static void Imprimer(int modele, int individu) {
    AttenteLettres::Appels() << QStringLiteral("TDMLettreBuilder_Word(%1,%2)").arg(modele).arg(individu);
    AttenteLettres::Indisponible();
  }
};
