#pragma once
// Gives an object its name and hands it back, so that a widget is named where
// it is made:
//   LabelTitre = nomme(new QLabel(texte, this), "LabelTitre");
#include <QtCore/QString>

template <class W>
W* nomme(W* w, const char* nom) {
  w->setObjectName(QString::fromUtf8(nom));
  return w;
}

template <class W>
W* nomme(W* w, const QString& nom) {
  w->setObjectName(nom);
  return w;
}
