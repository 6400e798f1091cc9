#pragma once
// Stand-in of the "Situation fiche" report of the individual's file, until
// the reports subsystem brings it: records its calls and says that it is
// not available yet.
#include "foundation/common/messages.h"
#include <QtCore/QStringList>

class TEtatSituationFicheForm {
public:
  static void Executer(int individu) {
    Appels() << QStringLiteral("Executer(%1)").arg(individu);
    AfficheMessage(QStringLiteral("Situation fiche : fonction non disponible (sous-système en cours de réalisation)"));
  }
  static QStringList& Appels() {
    static QStringList appels;
    return appels;
  }
};
