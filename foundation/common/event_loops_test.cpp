// The re-entry guard of handlers that run nested event loops.
#include "foundation/common/event_loops.h"
#include "platform/base/errors.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
// A handler that lets events run in the middle of its work, as one showing
// progress does; `nested` is what arrives meanwhile.
struct Handler {
  bool busy = false;
  int entered = 0;
  int refused = 0;
  std::function<void()> nested;

  void run() {
    ReentryGuard guard(busy);
    if (!guard) {
      ++refused;
      return;
    }
    ++entered;
    if (nested) {
      auto once = std::move(nested);
      nested = nullptr;
      QTimer::singleShot(0, [once] { once(); });
    }
    for (int i = 0; i < 3; ++i) RunPendingEvents(NestedEvents::All);
  }
};
}  // namespace

TEST(EventLoops, ASecondEntryWhileTheFirstRunsIsRefusedThenAllowedAgain) {
  Handler h;
  h.nested = [&] { h.run(); };  // the second "Valider", delivered by the nested loop
  h.run();
  EXPECT_EQ(h.entered, 1);
  EXPECT_EQ(h.refused, 1);
  EXPECT_FALSE(h.busy);
  h.run();  // after the first has returned, a click is a click again
  EXPECT_EQ(h.entered, 2);
}

TEST(EventLoops, TheGuardIsReleasedWhenTheHandlerRaises) {
  bool busy = false;
  EXPECT_THROW(
      {
        ReentryGuard guard(busy);
        ASSERT_TRUE(guard);
        throw Error(QStringLiteral("refus"));
      },
      Error);
  EXPECT_FALSE(busy);
  ReentryGuard again(busy);
  EXPECT_TRUE(again);
  {
    ReentryGuard inner(busy);
    EXPECT_FALSE(inner);
  }
  EXPECT_TRUE(busy);  // the refused inner guard does not free the outer one
}

TEST(EventLoops, WithoutUserInputStillRunsTimers) {
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  for (int i = 0; i < 20 && !fired; ++i) RunPendingEvents(NestedEvents::WithoutUserInput);
  EXPECT_TRUE(fired);
}

// What runs inside a routine's pending events knows it, whichever way they run.
TEST(EventLoops, WhatRunsInsideARoutinesEventsKnowsIt) {
  QObject repondant;
  const std::pair<const char*, std::function<void()>> routines[] = {
      {"without user input", [] { RunPendingEvents(NestedEvents::WithoutUserInput); }},
      {"all", [] { RunPendingEvents(NestedEvents::All); }},
      {"answering", [&] { RunPendingEventsAnswering(&repondant); }},
  };
  for (const auto& [nom, routine] : routines) {
    SCOPED_TRACE(nom);
    EXPECT_FALSE(InsidePendingEvents());
    int dedans = -1;
    QTimer::singleShot(0, [&] { dedans = InsidePendingEvents() ? 1 : 0; });
    for (int i = 0; i < 20 && dedans < 0; ++i) routine();
    EXPECT_EQ(dedans, 1);
    EXPECT_FALSE(InsidePendingEvents());
  }
}

namespace {
// Counts the user's events it receives.
class Cible : public QObject {
public:
  QList<QEvent::Type> recus;
  std::function<void()> apres;
  bool event(QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) {
      recus << e->type();
      if (apres) apres();
      return true;
    }
    return QObject::event(e);
  }
};

// Runs `gestionnaire` as the event loop runs a click's handler, then the
// loop on until `fin` (which quits it) is called; a guard ends a loop that
// would wait for ever.
void commeUnClic(const std::function<void()>& gestionnaire, std::function<void()>& fin) {
  QEventLoop boucle;
  fin = [&boucle] { boucle.quit(); };
  QTimer::singleShot(0, [&] { gestionnaire(); });
  QTimer garde;
  garde.setSingleShot(true);
  QObject::connect(&garde, &QTimer::timeout, &boucle, [&] {
    ADD_FAILURE() << "the held events never came";
    boucle.quit();
  });
  garde.start(10000);
  boucle.exec();
  fin = nullptr;
}

