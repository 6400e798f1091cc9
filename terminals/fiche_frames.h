#pragma once
// The badge pieces of the individual's file: the forgotten-badge ticket and
// the late tickets (terminals/fiche) and the biometric terminals' link. The
// card-registration forms reach the file through TFGestionIndividu's
// SetEnregistrerCarte and SetEnregistrerCarteKorrigo.
#include "foundation/data/zyl_client_dataset.h"
#include "terminals/fiche/frame_badge_oubli_print.h"
#include "terminals/fiche/frame_ticket_retard.h"
#include "terminals/devices/morpho_mysql.h"
#include "terminals/devices/morpho_users.h"
