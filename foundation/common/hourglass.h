#pragma once
// The hourglass shown while the client works. Core code asks for it; the ui
// layer registers the handler that sets the cursor (none under tests).
#include <functional>

namespace Sablier {
// busy = true shows the hourglass, false the normal cursor. Called once per
// change; the handler need not count nested requests.
void setHandler(std::function<void(bool busy)> handler);
bool actif();
}

// Show (hide) the hourglass, then let pending events but user input run so
// that it shows (event_loops.h).
void SablierOn();
void SablierOff();

// Hourglass for a scope: shown on entry, taken away on exit (even on error).
class SablierScope {
public:
  SablierScope() { SablierOn(); }
  ~SablierScope() { SablierOff(); }
  SablierScope(const SablierScope&) = delete;
  SablierScope& operator=(const SablierScope&) = delete;
};
