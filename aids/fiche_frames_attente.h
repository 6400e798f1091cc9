#pragma once
// Stand-ins of the family-quotient frames in the individual's file, until
// the family-quotient part of the scholarships, aids and family-quotient
// subsystem brings them. The scholarship page is the real one
// (aids/bourses_frame.h).
#include "aids/bourses_frame.h"
#include "aids/fiche_actions_attente.h"
#include "aids/quotient_familial_ro.h"
#include "foundation/common/messages.h"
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
