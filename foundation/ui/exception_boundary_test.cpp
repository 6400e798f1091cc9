#include "foundation/ui/exception_boundary.h"
#include "foundation/common/constants.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(ExceptionBoundary, ExceptionsThrownInSlotsAreShownNotFatal) {
  RecordingUserInteraction ui;
  QPushButton button;
  QSpinBox spin;
  int after = 0;
  QObject::connect(&button, &QPushButton::clicked, &button,
                   GuardedSlot([] { throw Error(QStringLiteral("Le fichier est verrouillé")); }));
  QObject::connect(&button, &QPushButton::clicked, &button, [&] { ++after; });
  // A slot taking the signal's argument, and one throwing a standard exception.
  QObject::connect(&spin, &QSpinBox::valueChanged, &spin, GuardedSlot([](int v) {
                     if (v == 3) throw std::runtime_error("hors limites");
                   }));
  QObject::connect(&spin, &QSpinBox::valueChanged, &spin, GuardedSlot([] { throw AbortError(); }));
  button.click();
  spin.setValue(3);
  EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("Le fichier est verrouillé"), QStringLiteral("hors limites")}));
  // The other receivers of the signal still ran.
  EXPECT_EQ(after, 1);
}

TEST(ExceptionBoundary, SaisieExceptionShowsFocusesAndReportsFailure) {
  RecordingUserInteraction ui;
  QWidget window;
  window.setObjectName(QStringLiteral("FicheIndividu"));
  auto* nom = new QLineEdit(&window);
  nom->setObjectName(QStringLiteral("EditNom"));
  auto* prenom = new QLineEdit(&window);
  prenom->setObjectName(QStringLiteral("EditPrenom"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(nom);
  layout->addWidget(prenom);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  nom->setFocus();

  int written = 0;
  // By name, as core validation code raises it.
  EXPECT_FALSE(ValiderSaisie([&] {
    throw TSaisieException(QStringLiteral("EditPrenom"), QStringLiteral("Absence de prénom"));
    ++written;
  }));
  EXPECT_TRUE(prenom->hasFocus());
  // By pointer.
  EXPECT_FALSE(ValiderSaisie([&] { throw TSaisieException(nom, QStringLiteral("Absence de nom")); }));
  EXPECT_TRUE(nom->hasFocus());
  EXPECT_TRUE(ValiderSaisie([&] { ++written; }));
  EXPECT_EQ(written, 1);
  EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("Absence de prénom"), QStringLiteral("Absence de nom")}));
  // Other errors are not input errors: they go on to the caller.
  EXPECT_THROW(ValiderSaisie([] { throw Error(QStringLiteral("autre")); }), Error);
}

// A second "Valider" delivered by a nested event loop while the first still
// runs is ignored; once the first has returned (even by an exception), the
// button answers again. GuardedSlot, used for handlers that may legitimately
// nest, lets the second call through.
TEST(ExceptionBoundary, GuardedClickIgnoresASecondClickWhileTheFirstRuns) {
  RecordingUserInteraction ui;
  QPushButton valider(QStringLiteral("Valider"));
  QPushButton plain(QStringLiteral("Autre"));
  int runs = 0, plainRuns = 0;
  bool fail = false;
  QObject::connect(&valider, &QPushButton::clicked, &valider, GuardedClick([&] {
                     ++runs;
                     if (runs == 1) {
                       QMetaObject::invokeMethod(&valider, [&] { valider.click(); }, Qt::QueuedConnection);
                       for (int i = 0; i < 5; ++i) RunPendingEvents(NestedEvents::All);
                     }
                     if (fail) throw Error(QStringLiteral("Enregistrement refusé"));
                   }));
  QObject::connect(&plain, &QPushButton::clicked, &plain, GuardedSlot([&] {
                     if (++plainRuns == 1) plain.click();
                   }));
  valider.click();
  EXPECT_EQ(runs, 1);
  fail = true;
  valider.click();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Enregistrement refusé")});
  fail = false;
  valider.click();
  EXPECT_EQ(runs, 3);
  plain.click();
  EXPECT_EQ(plainRuns, 2);
}

// A run that lets only its "Stop" answer: the user's clicks come through the
// window system, to the window first and from it to the button under the
// pointer. "Stop" is honoured while the run goes on; a click on another
// button waits until the run's handler has returned.
TEST(ExceptionBoundary, AStopClickedOnTheScreenAnswersTheRunningHandler) {
  RecordingUserInteraction ui;
  QWidget fenetre;
  auto* lancer = new QPushButton(QStringLiteral("Lancer l'importation"), &fenetre);
  auto* stop = new QPushButton(QStringLiteral("Stop"), &fenetre);
  auto* autre = new QPushButton(QStringLiteral("Suivant"), &fenetre);
  auto* l = new QVBoxLayout(&fenetre);
  for (QPushButton* b : {lancer, stop, autre}) l->addWidget(b);
  fenetre.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
  bool arret = false, arretPendant = false;
  int autres = 0, autresPendant = -1, tours = 0;
  QObject::connect(stop, &QPushButton::clicked, stop, [&] { arret = true; });
  QObject::connect(autre, &QPushButton::clicked, autre, [&] { ++autres; });
  const auto cliquer = [&](QPushButton* b) {
    QTest::mouseClick(fenetre.windowHandle(), Qt::LeftButton, {}, b->mapTo(&fenetre, b->rect().center()));
  };
  QObject::connect(lancer, &QPushButton::clicked, lancer, GuardedClick([&] {
                     QMetaObject::invokeMethod(
                         stop,
                         [&] {
                           cliquer(autre);
                           cliquer(stop);
                         },
                         Qt::QueuedConnection);
                     // The run's lines, each letting the "Stop" answer.
                     for (; tours < 50 && !arret; ++tours) RunPendingEventsAnswering(stop);
                     arretPendant = arret;
                     autresPendant = autres;
                   }));
  lancer->click();
  EXPECT_TRUE(arretPendant);
  EXPECT_LT(tours, 50);
  EXPECT_EQ(autresPendant, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return autres != 0; }, 5000));
  EXPECT_EQ(autres, 1);
}