// The work of a handler: it lets events run until the click queued by a
// timer meanwhile has been handed out, then a little more.
void travail(const std::function<void()>& pomper) {
  bool clic = false;
  QTimer::singleShot(0, [&] { clic = true; });
  for (int i = 0; i < 50 && !clic; ++i) pomper();
  ASSERT_TRUE(clic);
  for (int i = 0; i < 3; ++i) pomper();
}
}  // namespace

// A click and a key queued during the work reach their object only once the
// handler has returned, in their order; the object answering (a "Stop"
// button) gets its own at once while the others still wait.
TEST(EventLoops, WithoutUserInputTheUsersEventsWaitUntilTheHandlerHasReturned) {
  for (bool repondant : {false, true}) {
    SCOPED_TRACE(repondant ? "answering" : "holding");
    Cible cible, stop;
    std::function<void()> fin;
    cible.apres = [&] {
      if (cible.recus.size() == 2 && fin) fin();
    };
    commeUnClic(
        [&] {
          QTimer::singleShot(0, [&] {
            QCoreApplication::postEvent(&cible, new QEvent(QEvent::MouseButtonPress));
            QCoreApplication::postEvent(&cible, new QEvent(QEvent::KeyPress));
            QCoreApplication::postEvent(&stop, new QEvent(QEvent::MouseButtonPress));
          });
          travail([&] {
            if (repondant) RunPendingEventsAnswering(&stop);
            else RunPendingEvents();
          });
          EXPECT_TRUE(cible.recus.isEmpty()) << "handled in the middle of the work";
          EXPECT_EQ(stop.recus.size(), repondant ? 1 : 0);
        },
        fin);
    EXPECT_EQ(cible.recus, (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::KeyPress}));
    EXPECT_EQ(stop.recus.size(), 1);
  }
}

// Nested routines and loops: a message box's loop opened by the same
// handler does not release the held events; a loop for all events (the
// progress window's) still takes input.
TEST(EventLoops, HeldEventsWaitThroughTheHandlersOwnLoops) {
  Cible cible, annuler;
  std::function<void()> fin;
  cible.apres = [&] { fin(); };
  commeUnClic(
      [&] {
        QTimer::singleShot(0, [&] { QCoreApplication::postEvent(&cible, new QEvent(QEvent::MouseButtonPress)); });
        travail([] { RunPendingEvents(); });
        QEventLoop messageBox;
        QTimer::singleShot(0, &messageBox, &QEventLoop::quit);
        messageBox.exec();
        EXPECT_TRUE(cible.recus.isEmpty()) << "released by the handler's own loop";
        QCoreApplication::postEvent(&annuler, new QEvent(QEvent::MouseButtonPress));
        RunPendingEvents(NestedEvents::All);
        EXPECT_EQ(annuler.recus.size(), 1) << "the progress window's \"Annuler\" must answer";
        EXPECT_TRUE(cible.recus.isEmpty());
      },
      fin);
  EXPECT_EQ(cible.recus.size(), 1);
}

// A routine waiting for something: it returns when it comes (a timer here,
// as a webcam's image), or false at the deadline; what the user did
// meanwhile waits until the handler has returned.
TEST(EventLoops, AWaitEndsWhenItsEventComesAndHoldsTheUsersInput) {
  Cible cible;
  std::function<void()> fin;
  cible.apres = [&] {
    if (fin) fin();
  };
  bool attendu = false, vu = false, expire = true, pause = true;
  commeUnClic(
      [&] {
        QTimer::singleShot(0, [&] { QCoreApplication::postEvent(&cible, new QEvent(QEvent::KeyPress)); });
        QTimer::singleShot(20, [&] { attendu = true; });
        vu = WaitWithoutUserInput([&] { return attendu; }, 60000);
        expire = WaitWithoutUserInput([] { return false; }, 30);
        pause = WaitWithoutUserInput({}, 10);
        EXPECT_TRUE(cible.recus.isEmpty()) << "handled in the middle of the wait";
      },
      fin);
  EXPECT_TRUE(vu);
  EXPECT_FALSE(expire);
  EXPECT_FALSE(pause) << "a pause waits its whole time";
  EXPECT_EQ(cible.recus, QList<QEvent::Type>{QEvent::KeyPress});
}
