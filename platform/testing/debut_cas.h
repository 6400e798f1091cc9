#pragma once
// What every case of a test program starts with beyond the program's
// start-up state (platform/base/program_state.h), given by the modules the
// program links: the widget test programs of the modules that have the
// program's skin start each case under it, as the program runs once its
// main window is up (foundation/ui/skin_test_support.cpp).
using DebutCas = void (*)();

// Returns true, to initialise a namespace-scope constant in the module that
// registers; the test main runs the routines after the program's reset.
bool EnregistrerDebutCas(DebutCas debut);
