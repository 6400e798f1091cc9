#include "foundation/common/event_loops.h"
#include <QtCore/QCoreApplication>

void RunPendingEvents(NestedEvents which) {
  if (!QCoreApplication::instance()) return;
  QCoreApplication::processEvents(which == NestedEvents::All ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
}
