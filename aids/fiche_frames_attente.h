#pragma once
// The family-quotient frames of the individual's file: the scholarship
// page (aids/bourses_frame.h) and the monthly amounts
// (aids/quotient/qf_mois_individu_frame.h).
#include "aids/bourses_frame.h"
#include "aids/fiche_actions_attente.h"
#include "aids/quotient/qf_mois_individu_frame.h"
#include "foundation/ui/frame_attente.h"
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>


// The remittance orders of an individual recomputed from his family
// quotient: recorded only.
inline void MajRemisesOrdreIndividu(int individu) {
  AttenteAides::Appels() << QStringLiteral("MajRemisesOrdreIndividu(%1)").arg(individu);
}
