/*
 * Registers the message windows for as long as the application object lives, loads Qt's French
 * texts, and shows exceptions that leave an event handler instead of letting them unwind through
 * Qt.
 */
#include "foundation/ui/varnoke_application.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/qt_user_interaction.h"
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>

TVarnokeApplication::TVarnokeApplication(int& argc, char** argv)
    : QApplication(argc, argv), ui_(std::make_unique<QtUserInteraction>()) {
  previous_ = UserInteraction::set(ui_.get());
  // Qt's own texts (the file dialogs, the edits' context menus) in French,
  // as the program's are.
  auto* qt = new QTranslator(this);
  if (qt->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(qt);
  else
    delete qt;
}

TVarnokeApplication::~TVarnokeApplication() {
  // Puts the previous interaction back only if ours is still the registered one; one set since
  // then by other code is left in place.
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
