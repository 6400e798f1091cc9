/*
 * Sorts widgets into the container kinds that the window walks need, using their meta-object and
 * their place under their parents. The page tests depend on how Qt nests a tab page: page, then an
 * inner stack, then the QTabWidget. IsConteneur combines the single tests, and ControlesEnfants
 * steps over the layers Qt inserts so that callers see just the form's own controls.
 */
#include "foundation/ui/control_tag.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

namespace {
// Only the first letter of the class name is tested, so a program class must not start with Q if
// it is to count as a frame.
bool isQtClass(const QMetaObject* mo) { return mo->className()[0] == 'Q'; }

// The first class of Qt's own in the control's ancestry.
const QMetaObject* firstQtClass(const QWidget* control) {
  const QMetaObject* mo = control->metaObject();
  while (mo && !isQtClass(mo)) mo = mo->superClass();
  return mo;
}

bool innerPart(const QWidget* w) { return w->objectName().startsWith(QLatin1String("qt_")); }
}  // namespace

QTabWidget* PageControlDe(const QWidget* tabSheet) {
  if (!tabSheet) return nullptr;
  auto* stack = qobject_cast<QStackedWidget*>(tabSheet->parentWidget());
  if (!stack) return nullptr;
  auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
  // indexOf takes a non-const pointer, hence the cast; the page is not changed.
  return tabs && tabs->indexOf(const_cast<QWidget*>(tabSheet)) >= 0 ? tabs : nullptr;
}

bool IsPageNotebook(const QWidget* control) {
  // A tab page also sits in a QStackedWidget, so page controls have to be ruled out first.
  if (!control || PageControlDe(control)) return false;
  auto* stack = qobject_cast<QStackedWidget*>(control->parentWidget());
  return stack && stack->indexOf(const_cast<QWidget*>(control)) >= 0;
}

bool IsRadioGroup(const QWidget* control) {
  if (!qobject_cast<const QGroupBox*>(control)) return false;
  // Known by class name, so this group counts even while it has no buttons.
  if (control->inherits("TZylRadioGroup")) return true;
  for (QObject* child : control->children())
    if (qobject_cast<QRadioButton*>(child)) return true;
  return false;
}

bool IsFrame(const QWidget* control) {
  if (!control || isQtClass(control->metaObject())) return false;
  // The nearest Qt ancestor decides: a program class derived from QLabel stops at QLabel and is no
  // frame, although QLabel is itself a QFrame.
  const QMetaObject* qt = firstQtClass(control);
  return qt == &QWidget::staticMetaObject || qt == &QFrame::staticMetaObject;
}

bool IsPanel(const QWidget* control) {
  if (!control) return false;
  const QMetaObject* mo = control->metaObject();
  // Exact classes are compared, because a cast to QFrame would also accept labels and other
  // subclasses.
  return mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject;
}

bool IsConteneur(const QWidget* control) {
  if (!control) return false;
  if (control->isWindow()) return true;
  // A page control's own stack is part of it, not a notebook of the form.
  if (innerPart(control)) return false;
  return qobject_cast<const QTabWidget*>(control) || qobject_cast<const QGroupBox*>(control) ||
         qobject_cast<const QStackedWidget*>(control) || qobject_cast<const QScrollArea*>(control) ||
         PageControlDe(control) || IsPageNotebook(control) || IsPanel(control) || IsFrame(control);
}

QList<QWidget*> ControlesEnfants(const QWidget* container) {
  QList<QWidget*> result;
  if (!container) return result;
  if (auto* tabs = qobject_cast<const QTabWidget*>(container)) {
    // Taken by tab index, since the direct children of a QTabWidget are its inner stack and tab
    // bar, not the pages.
    for (int i = 0; i < tabs->count(); ++i) result.append(tabs->widget(i));
    return result;
  }
  if (auto* scroll = qobject_cast<const QScrollArea*>(container)) {
    // The content widget is a child of the viewport, so the general loop below would not reach it.
    if (scroll->widget()) result.append(scroll->widget());
    return result;
  }
  for (QObject* child : container->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && !w->isWindow() && !innerPart(w)) result.append(w);
  }
  return result;
}
