#pragma once
// The badge pieces of the individual's file: the forgotten-badge ticket and
// the late tickets (terminals/fiche), the biometric terminals' link, and the
// stand-ins of the card-registration forms the terminals subsystem still has
// to bring (no number read yet).
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/frame_attente.h"
#include "terminals/fiche/frame_badge_oubli_print.h"
#include "terminals/fiche/frame_ticket_retard.h"
#include "terminals/devices/morpho_mysql.h"
#include "terminals/devices/morpho_users.h"

// Card registration forms: no number read yet.
struct TEnregistrementBadge_NumFormOld {
  static int EnregistrerBadge(int /*individu*/, int /*badge*/) { return 0; }
};
struct TKorrigoEnregistreBadge {
  static int Enregistrer(int /*individu*/) { return 0; }
};
