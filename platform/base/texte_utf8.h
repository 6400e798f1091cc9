#pragma once
// S("..."): a text of the sources (they are UTF-8) as a QString, accents
// included.
//   AfficheMessage(S("Opération terminée"));
#include <QtCore/QString>

inline QString S(const char* texte) { return QString::fromUtf8(texte); }
