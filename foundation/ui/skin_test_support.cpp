// Linked into the widget test programs of the modules above the platform
// (cmake/Varnoke.cmake): every case starts under the program's skin, loaded
// as the main window loads it at start-up, so that the windows a test makes
// skin themselves as they do for the user and the pictures show what the
// user sees (a caption the skin's bold and padding cut shows cut).
#include "foundation/ui/skin_engine.h"
#include "foundation/ui/skin_unit.h"
#include "platform/testing/debut_cas.h"

namespace {

void skinDuProgramme() {
  static TSkinEngine moteur;
  ResetSkins();
  InitSkinFile(&moteur, QStringLiteral(VARNOKE_SKINS_DIR "/VarnokeCSv2.skn"));
}

const bool enregistre = EnregistrerDebutCas(skinDuProgramme);

}  // namespace
