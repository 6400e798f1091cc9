// The application object's own test program: notify() can only be tried
// on the one application object of a process.
#include "foundation/ui/varnoke_application.h"
#include "foundation/common/constants.h"
#include "foundation/ui/qt_user_interaction.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QTimer>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

namespace {
class Throwing : public QObject {
public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw Error(QStringLiteral("Connexion perdue"));
    return QObject::event(e);
  }
};
}  // namespace

TEST(VarnokeApplication, RegistersTheMessageWindows) {
  EXPECT_NE(dynamic_cast<QtUserInteraction*>(&UserInteraction::get()), nullptr);
}

TEST(VarnokeApplication, ExceptionsLeavingEventHandlersAndSlotsAreShown) {
  RecordingUserInteraction ui;
  Throwing target;
  QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  // A queued slot runs from an event too.
  QMetaObject::invokeMethod(&target, [] { throw TSaisieException(QStringLiteral("EditNom"), QStringLiteral("Absence de nom")); },
                            Qt::QueuedConnection);
  QMetaObject::invokeMethod(&target, [] { throw AbortError(); }, Qt::QueuedConnection);
  QTimer::singleShot(50, qApp, &QCoreApplication::quit);
  QCoreApplication::exec();
  EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("Connexion perdue"), QStringLiteral("Absence de nom")}));
}

// Qt's own windows speak French: the file dialog the imports and backups
// open, and the standard buttons.
TEST(VarnokeApplication, QtsOwnTextsAreInFrench) {
  QFileDialog d(nullptr, QStringLiteral("Fichier"));
  d.setOption(QFileDialog::DontUseNativeDialog);
  d.setAcceptMode(QFileDialog::AcceptOpen);
  QStringList textes;
  for (const auto* b : d.findChildren<QPushButton*>()) textes << b->text();
  EXPECT_TRUE(textes.contains(QStringLiteral("&Ouvrir"))) << textes.join(QLatin1Char('|')).toStdString();
  QDialogButtonBox boutons(QDialogButtonBox::Cancel);
  EXPECT_EQ(boutons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TVarnokeApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
