#pragma once
// "Exercice": the modal dialog in which the user types a quarter and a
// school year; the rules of finance/trimestre_an.h reach it through the
// routine InstallerSaisieTrimestreAnnee registers.
#include "foundation/ui/form_modale.h"

class QLabel;
class QPushButton;
class QSpinBox;

class TGetTrimestreAnneeForm : public TFormModale {
public:
  explicit TGetTrimestreAnneeForm(QWidget* parent = nullptr);

  QSpinBox* EditTrimestre;  // 1 to 3
  QSpinBox* EditAn;         // 1990 to 3000
  QLabel* SkinLabel2;       // "Trimestre"
  QLabel* SkinLabel1;       // "année"
  QPushButton* Button1;     // "Valider"
  QPushButton* ButtonCancel;
};

// Registers the dialog for TTrimestreAn::SaisirTrimestreAnnee and
// TTrimestreAn::SaisirTrimestreAn (start-up, or a test that shows it).
void InstallerSaisieTrimestreAnnee();
