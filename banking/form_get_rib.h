#pragma once
// "Saisir le RIB": a guardian's bank identifier typed, or read by the
// optical pen, in IBAN or RIB mode.
//
// Stands in until the optical pen entry of banking is built: a plain dialog
// with one bank identifier edit and "Valider" / "Annuler"; no keystroke
// filtering, no recognition while typing, no pen program.
//   const QString texte = TFormGetRIB::SaisirRIB(ModeIBAN(), QString());
#include "foundation/ui/form_modale.h"

class QPushButton;
class TZyl_IBAN_RIB_Edit;

class TFormGetRIB : public TFormModale {
  Q_OBJECT
public:
  explicit TFormGetRIB(bool modeIBAN, QWidget* parent = nullptr);

  // The text entered on "Valider", "" when cancelled.
  static QString SaisirRIB(bool modeIBAN, const QString& texteInitial);

  TZyl_IBAN_RIB_Edit* edit = nullptr;
  QPushButton* ButtonValider = nullptr;
  QPushButton* ButtonCancel = nullptr;
};
