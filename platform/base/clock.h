#pragma once
// The clock DateTime::now() and today() read: the system's, or the one set
// here (a test's fixed instant). An empty function puts the system's back;
// so does ResetProgramState().
#include "platform/base/date_time.h"
#include <functional>

void SetClock(std::function<DateTime()> clock);
