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

namespace {
template <class T>
void dialogue(const char* classe) {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  f.Creer = [](int, int) -> QWidget* { return new T; };
  EnregistrerClasseFenetre(QString::fromLatin1(classe), std::move(f));
}

}  // namespace

void EnregistrerFenetresDevices() {
  dialogue<TMorphoForm>("TMorphoForm");
  dialogue<TLecteurHandKeyForm>("TLecteurHandKeyForm");
  dialogue<THandKeyUsersForm>("THandKeyUsersForm");
  dialogue<ThandKeyScoreForm>("ThandKeyScoreForm");
  dialogue<THandKeyUsersArchiveForm>("THandKeyUsersArchiveForm");
}

void EnregistrerFenetresAppareils() {
  dialogue<TTouchPanelForm>("TTouchPanelForm");
  dialogue<TTouchPanelListForm>("TTouchPanelListForm");
  dialogue<TFormTouchPanelCommandes>("TFormTouchPanelCommandes");
  dialogue<TFormTelecollecteLog>("TFormTelecollecteLog");
  dialogue<TFormBorneInterdit>("TFormBorneInterdit");
  dialogue<TLecteurEtatForm>("TLecteurEtatForm");
  dialogue<TScanningControlInterfaceForm>("TScanningControlInterfaceForm");
}
