#include "terminals/badges/fenetres_badges.h"
#include "app/window_classes.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "terminals/badges/attribution_badge_form.h"
#include "terminals/badges/badge2_form.h"
#include "terminals/badges/badge_oubli_max_form.h"
#include "terminals/badges/badges_disponibles_form.h"
#include "terminals/badges/exports_badges_forms.h"
#include "terminals/badges/renum_badge_civ_form.h"
#include "terminals/badges/renum_badge_form.h"

void EnregistrerFenetresBadges() {
  EnregistrerDialogue<TFormBadgesDisponibles>("TFormBadgesDisponibles");
  // The individual's file takes one of the free numbers into its badge.
  TFGestionIndividu::SetChoisirBadgeDisponible([] { return TFormBadgesDisponibles::ChoisirBadgeDisponible(); });
  EnregistrerDialogue<TFRenumBadge>("TFRenumBadge");
  EnregistrerDialogue<TFRenumBadgeCIV>("TFRenumBadgeCIV");
  EnregistrerDialogue<TAttributionBadgeForm>("TAttributionBadgeForm");
  EnregistrerDialogue<TAttribuerBadgeForm>("TAttribuerBadgeForm");
  EnregistrerDialogue<TFormExportationUnitecnic>("TFormExportationUnitecnic");
  EnregistrerDialogue<TFormExportSTIDMobileID>("TFormExportSTIDMobileID");
  EnregistrerFormBadge2();
  EnregistrerDialogue<TBadgeOubliMaxForm>("TBadgeOubliMaxForm");
}
