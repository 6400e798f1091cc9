// A sample the event loop check must refuse (cmake/event_loop_check.cmake):
// a window pumping its own events in the middle of a run.
#include <QtCore/QCoreApplication>

void Traiter() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}
