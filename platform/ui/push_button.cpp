#include "platform/ui/push_button.h"
#include <QtGui/QKeyEvent>

NamedButton::NamedButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setAutoDefault(false);
}

void NamedButton::keyPressEvent(QKeyEvent* event) {
  // Without auto-default, Qt passes Enter on to the dialog, which would
  // press its default button instead of the one the user moved to.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

QPushButton* NamedPushButton(QWidget* parent, const char* objectName, const QString& caption) {
  auto* button = new NamedButton(caption, parent);
  button->setObjectName(QLatin1String(objectName));
  return button;
}
