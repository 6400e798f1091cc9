#pragma once
// The program's skin in a window test, set as the client sets it at
// start-up: windows made while it lives take the look of VarnokeCSv2.skn,
// so that the pictures a test draws show what the user sees. The test
// program defines VARNOKE_SKINS_DIR (foundation/ui/skins).
//   SkinProgramme skin;               // before the window is made
//   SkinProgramme::Appliquer(frame);  // a frame alone, skinned as its form skins it
//   SaveScreenshot(SkinProgramme::Habiller(frame), name);  // the same before its picture
// Every case of a widget test program above the platform starts under this
// skin already (skin_test_support.cpp); SkinProgramme loads it again after a
// case turned it off, and turns it off when it goes.
#include "foundation/ui/skin_engine.h"
#include "foundation/ui/skin_unit.h"
#include <QtWidgets/QWidget>

class SkinProgramme {
public:
  SkinProgramme() {
    ResetSkins();
    InitSkinFile(&engine_, QStringLiteral(VARNOKE_SKINS_DIR "/VarnokeCSv2.skn"));
  }
  ~SkinProgramme() { ResetSkins(); }
  SkinProgramme(const SkinProgramme&) = delete;
  SkinProgramme& operator=(const SkinProgramme&) = delete;

  static void Appliquer(QWidget& fenetre) {
    ApplySkinToForm(&fenetre, QStringLiteral("FormEnfant"));
    ApplySkinRecursive(&fenetre, 0);
  }
  // The same, handing the widget back: SaveScreenshot(SkinProgramme::Habiller(frame), name).
  template <class W>
  static W& Habiller(W& fenetre) {
    Appliquer(fenetre);
    return fenetre;
  }

private:
  TSkinEngine engine_;
};
