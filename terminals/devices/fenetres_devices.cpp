#include "terminals/devices/fenetres_devices.h"
#include "app/window_classes.h"
#include "terminals/devices/handkey_score_form.h"
#include "terminals/devices/handkey_users_archive_form.h"
#include "terminals/devices/handkey_users_form.h"
#include "terminals/devices/lecteur_handkey_form.h"
#include "terminals/devices/morpho_form.h"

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
