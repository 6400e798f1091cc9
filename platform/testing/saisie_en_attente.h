#pragma once
// What a user does while a run goes on in its window: a click on the run's
// button and the window's close from its title bar, queued once the run is
// under way, and where each was handled: in the middle of the run or after
// it. The run is started as the event loop starts a click's handler, so that
// what the run held is released when that handler has returned.
//
//   SaisieEnAttente saisie(*f.Valider, f);
//   QObject::connect(f.Gauge1, &QProgressBar::valueChanged, &saisie, [&] { saisie.Envoyer(); });
//   saisie.Lancer([&] { f.Valider->click(); });
//   EXPECT_EQ(saisie.ClicsPendant, 0);
//   EXPECT_GT(saisie.EtapesApres, 0);
//   EXPECT_FALSE(saisie.FermeePendant);   // Lancer saw it closed after the run
#include "platform/testing/wait.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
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
  // each later call is a step of the run, which should find the window shown.
  void Envoyer() {
    if (envoye_) {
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
