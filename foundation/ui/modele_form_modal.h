#pragma once
// The second base of modal dialogs: dialogs name the one they derive from,
// and both behave the same way, so it is TFormModale under its own name.
#include "foundation/ui/form_modale.h"

class TModeleFormModal : public TFormModale {
  Q_OBJECT
public:
  explicit TModeleFormModal(QWidget* parent = nullptr) : TFormModale(parent) {}
};
