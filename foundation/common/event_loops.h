#pragma once
// Nested event loops: a long routine on the interface thread lets pending
// events run so that the screen stays painted (the hourglass, the progress
// window, RunProcess waiting for a program). Which events may run is decided
// here, once (docs/architecture.md, "Nested event loops"):
//   WithoutUserInput  paint, timers, sockets and pipes; clicks and keys
//                     wait until the routine has returned;
//   All               only for a window that is the one place taking input
//                     meanwhile (the application-modal progress window,
//                     whose "Annuler" must answer).
// A handler that may still be entered again while it runs (an "All" loop
// inside it, or a click held until it returns) refuses the second entry:
//
//   void TFMaForme::ValiderClick() {
//     ReentryGuard guard(validating_);
//     if (!guard) return;  // a second "Valider" while the first runs
//     ...
//   }
//
// Buttons get this through GuardedClick (foundation/ui/exception_boundary.h).
//
// This is the one place that calls QCoreApplication::processEvents: the
// test event_loops_run_through_one_routine refuses it anywhere else in the
// program's sources (cmake/event_loop_check.cmake).
#include <functional>

enum class NestedEvents { WithoutUserInput, All };

class QObject;

// Runs the pending events of the given kinds; nothing without an application.
// WithoutUserInput holds the clicks, keys, wheel turns, shortcuts and
// context menus, whether the window system or the program queued them, and
// a window's close requested by the user: each is delivered once the
// outermost such call has returned (a held close closes the window then).
void RunPendingEvents(NestedEvents which = NestedEvents::WithoutUserInput);

// The same, but `answering` and its children take their input at once: the
// "Stop" button of the window whose run is going on. Everything else waits
// as above.
void RunPendingEventsAnswering(QObject* answering);

// Lets events run as RunPendingEvents(WithoutUserInput) does, sleeping
// until each comes, until `done` answers true (an image captured, a program
// ready) or `ms` have passed; true when done. No `done`: waits the whole
// time (a pause that keeps the screen painted). The one way the program
// waits inside a routine: a QEventLoop of its own would take every click.
bool WaitWithoutUserInput(const std::function<bool()>& done, int ms);

// True while a routine lets its pending events run (inside RunPendingEvents
// or RunPendingEventsAnswering): what a handler does then happens in the
// middle of that routine, whose window must not go under it.
bool InsidePendingEvents();

// Marks `busy` for its scope; false (and nothing marked) when it already was.
class ReentryGuard {
public:
  explicit ReentryGuard(bool& busy) : busy_(busy), entered_(!busy) { busy_ = true; }
  ~ReentryGuard() {
    if (entered_) busy_ = false;
  }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;
  explicit operator bool() const { return entered_; }

private:
  bool& busy_;
  bool entered_;
};
