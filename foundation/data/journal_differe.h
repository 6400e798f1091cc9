#pragma once
// A line of the start-up for the application log (foundation/data/logger.h),
// dated: written at once when the log exists, else kept and written when
// SetApplicationLog sets it (the schema upgrade runs before the main window
// makes the log).
#include <QtCore/QString>

void LogMessageDiffere(const QString& text);
