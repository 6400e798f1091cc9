/*
 * Turns exceptions into messages for the user. afficher rethrows the stored exception to sort it
 * by type and hands input errors to afficherSaisie, which shows the text and then moves the focus.
 * ValiderSaisie is the narrower entry: it catches input errors alone and turns them into a false
 * result.
 */
#include "foundation/ui/exception_boundary.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "platform/base/message_exception.h"
#include <QtCore/QDebug>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {
// The message window, or the log when the program has no user interaction
// (yet, or any more): showing must not throw from here.
void show(const QString& text) noexcept {
  // If the message window itself throws, control leaves the empty handler and reaches the log
  // line, so the text is not lost.
  try {
    if (UserInteraction::isRegistered()) {
      AfficheMessage(text);
      return;
    }
  } catch (...) {
  }
  qCritical().noquote() << text;
}

QWidget* findControl(const QString& name) {
  if (name.isEmpty()) return nullptr;
  // The same name may exist in several windows, so the order decides: the modal window, then the
  // active one, then the visible top-level windows.
  for (QWidget* window : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
    if (!window) continue;
    if (window->objectName() == name) return window;
    if (auto* w = window->findChild<QWidget*>(name)) return w;
  }
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (auto* w = top->findChild<QWidget*>(name)) return w;
  }
  return nullptr;
}
}  // namespace

namespace ExceptionBoundary {

void afficherSaisie(const TSaisieException& exception) noexcept {
  // The message comes first: a window opened after setFocus would take the focus away again.
  show(exception.message());
  try {
    QWidget* control = qobject_cast<QWidget*>(exception.Controle());
    if (!control) control = findControl(exception.NomControle());
    if (control && control->isEnabled() && control->isVisible()) {
      control->activateWindow();
      control->setFocus(Qt::OtherFocusReason);
    }
  } catch (...) {
  }
}

void afficher(std::exception_ptr exception) noexcept {
  if (!exception) return;
  // Handlers are tried from top to bottom. The specific types must stay above the general ones, or
  // an AbortError would be shown and an input error could lose its focus step.
  try {
    std::rethrow_exception(exception);
  } catch (const AbortError&) {
  } catch (const TSaisieException& e) {
    afficherSaisie(e);
  } catch (const Error& e) {
    show(e.message());
  } catch (const std::exception& e) {
    show(MessageException(e));
  } catch (...) {
    show(QStringLiteral("Erreur inattendue"));
  }
}

}  // namespace ExceptionBoundary

bool ValiderSaisie(const std::function<void()>& validation) {
  try {
    validation();
    return true;
  } catch (const TSaisieException& e) {
    ExceptionBoundary::afficherSaisie(e);
    return false;
  }
}
