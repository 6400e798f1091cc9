/*
 * Fills the window-class registry, so that a window can be asked for by the text of its class
 * name. Each call ties a form type to that text through the EnregistrerDialogue template, and the
 * two functions can be called separately. Nothing is kept here, and the form headers are needed
 * because the template takes the types themselves.
 */
#include "terminals/devices/fenetres_devices.h"
#include "app/window_classes.h"
#include "terminals/devices/handkey_score_form.h"
#include "terminals/devices/handkey_users_archive_form.h"
#include "terminals/devices/handkey_users_form.h"
#include "terminals/devices/lecteur_handkey_form.h"
#include "terminals/devices/morpho_form.h"
#include "terminals/devices/borne_interdit_form.h"
#include "terminals/devices/lecteur_etat_form.h"
#include "terminals/devices/scanning_control_form.h"
#include "terminals/devices/telecollecte_log_form.h"
#include "terminals/devices/touch_panel_commandes_form.h"
#include "terminals/devices/touch_panel_form.h"
#include "terminals/devices/touch_panel_list_form.h"

void EnregistrerFenetresDevices() {
  EnregistrerDialogue<TMorphoForm>("TMorphoForm");
  EnregistrerDialogue<TLecteurHandKeyForm>("TLecteurHandKeyForm");
  EnregistrerDialogue<THandKeyUsersForm>("THandKeyUsersForm");
  // The name is spelled as the class is, with a small h after the T. The compiler does not compare
  // the text with the type, so a renamed class needs both changed.
  EnregistrerDialogue<ThandKeyScoreForm>("ThandKeyScoreForm");
  EnregistrerDialogue<THandKeyUsersArchiveForm>("THandKeyUsersArchiveForm");
}

void EnregistrerFenetresAppareils() {
  EnregistrerDialogue<TTouchPanelForm>("TTouchPanelForm");
  EnregistrerDialogue<TTouchPanelListForm>("TTouchPanelListForm");
  EnregistrerDialogue<TFormTouchPanelCommandes>("TFormTouchPanelCommandes");
  EnregistrerDialogue<TFormTelecollecteLog>("TFormTelecollecteLog");
  EnregistrerDialogue<TFormBorneInterdit>("TFormBorneInterdit");
  EnregistrerDialogue<TLecteurEtatForm>("TLecteurEtatForm");
  EnregistrerDialogue<TScanningControlInterfaceForm>("TScanningControlInterfaceForm");
}
