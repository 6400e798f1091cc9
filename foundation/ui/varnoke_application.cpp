#include "foundation/ui/varnoke_application.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/qt_user_interaction.h"

TVarnokeApplication::TVarnokeApplication(int& argc, char** argv)
    : QApplication(argc, argv), ui_(std::make_unique<QtUserInteraction>()) {
  previous_ = UserInteraction::set(ui_.get());
}

TVarnokeApplication::~TVarnokeApplication() {
  if (UserInteraction::isRegistered() && &UserInteraction::get() == ui_.get()) UserInteraction::set(previous_);
}

bool TVarnokeApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ExceptionBoundary::afficher(std::current_exception());
    return false;
  }
}
