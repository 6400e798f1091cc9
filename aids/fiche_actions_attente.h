#pragma once
// Stand-ins of the aids and OGIL windows the individual's file shows
// modally, until the scholarships and aids subsystem is built: each records
// its calls, says that it is not available yet and changes nothing.
#include "foundation/common/messages.h"
#include <QtCore/QStringList>
// The aids of an individual: the window itself.
#include "aids/aide_indiv_form.h"

namespace AttenteAides {
inline QString NonDisponible(const QString& titre) {
  return titre + QStringLiteral(" : fonction non disponible (sous-système en cours de réalisation)");
}
inline QStringList& Appels() {
  static QStringList appels;
  return appels;
}
}  // namespace AttenteAides

