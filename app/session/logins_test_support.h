#pragma once
// The fixture of the login tests: a copy of the school as the program's
// connection, and the recorded user interaction.
#include "foundation/data/ecole_connectee_test_support.h"
