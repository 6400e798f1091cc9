#pragma once
// Program-wide values (the screens' palette, flags of the running session,
// the clock) have a start-up state. Each module that keeps such values
// registers how to put them back; ResetProgramState() runs every routine
// registered. A test program runs its cases one after another in one process
// and calls it before each, so that no case sees what an earlier one left.
using ProgramStateReset = void (*)();

// Returns true, to initialise a namespace-scope constant next to the values
// it resets (the registration then comes with the module into the program).
bool RegisterProgramStateReset(ProgramStateReset reset);
void ResetProgramState();
