#include "foundation/ui/modal_script.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <gtest/gtest.h>

ModalScript::ModalScript(int timeoutMs) : timeoutMs_(timeoutMs) {
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start();
  clock_.start();
}

ModalScript::~ModalScript() {
  timer_.stop();
  EXPECT_EQ(pending(), 0) << "modal steps left unrun";
}

ModalScript& ModalScript::then(const char* className, Act act, Match extra) {
  const QByteArray name(className);
  steps_.push_back({[name, extra](QWidget* w) { return w->inherits(name.constData()) && (!extra || extra(w)); },
                    std::move(act)});
  return *this;
}

void ModalScript::poll() {
  if (clock_.elapsed() > timeoutMs_) {
    // Give the test back its control rather than hanging until CTest's timeout.
    ADD_FAILURE() << "a modal window the script waited for did not come";
    steps_.clear();
    timer_.stop();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->hide();
    return;
  }
  if (steps_.empty()) return;
  QWidget* w = QApplication::activeModalWidget();
  if (!w || !w->isVisible() || !steps_.front().match(w)) return;
  Act act = std::move(steps_.front().act);
  steps_.pop_front();
  QPointer<QWidget> target(w);
  QTimer::singleShot(0, w, [act, target] {
    if (target) act(target);
  });
}
