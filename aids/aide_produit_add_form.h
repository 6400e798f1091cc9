#pragma once
// "Ajouter une aide": a designation added to the aid catalogue from the
// window of an individual's product aids (AjouterDesignationAide's rules).
#include "foundation/ui/form_modale.h"

class QLineEdit;
class QPushButton;

class TAideProduitAddForm : public TFormModale {
  Q_OBJECT
public:
  explicit TAideProduitAddForm(QWidget* parent = nullptr);
  ~TAideProduitAddForm() override;

  // "Valider": refused with its message when the designation exists; else
  // added (a blank text adds nothing) and the dialog closes with OK.
  void ButtonValidClick();

  QLineEdit* EditDesignation = nullptr;
  QPushButton *ButtonValid = nullptr, *ButtonAnnuler = nullptr;

protected:
  void keyPressEvent(QKeyEvent* event) override;
};
