#include "platform/base/program_state.h"
#include <vector>

namespace {
// Built on first use: registrations run from other files' static initialisers.
std::vector<ProgramStateReset>& resets() {
  static std::vector<ProgramStateReset> list;
  return list;
}
}  // namespace

bool RegisterProgramStateReset(ProgramStateReset reset) {
  resets().push_back(reset);
  return true;
}

void ResetProgramState() {
  for (ProgramStateReset reset : resets()) reset();
}
