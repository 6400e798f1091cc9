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
enum class NestedEvents { WithoutUserInput, All };

// Runs the pending events of the given kinds; nothing without an application.
void RunPendingEvents(NestedEvents which = NestedEvents::WithoutUserInput);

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
