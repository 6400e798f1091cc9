#include "foundation/common/hourglass.h"
#include "foundation/common/event_loops.h"

namespace {
std::function<void(bool)>& handler() {
  static std::function<void(bool)> h;
  return h;
}
bool& busy() {
  static bool b = false;
  return b;
}

void show(bool on) {
  if (busy() != on) {
    busy() = on;
    if (handler()) handler()(on);
  }
  // Painted at once; a click meanwhile waits for the work to end.
  RunPendingEvents(NestedEvents::WithoutUserInput);
}
}  // namespace

void Sablier::setHandler(std::function<void(bool busy)> h) { handler() = std::move(h); }
bool Sablier::actif() { return busy(); }

void SablierOn() { show(true); }
void SablierOff() { show(false); }

bool JaugeAChanger(int compteur, int progression, int maximum) {
  if (maximum == 0) return false;
  // In 64 bits: counter × 100 of a large loop would overflow an int.
  return qint64(compteur) * 100 / maximum != qint64(progression) * 100 / maximum;
}
