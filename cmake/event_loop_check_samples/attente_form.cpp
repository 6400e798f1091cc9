// A sample the event loop check must refuse (cmake/event_loop_check.cmake):
// a window waiting in an event loop of its own, every click running meanwhile.
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

void Patienter() {
  QEventLoop attente;
  QTimer::singleShot(500, &attente, &QEventLoop::quit);
  attente.exec();
}
