/*
 * Prepares a modal dialog once, just before it is first shown, and turns a rejection into
 * mrCancel.
 */
#include "foundation/ui/modele_form_modal.h"
#include "foundation/common/messages.h"
#include "foundation/ui/form_modale.h"

TModeleFormModal::TModeleFormModal(QWidget* parent) : QDialog(parent) { setModal(true); }

TModeleFormModal::~TModeleFormModal() = default;

void TModeleFormModal::AssurerCreation() {
  if (created_) return;
  // Set before the call, so that FormCreate cannot be entered again through AssurerCreation.
  created_ = true;
  FormCreate();
}

void TModeleFormModal::FormCreate() { AppliquerSkinFormModale(this); }

void TModeleFormModal::showEvent(QShowEvent* event) {
  AssurerCreation();
  QDialog::showEvent(event);
}

void TModeleFormModal::reject() { done(ModalResult::mrCancel); }
