#pragma once
// Stand-ins of the family-quotient frames in the individual's file, until
// the family-quotient part of the scholarships, aids and family-quotient
// subsystem brings them. The scholarship page is the real one
// (aids/bourses_frame.h).
#include "aids/bourses_frame.h"
#include "aids/fiche_actions_attente.h"
#include "foundation/ui/frame_attente.h"
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

class TQFMoisIndividuFrame : public TFrameAttente {
  Q_OBJECT

public:
  explicit TQFMoisIndividuFrame(QWidget* parent)
      : TFrameAttente(QStringLiteral("TQFMoisIndividuFrame"), QStringLiteral("QF mois"), parent) {}
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
};


// The remittance orders of an individual recomputed from his family
// quotient: recorded only.
inline void MajRemisesOrdreIndividu(int individu) {
  AttenteAides::Appels() << QStringLiteral("MajRemisesOrdreIndividu(%1)").arg(individu);
}
