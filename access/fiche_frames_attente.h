#pragma once
// Stand-ins of the access subsystem's frames in the individual's file,
// until that subsystem is built: they record the calls the file makes. The
// access plan itself is the real one.
#include "access/planning_acces_individu_frame.h"
#include "foundation/ui/frame_attente.h"

class TFrameCalendrier : public TFrameAttente {
public:
  explicit TFrameCalendrier(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFrameCalendrier"), QStringLiteral("Calendrier d'accès"), parent) {}
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
  void Vider() { Noter("Vider"); }
  void Annuler() { Noter("Annuler"); }
};

class TFSuspensionIndiv : public TFrameAttente {
public:
  explicit TFSuspensionIndiv(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFSuspensionIndiv"), QStringLiteral("Suspensions"), parent) {}
  bool LectureSeule = false;
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
};

class TFrameRetard : public TFrameAttente {
public:
  explicit TFrameRetard(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFrameRetard"), QStringLiteral("Retards"), parent) {}
  // Lateness is not in use until the access subsystem brings it.
  bool Actif() const { return false; }
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
};

class TFrameCalendrierPassages : public TFrameAttente {
public:
  explicit TFrameCalendrierPassages(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFrameCalendrierPassages"), QStringLiteral("Calendrier des passages"), parent) {}
  void Load(int id) { Noter("Load", id); }
  void ChargerIndividu(int id, int service) { Noter(QStringLiteral("ChargerIndividu"), {id, service}); }
};
