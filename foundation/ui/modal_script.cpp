#include "foundation/ui/modal_script.h"
#include "platform/testing/wait.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <gtest/gtest.h>

ModalScript::ModalScript(int timeoutMs)
    : clock_(std::make_shared<QElapsedTimer>()), timeoutMs_(TestBudget(timeoutMs)) {
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
}

ModalScript::~ModalScript() {
  timer_.stop();
  EXPECT_EQ(pending(), 0) << "modal steps left unrun";
}

ModalScript& ModalScript::then(const char* className, Act act, Match extra) {
  const QByteArray name(className);
  steps_.push_back({[name, extra](QWidget* w) { return w->inherits(name.constData()) && (!extra || extra(w)); },
                    std::move(act)});
  // The first step waits from now; the next ones from the step before.
  if (!timer_.isActive()) {
    clock_->start();
    timer_.start();
  }
  return *this;
}

void ModalScript::poll() {
  if (steps_.empty()) {
    timer_.stop();
    return;
  }
  // The window that has come first: the clock may have run past the budget
  // while a synchronous action kept the loop from looking.
  QWidget* w = QApplication::activeModalWidget();
  if (w && w->isVisible() && steps_.front().match(w)) {
    Act act = std::move(steps_.front().act);
    steps_.pop_front();
    if (steps_.empty()) timer_.stop();
    // The next step waits from the end of this one's action.
    clock_->start();
    QPointer<QWidget> target(w);
    QTimer::singleShot(0, w, [act, target, clock = clock_] {
      if (target) act(target);
      clock->start();
    });
    return;
  }
  if (clock_->elapsed() > timeoutMs_) {
    // Give the test back its control rather than hanging until CTest's timeout.
    ADD_FAILURE() << "a modal window the script waited for did not come";
    steps_.clear();
    timer_.stop();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible()) d->hide();
  }
}
