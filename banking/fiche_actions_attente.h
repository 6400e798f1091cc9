#pragma once
// Stand-in of the banking window the individual's file shows modally (the
// regime change inside the quarter; the SEPA mandate report is opened through
// the window registry, banking/etat_mandat_sepa_form.h), until the
// banking, remittances and closing subsystem brings them: each records its
// calls, says that it is not available yet and reports no change. Raise() makes the next showing raise
// (to test the file's failure paths).
#include "foundation/common/messages.h"
#include "platform/base/errors.h"
#include <QtCore/QStringList>
#include <utility>

namespace AttenteBanque {
inline QString NonDisponible(const QString& titre) {
  return titre + QStringLiteral(" : fonction non disponible (sous-système en cours de réalisation)");
}
}  // namespace AttenteBanque

// The regime change inside the quarter.
class TFReconstatation {
public:
  explicit TFReconstatation(int individu) : Individu(individu) {}
  const int Individu;
  // The form changed the individual's regime: never, while it stands in.
  bool Changed = false;
  void ShowModal() {
    Appels() << QStringLiteral("ShowModal(%1)").arg(Individu);
    if (std::exchange(Lever(), false)) throw Error(QStringLiteral("Reconstatation : erreur"));
    AfficheMessage(AttenteBanque::NonDisponible(QStringLiteral("Reconstatation")));
  }
  static QStringList& Appels() {
    static QStringList appels;
    return appels;
  }
  static bool& Lever() {
    static bool lever = false;
    return lever;
  }
};
