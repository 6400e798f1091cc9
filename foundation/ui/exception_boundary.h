#pragma once
// Where the system's exceptions stop. Handlers throw Error with a French
// text for the user; Qt must never see an exception leave an event handler
// or a slot. The application's notify() and GuardedSlot() catch them and
// show the text in the message window; a TSaisieException also puts the
// focus on its control; an AbortError stops silently.
//
//   connect(ButtonValider, &QPushButton::clicked, this, GuardedSlot([this] { Valider(); }));
//   if (!ValiderSaisie([&] { CheckFields(); })) return;
#include "foundation/common/event_loops.h"
#include <concepts>
#include <exception>
#include <functional>
#include <utility>

class TSaisieException;

namespace ExceptionBoundary {
// Shows what the exception says. Never throws.
void afficher(std::exception_ptr exception) noexcept;
// Shows the text, focuses the control (by pointer, else by name in the
// active window); a control that cannot take the focus is left alone.
void afficherSaisie(const TSaisieException& exception) noexcept;
}  // namespace ExceptionBoundary

// A callable for QObject::connect that stops every exception at the slot.
// With SingleEntry, a call that arrives while the previous one still runs
// (a nested event loop let a second click through) is ignored.
template <class F, bool SingleEntry = false>
class GuardedCall {
public:
  explicit GuardedCall(F f) : f_(std::move(f)) {}

  // Constrained so that connect() passes only the arguments `f` takes.
  template <class... Args>
    requires std::invocable<F&, Args...>
  void operator()(Args&&... args) {
    ReentryGuard guard(running_);
    if (SingleEntry && !guard) return;
    try {
      std::invoke(f_, std::forward<Args>(args)...);
    } catch (...) {
      ExceptionBoundary::afficher(std::current_exception());
    }
  }

private:
  F f_;
  bool running_ = false;
};

template <class F>
GuardedCall<std::decay_t<F>> GuardedSlot(F&& f) {
  return GuardedCall<std::decay_t<F>>(std::forward<F>(f));
}

// For a button whose handler writes or runs a nested event loop ("Valider",
// "Defaut", an export): GuardedSlot, and a second click while the first
// still runs does nothing (docs/architecture.md, "Nested event loops").
//   connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
template <class F>
GuardedCall<std::decay_t<F>, true> GuardedClick(F&& f) {
  return GuardedCall<std::decay_t<F>, true>(std::forward<F>(f));
}

// Runs a form's validation: a TSaisieException is shown, its control
// focused, and false returned (nothing is written); other exceptions pass.
bool ValiderSaisie(const std::function<void()>& validation);
