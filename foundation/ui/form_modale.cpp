/*
 * Runs a dialog's creation step once, just before it is first shown, and skins the window there.
 */
#include "foundation/ui/form_modale.h"
#include "foundation/common/messages.h"
#include "foundation/ui/skin_unit.h"

void AppliquerSkinFormModale(QWidget* form) {
  if (!SkinEngine()) return;
  ApplySkinToForm(form, QStringLiteral("FormEnfant"));
  ApplySkinRecursive(form, 0);
}

TFormModale::TFormModale(QWidget* parent) : QDialog(parent) { setModal(true); }

TFormModale::~TFormModale() = default;

void TFormModale::AssurerCreation() {
  if (created_) return;
  // Set before the call, so a FormCreate that shows the dialog or calls back here does not start a
  // second creation.
  created_ = true;
  FormCreate();
}

void TFormModale::FormCreate() { AppliquerSkinFormModale(this); }

void TFormModale::showEvent(QShowEvent* event) {
  AssurerCreation();
  QDialog::showEvent(event);
}

void TFormModale::reject() { done(ModalResult::mrCancel); }
