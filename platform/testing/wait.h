#pragma once
// Waits for a condition while the event loop runs (queued notices, sockets,
// timers); false when it did not come in time.
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <cstdlib>
#include <functional>

// The factor of every time budget of the tests (a budget only stops a hang:
// a test waits for its event, never for a time): VARNOKE_TEST_TIME_FACTOR
// from the environment, a positive number, else 3, so that a machine loaded
// at twice its cores (another build beside the tests) stays within them.
inline double TestTimeFactor() {
  static const double facteur = [] {
    const char* texte = std::getenv("VARNOKE_TEST_TIME_FACTOR");
    const double lu = texte ? std::atof(texte) : 0.0;
    return lu > 0.0 ? lu : 3.0;
  }();
  return facteur;
}

// A budget of `ms` milliseconds on a quiet machine, scaled by the factor.
inline int TestBudget(int ms) {
  const double d = double(ms) * TestTimeFactor();
  return d >= 2147483647.0 ? 2147483647 : int(d);
}

inline bool WaitUntil(const std::function<bool()>& condition, int ms = 5000) {
  const QDeadlineTimer deadline(TestBudget(ms));
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

// Runs the events already queued and the ones they queue in turn, until a
// pass delivers none: after an action that ended synchronously (a refusal),
// nothing it set going through the queue is left to come. A timer still
// running is not in the queue: a test that fears one checks it stopped.
// False when the queue never ran dry within the budget.
inline bool WaitForEmptyQueue(int ms = 5000) {
  struct Compteur : QObject {
    int evenements = 0;
    bool eventFilter(QObject*, QEvent*) override {
      ++evenements;
      return false;
    }
  } compteur;
  QCoreApplication::instance()->installEventFilter(&compteur);
  const QDeadlineTimer deadline(TestBudget(ms));
  bool vide = false;
  while (!vide && !deadline.hasExpired()) {
    compteur.evenements = 0;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    vide = compteur.evenements == 0;
  }
  QCoreApplication::instance()->removeEventFilter(&compteur);
  return vide;
}
