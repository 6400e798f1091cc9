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

// The gauge of a long loop repaints at most once per percent: true when the
// counter's whole percentage of `maximum` differs from the one of `progress`
// (never for a maximum of 0). The ui's AvanceJauge asks it at each step.
bool JaugeAChanger(int compteur, int progression, int maximum);
