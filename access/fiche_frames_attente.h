#pragma once
// The access subsystem's frames in the individual's file. The suspensions
// stand in until that subsystem brings them: they record the calls the file
// makes. The access plan, the calendars and the lateness list are the real ones.
#include "access/calendrier_frame.h"
#include "access/calendrier_passages_frame.h"
#include "access/planning_acces_individu_frame.h"
#include "access/retard_frame.h"
#include "foundation/ui/frame_attente.h"

class TFSuspensionIndiv : public TFrameAttente {
public:
  explicit TFSuspensionIndiv(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFSuspensionIndiv"), QStringLiteral("Suspensions"), parent) {}
  bool LectureSeule = false;
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
};
