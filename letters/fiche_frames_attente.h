#pragma once
// Stand-in of the letters archive of the individual's file, until the
// letters subsystem is built.
#include "foundation/ui/frame_attente.h"

class TFrameArchiveCourrier : public TFrameAttente {
  Q_OBJECT

public:
  explicit TFrameArchiveCourrier(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFrameArchiveCourrier"), QStringLiteral("Courriers archivés"), parent) {}
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
};
