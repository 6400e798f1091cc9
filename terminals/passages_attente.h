#pragma once
// Stand-in of the cafeteria detail of a passage until the terminals
// subsystem brings it: the request is recorded, the operator is told that
// it is not available yet, and nothing is ever changed.
#include "foundation/common/messages.h"
#include <QtCore/QList>

class TFormDetailCafet {
public:
  explicit TFormDetailCafet(int passage) : Passage(passage) {}
  const int Passage;
  // Modal; the stand-in records the passage and changes nothing.
  void ShowModal() {
    Ouvertures().append(Passage);
    AfficheMessage(QStringLiteral("Le détail des passages cafétéria n'est pas encore disponible."));
  }
  bool Changed() const { return false; }
  static QList<int>& Ouvertures() {
    static QList<int> passages;
    return passages;
  }
};
