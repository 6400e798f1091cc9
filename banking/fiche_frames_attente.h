#pragma once
// Stand-in of the single-service wallet page of the individual's file,
// until the banking subsystem is built.
#include "foundation/ui/frame_attente.h"

class TFrameOneServiceFinance : public TFrameAttente {
public:
  explicit TFrameOneServiceFinance(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFrameOneServiceFinance"), QStringLiteral("Tous services"), parent) {}
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
};
