#include "terminals/badges/fenetres_badges.h"
#include "app/window_classes.h"
#include "terminals/badges/attribution_badge_form.h"
#include "terminals/badges/badge2_form.h"
#include "terminals/badges/badges_disponibles_form.h"
#include "terminals/badges/exports_badges_forms.h"
#include "terminals/badges/renum_badge_civ_form.h"
#include "terminals/badges/renum_badge_form.h"

namespace {

template <class T>
void dialogue(const char* classe) {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  f.Creer = [](int, int) -> QWidget* { return new T; };
  EnregistrerClasseFenetre(QString::fromLatin1(classe), std::move(f));
}

}  // namespace

void EnregistrerFenetresBadges() {
  dialogue<TFormBadgesDisponibles>("TFormBadgesDisponibles");
  dialogue<TFRenumBadge>("TFRenumBadge");
  dialogue<TFRenumBadgeCIV>("TFRenumBadgeCIV");
  dialogue<TAttributionBadgeForm>("TAttributionBadgeForm");
  dialogue<TAttribuerBadgeForm>("TAttribuerBadgeForm");
  dialogue<TFormExportationUnitecnic>("TFormExportationUnitecnic");
  dialogue<TFormExportSTIDMobileID>("TFormExportSTIDMobileID");
  EnregistrerFormBadge2();
}
