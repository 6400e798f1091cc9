#include "foundation/common/event_loops.h"
#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <memory>
#include <vector>

namespace {

// What the user asks of the interface: held while a routine runs.
bool entreeUtilisateur(const QEvent& e) {
  switch (e.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      return true;
    // The window manager's close (a close the program asks is not held).
    case QEvent::Close:
      return e.spontaneous();
    default:
      return false;
  }
}

bool descendDe(const QObject* o, const QObject* ancetre) {
  for (; o != nullptr; o = o->parent())
    if (o == ancetre) return true;
  return false;
}

struct Retenu {
  QPointer<QObject> cible;
  std::unique_ptr<QEvent> evenement;  // null: a close
};

// Installed on the application while events run without user input: keeps
// the user's events for later, the answering object's excepted.
class Retenue : public QObject {
public:
  QObject* repondant = nullptr;
  std::vector<Retenu> retenus;

  bool eventFilter(QObject* cible, QEvent* e) override {
    if (!entreeUtilisateur(*e) || (repondant != nullptr && descendDe(cible, repondant))) return false;
    // The window system's input reaches a window first, which hands it to
    // the widget under the pointer or with the focus: it is held there, so
    // that the answering widget's own gets through. The window manager's
    // close is the window's.
    if (cible->isWindowType() && e->type() != QEvent::Close) return false;
    if (e->type() == QEvent::Close) {
      e->ignore();
      // Once per window: the window, then its widget, may both hear of it.
      for (const Retenu& r : retenus)
        if (!r.evenement && r.cible == cible) return true;
      retenus.push_back({cible, nullptr});
    } else {
      retenus.push_back({cible, std::unique_ptr<QEvent>(e->clone())});
    }
    return true;
  }
};

int g_profondeur = 0;
Retenue* g_retenue = nullptr;
// Every routine's call running its events, whichever events it lets run.
int g_routines = 0;

struct DansRoutine {
  DansRoutine() { ++g_routines; }
  ~DansRoutine() { --g_routines; }
};

// Holds the events of one routine until control is back in the event loop
// that ran the handler which called it (a deferred deletion waits for
// exactly that: neither the routine's next call nor a message box opened by
// the same handler release them). They are then posted again, in their
// order, to the objects still there and shown: a click on a window closed
// meanwhile is dropped, as the window system drops it.
class Relais : public QObject {
public:
  explicit Relais(std::vector<Retenu> retenus) : retenus_(std::move(retenus)) { reveiller(+1); }
  ~Relais() override {
    reveiller(-1);
    for (Retenu& r : retenus_) {
      if (!r.cible) continue;
      const QVariant visible = r.cible->property("visible");
      if (visible.isValid() && !visible.toBool()) continue;
      if (r.evenement) QCoreApplication::postEvent(r.cible, r.evenement.release());
      else
        QTimer::singleShot(0, r.cible, [cible = r.cible] {
          if (cible) QMetaObject::invokeMethod(cible, "close", Qt::DirectConnection);
        });
    }
  }

private:
  // A deferred deletion the routine's next call saw too early waits in the
  // queue without waking the event loop it belongs to: a timer wakes the
  // dispatcher now and then while one is pending, so that it goes once
  // control is back there.
  static void reveiller(int delta) {
    static int enAttente = 0;
    static QTimer* reveil = nullptr;
    enAttente += delta;
    if (reveil == nullptr) {
      reveil = new QTimer;
      reveil->setInterval(20);
      QObject::connect(reveil, &QTimer::timeout, [] {
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
      });
    }
    if (enAttente > 0 && !reveil->isActive()) reveil->start();
    if (enAttente == 0) reveil->stop();
  }

  std::vector<Retenu> retenus_;
};

void relacher() {
  if (g_retenue->retenus.empty()) return;
  std::vector<Retenu> retenus = std::move(g_retenue->retenus);
  g_retenue->retenus.clear();
  (new Relais(std::move(retenus)))->deleteLater();
}

void executer(QEventLoop::ProcessEventsFlags drapeaux, QObject* repondant) {
  QCoreApplication* app = QCoreApplication::instance();
  if (g_retenue == nullptr) g_retenue = new Retenue;
  QObject* avant = g_retenue->repondant;
  if (g_profondeur++ == 0) app->installEventFilter(g_retenue);
  g_retenue->repondant = repondant;
  struct Fin {
    QCoreApplication* app;
    QObject* avant;
    ~Fin() {
      g_retenue->repondant = avant;
      if (--g_profondeur == 0) {
        app->removeEventFilter(g_retenue);
        relacher();
      }
    }
  } fin{app, avant};
  QCoreApplication::processEvents(drapeaux);
}

}  // namespace

void RunPendingEvents(NestedEvents which) {
  if (!QCoreApplication::instance()) return;
  const DansRoutine routine;
  if (which == NestedEvents::All) {
    // Inside a routine holding the input (a progress window opened by a
    // timer meanwhile), the window's "Annuler" must answer all the same.
    const bool retenue = g_profondeur > 0;
    if (retenue) QCoreApplication::instance()->removeEventFilter(g_retenue);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (retenue) QCoreApplication::instance()->installEventFilter(g_retenue);
    return;
  }
  executer(QEventLoop::ExcludeUserInputEvents, nullptr);
}

void RunPendingEventsAnswering(QObject* answering) {
  if (!QCoreApplication::instance()) return;
  const DansRoutine routine;
  // The window system's input reaches the filter, which lets only the
  // answering object's through.
  executer(QEventLoop::AllEvents, answering);
}

bool WaitWithoutUserInput(const std::function<bool()>& done, int ms) {
  const auto fait = [&done] { return done && done(); };
  if (!QCoreApplication::instance()) return fait();
  const QDeadlineTimer echeance(ms);
  // Wakes the dispatcher at the deadline, should nothing else come.
  QTimer reveil;
  reveil.setSingleShot(true);
  reveil.start(ms);
  while (!fait()) {
    if (echeance.hasExpired()) return false;
    const DansRoutine routine;
    executer(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, nullptr);
  }
  return true;
}

bool InsidePendingEvents() { return g_routines > 0; }
