#include "finance/calcul_soldes.h"
#include "platform/base/program_state.h"

namespace {
QPointer<TCalculSoldes>& engine() {
  static QPointer<TCalculSoldes> e;
  return e;
}
const bool reinitialisation = [] {
  RegisterProgramStateReset([] { engine() = nullptr; });
  return true;
}();
}  // namespace

TCalculSoldes* CalculSoldes() { return engine(); }

void SetCalculSoldes(TCalculSoldes* e) {
  (void)reinitialisation;
  engine() = e;
}
