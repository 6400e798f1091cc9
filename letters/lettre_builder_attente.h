#pragma once
// Stand-in of the Word letter builder until the Word letters are built
// (they replace it): it records the letter asked for, then raises that
// letters are not available yet, so that no printing is ever reported done.
// The rich-text letters are TDMLettreBuilder (letters/lettre_builder.h).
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

// Fills a Word letter model for an individual and prints it.
class TDMLettreBuilder_Word {
public:
  static void Imprimer(int modele, int individu) {
    AttenteLettres::Appels() << QStringLiteral("TDMLettreBuilder_Word(%1,%2)").arg(modele).arg(individu);
    AttenteLettres::Indisponible();
  }
};
