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
