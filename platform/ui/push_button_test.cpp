#include "platform/ui/push_button.h"
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A dialog as the windows build them: an edit, then "..." (a picker the
// user should never press by accident), "Valider" and "Annuler".
struct Dialog {
  QDialog window;
  QLineEdit* edit = new QLineEdit(&window);
  QPushButton* picker = NamedPushButton(&window, "ButtonPicker", QStringLiteral("..."));
  QPushButton* valider = NamedPushButton(&window, "Valider", QStringLiteral("Valider"));
  QPushButton* annuler = NamedPushButton(&window, "Annuler", QStringLiteral("Annuler"));
  QSignalSpy pickerClicks{picker, &QPushButton::clicked};
  QSignalSpy validerClicks{valider, &QPushButton::clicked};
  QSignalSpy annulerClicks{annuler, &QPushButton::clicked};

  explicit Dialog(bool validerIsDefault) {
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(picker), static_cast<QWidget*>(valider),
                       static_cast<QWidget*>(annuler)})
      layout->addWidget(w);
    valider->setDefault(validerIsDefault);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void enterIn(QWidget* w) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
  }
  QList<qsizetype> clicks() const { return {pickerClicks.size(), validerClicks.size(), annulerClicks.size()}; }
};

TEST(NamedPushButton, CarriesItsComponentNameAndCaption) {
  QWidget parent;
  QPushButton* b = NamedPushButton(&parent, "ButtonDefaut", QStringLiteral("Defaut"));
  EXPECT_EQ(b->parent(), &parent);
  EXPECT_EQ(b->objectName(), QStringLiteral("ButtonDefaut"));
  EXPECT_EQ(b->text(), QStringLiteral("Defaut"));
  EXPECT_EQ(parent.findChild<QPushButton*>(QStringLiteral("ButtonDefaut")), b);
}

TEST(NamedPushButton, EnterInAnEditPressesOnlyTheWindowsDefault) {
  Dialog d(true);
  d.enterIn(d.edit);
  EXPECT_EQ(d.clicks(), (QList<qsizetype>{0, 1, 0}));
}

// Qt alone would make the "..." the default of a dialog that names none.
TEST(NamedPushButton, EnterInAnEditPressesNothingWhenTheWindowHasNoDefault) {
  Dialog d(false);
  d.enterIn(d.edit);
  EXPECT_EQ(d.clicks(), (QList<qsizetype>{0, 0, 0}));
}

// The user moved to "Annuler": Enter cancels, it does not validate.
TEST(NamedPushButton, EnterPressesTheButtonThatHasTheFocus) {
  Dialog d(true);
  d.enterIn(d.annuler);
  EXPECT_EQ(d.clicks(), (QList<qsizetype>{0, 0, 1}));
  QTest::keyClick(d.annuler, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(d.clicks(), (QList<qsizetype>{0, 0, 2}));
  // The focus left "Valider" the default it was.
  d.enterIn(d.edit);
  EXPECT_EQ(d.clicks(), (QList<qsizetype>{0, 1, 2}));
}
}  // namespace
