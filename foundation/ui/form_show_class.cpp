#include "foundation/ui/form_show_class.h"
#include <QtWidgets/QWidget>

TFormShowClass::TFormShowClass(QWidget* ownerForm, FormClass formClass)
    : QObject(ownerForm), owner_(ownerForm), formClass_(std::move(formClass)) {}

TFormShowClass::~TFormShowClass() { delete form_.data(); }

void TFormShowClass::Afficher() {
  if (!form_) {
    form_ = formClass_();
    form_->setAttribute(Qt::WA_DeleteOnClose);
    // It goes with its owner: once the main window is closed, an open one
    // does not keep the program running.
    form_->setAttribute(Qt::WA_QuitOnClose, false);
    connect(form_, &QObject::destroyed, this, &TFormShowClass::FormDetruite);
  }
  if (form_->isMinimized())
    form_->showNormal();
  else
    form_->show();
  form_->raise();
  form_->activateWindow();
}

void TFormShowClass::FormDetruite() { form_ = nullptr; }
