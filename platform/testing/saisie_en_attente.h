#pragma once
// What a user does while a run goes on in its window: a click on the run's
// button and the window's close from its title bar, queued once the run is
// under way, and where each was handled: in the middle of the run or after
// it. The run is started as the event loop starts a click's handler, so that
// what the run held is released when that handler has returned.
//
//   SaisieEnAttente saisie(*f.Valider, f);
//   saisie.Verifier([&] { f.Valider->click(); }, f.Gauge1);   // queued at the gauge's first move
//   EXPECT_EQ(saisie.ClicsApres, 1);   // what the test checks besides
//
// Verifier checks what every run must: steps of the run after the input was
// queued, neither the click nor the close handled in its middle, the window
// closed after it. Without a gauge the test calls Envoyer at each step.
#include "platform/testing/wait.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QWidget>
#include <functional>
#include <gtest/gtest.h>

class SaisieEnAttente : public QObject {
public:
  SaisieEnAttente(QAbstractButton& bouton, QWidget& fenetre) : bouton_(&bouton), fenetre_(&fenetre) {
    bouton.installEventFilter(this);
    fenetre.installEventFilter(this);
  }

  // The run is going on: the button's clicks are counted as handled during it.
  bool EnMarche = false;
  int ClicsPendant = 0, ClicsApres = 0;
  // The run's steps after the queuing, and whether one of them found the
  // window closed.
  int EtapesApres = 0;
  bool FermeePendant = false;

  // Queues, once, a click on the button (press and release, as the window
  // system hands them) and the close of the window (its title bar's cross);
  // each later call is a step of the run, which should find the window shown
  // (the steps of a run the held click starts afterwards do not count).
  void Envoyer() {
    if (envoye_) {
      if (!EnMarche) return;
      ++EtapesApres;
      if (!fenetre_ || !fenetre_->isVisible()) FermeePendant = true;
      return;
    }
    envoye_ = true;
    const QPointF p = QRectF(bouton_->rect()).center();
    const QPointF g = bouton_->mapToGlobal(p);
    QCoreApplication::postEvent(bouton_, new QMouseEvent(QEvent::MouseButtonPress, p, g, Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(bouton_, new QMouseEvent(QEvent::MouseButtonRelease, p, g, Qt::LeftButton,
                                                         Qt::NoButton, Qt::NoModifier));
    // The window system hands the close over when the run lets events run.
    QTimer::singleShot(0, fenetre_, [w = QPointer<QWindow>(fenetre_->windowHandle())] {
      if (w) w->close();
    });
  }
  bool Envoye() const { return envoye_; }

  // Runs `clic` as the event loop runs a click's handler, then lets what it
  // held come until the window is closed (by the held close, or by the run).
  void Lancer(const std::function<void()>& clic) {
    bool fini = false;
    QTimer::singleShot(0, this, [&] {
      EnMarche = true;
      clic();
      EnMarche = false;
      fini = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return fini; }, 120000)) << "the run did not end";
    EXPECT_TRUE(envoye_) << "the run never reached the step that queues the user's input";
    EXPECT_TRUE(WaitUntil([&] { return !fenetre_ || !fenetre_->isVisible(); })) << "the window stayed open";
  }

  // The run `lancer` starts, the input queued at the first move of `jauge`
  // (null: the test calls Envoyer), and the checks every run makes.
  void Verifier(const std::function<void()>& lancer, QProgressBar* jauge = nullptr) {
    if (jauge) QObject::connect(jauge, &QProgressBar::valueChanged, this, [this] { Envoyer(); });
    Lancer(lancer);
    EXPECT_GT(EtapesApres, 0) << "no step of the run came after the input was queued";
    EXPECT_EQ(ClicsPendant, 0) << "the click ran in the middle of the run";
    EXPECT_FALSE(FermeePendant) << "the window closed in the middle of the run";
  }

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == bouton_ && e->type() == QEvent::MouseButtonRelease) ++(EnMarche ? ClicsPendant : ClicsApres);
    return false;
  }

private:
  QPointer<QAbstractButton> bouton_;
  QPointer<QWidget> fenetre_;
  bool envoye_ = false;
};
