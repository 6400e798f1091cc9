#pragma once
// The family-quotient frames of the individual's file: the scholarship
// page (aids/bourses_frame.h) and the monthly amounts
// (aids/quotient/qf_mois_individu_frame.h).
#include "aids/bourses_frame.h"
#include "aids/quotient/qf_mois_individu_frame.h"
#include "aids/quotient_familial_ro.h"
#include "foundation/common/messages.h"
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

// The remittance orders of an individual re-priced by his family quotient
// (aids/quotient_familial_ro.h), on the program's central module; the
// orders left alone (locked, or no tranche) are shown. True when one changed.
inline bool MajRemisesOrdreIndividu(int individu) {
  TQuotientFamilialRO ro;
  ro.TraiterIndividu(individu);
  if (!ro.Erreurs.isEmpty())
    AfficheMessage(TQuotientFamilialRO::EnteteErreurs() + QStringLiteral("\r") + ro.Erreurs.join(QStringLiteral("\r")));
  return !ro.Modifiees.isEmpty();
}
