#include "foundation/ui/valid_sup_form.h"
#include "foundation/ui/modal_script.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
void type(QWidget* w, const QString& text) {
  auto* edit = child<QLineEdit>(w, "EditOUI");
  edit->clear();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}
}  // namespace

TEST(FormValidSup, OnlyOuiTypedExactlyValidates) {
  RecordingUserInteraction ui;
  ModalScript script;
  script.then("TFormValidSup", [&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Suppression"));
    for (const char* refused : {"OUI ", "oui ", "NON", ""}) {
      type(w, QString::fromLatin1(refused));
      EXPECT_TRUE(w->isVisible()) << refused;
    }
    EXPECT_EQ(ui.shown.size(), 4);
    EXPECT_EQ(ui.lastText(), QStringLiteral("Saisir OUI pour valider ou cliquer sur annuler"));
    EXPECT_TRUE(child<QLineEdit>(w, "EditOUI")->hasFocus());
    type(w, QStringLiteral("oui"));
  });
  EXPECT_TRUE(TFormValidSup::ConfirmerParOUI(QStringLiteral("Supprimer définitivement 12 individus ?")));
}

TEST(FormValidSup, AnnulerOrEscapeRefuses) {
  RecordingUserInteraction ui;
  ModalScript script;
  script.then("TFormValidSup", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Purge"));
    child<QLineEdit>(w, "EditOUI")->setText(QStringLiteral("OUI"));
    child<QPushButton>(w, "Annuler")->click();
  });
  EXPECT_FALSE(TFormValidSup::ConfirmerParOUI(QStringLiteral("Purger ?"), QStringLiteral("Purge")));
  ModalScript escape;
  escape.then("TFormValidSup", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_FALSE(TFormValidSup::ConfirmerParOUI(QStringLiteral("Purger ?")));
  EXPECT_TRUE(ui.shown.isEmpty());
}
