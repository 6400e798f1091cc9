#pragma once
// Waits for a condition while the event loop runs (queued notices, sockets,
// timers); false when it did not come in time.
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <functional>

inline bool WaitUntil(const std::function<bool()>& condition, int ms = 5000) {
  const QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}
