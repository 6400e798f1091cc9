#pragma once
// Test helper: drives modal windows from the event loop. Each step waits for
// a modal window that matches, then acts on it from a fresh event, so that
// an action may open another modal window (which a later step handles).
// The window that has come is taken before the clock is looked at; a step
// may wait the budget from the end of the step before (the first, from its
// `then`), the budget scaled by TestTimeFactor() (platform/testing/wait.h),
// and past it the test fails and the dialogs shown are closed. Once no step
// is left the script looks no more.
#include "platform/testing/qt_printers.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>

class ModalScript {
public:
  using Match = std::function<bool(QWidget*)>;
  using Act = std::function<void(QWidget*)>;

  explicit ModalScript(int timeoutMs = 10000);
  ~ModalScript();

  // The next modal window of that class (and for which `extra` holds).
  ModalScript& then(const char* className, Act act, Match extra = nullptr);
  // Steps still waiting: a test fails when they did not run.
  int pending() const { return int(steps_.size()); }
  // The time a step may wait for its window, in ms (scaled).
  int budgetMs() const { return timeoutMs_; }
  // Whether the script still looks for windows.
  bool waiting() const { return timer_.isActive(); }

private:
  void poll();
  struct Step {
    Match match;
    Act act;
  };
  std::deque<Step> steps_;
  QTimer timer_;
  std::shared_ptr<QElapsedTimer> clock_;  // since the step now waiting began
  int timeoutMs_;
};

// Helpers for the steps.
template <class T>
T* child(QWidget* w, const char* name) {
  return w->findChild<T*>(QLatin1String(name));
}
// The column titles and the cells (row by row) of a window's first grid.
inline void lireGrille(QWidget* w, QStringList& titres, QStringList& cellules) {
  auto* grille = w->findChild<QAbstractItemView*>();
  if (!grille || !grille->model()) return;
  const QAbstractItemModel* m = grille->model();
  for (int c = 0; c < m->columnCount(); ++c) titres << m->headerData(c, Qt::Horizontal).toString();
  for (int r = 0; r < m->rowCount(); ++r)
    for (int c = 0; c < m->columnCount(); ++c) cellules << m->index(r, c).data().toString();
}
