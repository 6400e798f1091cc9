#pragma once
// The fixture of the login tests: a copy of the school as the program's
// connection, and the recorded user interaction.
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/testing/recording_user_interaction.h"

class LoginsTest : public EcoleConnecteeTest {
protected:
  RecordingUserInteraction ui;
};
