#pragma once
// The row of buttons at the foot of a window: some at the left, a stretch,
// the others at the right.
//   v->addLayout(LigneBoutons({Ajouter, Supprimer}, {Valider, Fermer}));
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QWidget>
#include <initializer_list>

inline QHBoxLayout* LigneBoutons(std::initializer_list<QWidget*> gauche, std::initializer_list<QWidget*> droite) {
  auto* ligne = new QHBoxLayout;
  for (QWidget* w : gauche) ligne->addWidget(w);
  ligne->addStretch(1);
  for (QWidget* w : droite) ligne->addWidget(w);
  return ligne;
}
