#pragma once
// The Tag of a control and the walk over the controls of a window.
//
// A control's tag is a number that forms put on it to steer the shared
// helpers: -1 never skinned; 99 a container the skin walk leaves alone;
// -8 always disabled and -9 always enabled by ActiverControles; any other
// tag below -1 keeps its enabled state; 20 or -20 on a plain button gives
// the beige button look. Qt widgets have no tag: it is the dynamic property
// "tag" (0 when absent).
//   SetTag(ButtonHelp, -1);   if (Tag(w) == 99) continue;
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QVariant>

class QWidget;

inline constexpr const char* TagProperty = "tag";

inline void SetTag(QObject* control, int tag) { control->setProperty(TagProperty, tag); }
inline int Tag(const QObject* control) { return control->property(TagProperty).toInt(); }

// True for the containers whose children the helpers walk: page control
// (QTabWidget) and its tab sheets, panels (plain QWidget or QFrame), frames
// (the program's own classes built directly on QWidget or QFrame), forms
// (windows), group boxes and radio groups, notebooks (QStackedWidget) and
// their pages.
bool IsConteneur(const QWidget* control);

// The controls a container holds directly, in creation order: the pages of
// a page control or notebook, the widget of a scroll area, else the child
// widgets. Qt's own inner parts (named "qt_…") and other windows are not
// controls of the container.
QList<QWidget*> ControlesEnfants(const QWidget* container);

// A page of a page control (the QTabWidget that shows it), else nullptr.
class QTabWidget;
QTabWidget* PageControlDe(const QWidget* tabSheet);
// A page of a notebook that is not a page control's.
bool IsPageNotebook(const QWidget* control);
// A radio group: TZylRadioGroup, or any group box whose direct children
// include radio buttons.
bool IsRadioGroup(const QWidget* control);
// A class of the program's own (not Qt's) built directly on QWidget or QFrame.
bool IsFrame(const QWidget* control);
// A plain QWidget or QFrame used to hold other controls.
bool IsPanel(const QWidget* control);
