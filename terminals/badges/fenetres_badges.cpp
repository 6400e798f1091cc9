#include "terminals/badges/fenetres_badges.h"
#include "app/session/form_pass.h"
#include "app/session/form_zyl_password.h"
#include "app/window_classes.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "terminals/badges/attribution_badge_form.h"
#include "terminals/badges/badge2_form.h"
#include "terminals/badges/badge_oubli_max_form.h"
#include "terminals/badges/badges_disponibles_form.h"
#include "terminals/badges/enregistrement_cartes_form.h"
#include "terminals/badges/exports_badges_forms.h"
#include "terminals/badges/param_badges_forms.h"
#include "terminals/badges/renum_badge_civ_form.h"
#include "terminals/badges/renum_badge_form.h"
#include "terminals/devices/korrigo_form.h"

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
  // Card registration: the main menu opens one or the other form (the smart
  // cards where BADGE has KORRIGO), the individual's file its own way in.
  EnregistrerDialogue<TEnregistrementBadge_NumFormOld>("TEnregistrementBadge_NumFormOld");
  EnregistrerDialogue<TKorrigoEnregistreBadge>("TKorrigoEnregistreBadge");
  TFGestionIndividu::SetEnregistrerCarte(
      [](int individu, int badge) { return TEnregistrementBadge_NumFormOld::EnregistrerCarteIndividu(individu, badge); });
  TFGestionIndividu::SetEnregistrerCarteKorrigo([](int individu) { TKorrigoEnregistreBadge::ShowForIndividual(individu); });
  // The badge settings' frame asks the passwords of the sessions.
  TFrameParamBadges::SetMotsDePasse([] { return DemanderMotPasse(QString()); }, [] { return VerifierZylPassword(); });
}
