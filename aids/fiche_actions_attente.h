#pragma once
// Stand-ins of the aids and OGIL windows the individual's file shows
// modally, until the scholarships and aids subsystem is built: each records
// its calls, says that it is not available yet and changes nothing; the
// OGIL data gives no bracket (-1) unless told one.
#include "foundation/common/messages.h"
#include <QtCore/QStringList>

namespace AttenteAides {
inline QString NonDisponible(const QString& titre) {
  return titre + QStringLiteral(" : fonction non disponible (sous-système en cours de réalisation)");
}
inline QStringList& Appels() {
  static QStringList appels;
  return appels;
}
// The bracket the OGIL data answers (-1: none known); a test gives one.
inline int& TrancheOgil() {
  static int tranche = -1;
  return tranche;
}
}  // namespace AttenteAides

// The aids of an individual.
class TFAideIndiv {
public:
  static void Executer(int individu) {
    AttenteAides::Appels() << QStringLiteral("TFAideIndiv(%1)").arg(individu);
    AfficheMessage(AttenteAides::NonDisponible(QStringLiteral("Aides de l'individu")));
  }
};

// The OGIL family-quotient dialog of an individual.
class TFormOgilIndividu {
public:
  static void Executer(int individu, int quotientFamilial, bool inscriptionAnneeSuivante) {
    AttenteAides::Appels() << QStringLiteral("TFormOgilIndividu(%1,%2,%3)")
                                  .arg(individu)
                                  .arg(quotientFamilial)
                                  .arg(inscriptionAnneeSuivante ? 1 : 0);
    AfficheMessage(AttenteAides::NonDisponible(QStringLiteral("Quotient familial OGIL")));
  }
};

// The OGIL data of an individual.
class TdataModOgilIndiv {
public:
  // The individual's bracket of the current quarter; -1: none known.
  static int GetTrancheIndividu(int individu) {
    AttenteAides::Appels() << QStringLiteral("GetTrancheIndividu(%1)").arg(individu);
    return AttenteAides::TrancheOgil();
  }
};
