#pragma once
// Stand-ins of the badge pieces of the individual's file the terminals
// subsystem still has to bring: the forgotten-badge and late tickets (their
// frames record the calls). The biometric terminals' link included here is
// the real one.
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/frame_attente.h"
#include "terminals/devices/morpho_mysql.h"
#include "terminals/devices/morpho_users.h"

class TFrameBadgeOubliPrint : public TFrameAttente {
  Q_OBJECT

public:
  explicit TFrameBadgeOubliPrint(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFrameBadgeOubliPrint"), QStringLiteral("Ticket badge oublié"), parent) {}
  bool Active = false;
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
};

class TFrameTicketRetard : public TFrameAttente {
  Q_OBJECT

public:
  explicit TFrameTicketRetard(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFrameTicketRetard"), QStringLiteral("Tickets de retard"), parent) {}
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
};
