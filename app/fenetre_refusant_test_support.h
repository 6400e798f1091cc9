#pragma once
// A registered window, "TFRefuse", that refuses its first close (as a record
// still being typed does): `montrer` shows it as the program would, modally.
// The showing must last while the window refuses, keep it modal, and free it
// once it closes; `quoi` names the showing in the failure messages.
#include "app/window_classes.h"
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <functional>

inline void VerifierFenetreQuiRefuseDeFermer(const std::function<void()>& montrer, const char* quoi) {
  class Refuse : public QWidget {
  public:
    int refus = 1;

  protected:
    void closeEvent(QCloseEvent* e) override {
      if (refus-- > 0) e->ignore();
      else e->accept();
    }
  };
  QPointer<Refuse> w;
  EnregistrerClasseFenetre(QStringLiteral("TFRefuse"), {GenreFenetre::Dialogue, [&w](int, int) -> QWidget* {
                                                          w = new Refuse;
                                                          return w;
                                                        }});
  bool montreeApresRefus = false;
  QObject contexte;
  QTimer::singleShot(0, &contexte, [&] {
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_FALSE(w->close());
    // Runs only while the window is still there.
    QTimer::singleShot(0, w, [&] {
      montreeApresRefus = w->isVisible() && QApplication::activeModalWidget() == w;
      EXPECT_TRUE(w->close());
    });
  });
  montrer();
  EXPECT_TRUE(montreeApresRefus) << quoi << " ended while its window refused to close";
  EXPECT_FALSE(w) << "freed once closed";
}
