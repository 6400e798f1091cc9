/*
 * Drives the real confirmation window with keys and clicks, and checks which ways of closing it
 * count as a yes. ConfirmerParOUI blocks, so each test first gives a ModalScript the step to run
 * once a TFormValidSup is open. That step has to close the window for the call to return. A
 * RecordingUserInteraction collects the refusal messages so that they can be counted.
 */
#include "foundation/ui/valid_sup_form.h"
#include "foundation/ui/modal_script.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
// Replaces the content by real key presses, then sends Return from the field: the dialog passes it
// to its default button, Valider, as for a user.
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
    // Spaces are not trimmed, so both words with a trailing one are refused like "NON" and the
    // empty field; each refusal adds one message, hence the 4 below.
    for (const char* refused : {"OUI ", "oui ", "NON", ""}) {
      type(w, QString::fromLatin1(refused));
      EXPECT_TRUE(w->isVisible()) << refused;
    }
    EXPECT_EQ(ui.shown.size(), 4);
    EXPECT_EQ(ui.lastText(), QStringLiteral("Saisir OUI pour valider ou cliquer sur annuler"));
    EXPECT_TRUE(child<QLineEdit>(w, "EditOUI")->hasFocus());
    // Lower case is accepted; this also closes the window and lets the blocking call return.
    type(w, QStringLiteral("oui"));
  });
  EXPECT_TRUE(TFormValidSup::ConfirmerParOUI(QStringLiteral("Supprimer définitivement 12 individus ?")));
}

TEST(FormValidSup, AnnulerOrEscapeRefuses) {
  RecordingUserInteraction ui;
  ModalScript script;
  script.then("TFormValidSup", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Purge"));
    // The right word is already in the field, so the refusal comes from the button alone.
    child<QLineEdit>(w, "EditOUI")->setText(QStringLiteral("OUI"));
    child<QPushButton>(w, "Annuler")->click();
  });
  EXPECT_FALSE(TFormValidSup::ConfirmerParOUI(QStringLiteral("Purger ?"), QStringLiteral("Purge")));
  ModalScript escape;
  escape.then("TFormValidSup", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_FALSE(TFormValidSup::ConfirmerParOUI(QStringLiteral("Purger ?")));
  // Neither way out goes through valider(), so no message was shown.
  EXPECT_TRUE(ui.shown.isEmpty());
}

// The message's "\r" (as the family's texts write their line breaks) start
// new lines, as every message window of the program shows them, and the
// longest warning (the restore's) is read whole in the window.
TEST(FormValidSup, LineBreaksOfTheMessageAreShownAndTheTextFits) {
  RecordingUserInteraction ui;
  const QString message = QStringLiteral(
      "Vous êtes sur le point de restaurer l'intégralité de votre base de données. Cette procédure va détruire les "
      "données actuelles et est IRREVERSIBLE.  \r\rToutes les modifications faites depuis la sauvegarde qui va être "
      "restaurée vont être perdues. \r\rPour déclencher la restauration, taper OUI en toutes lettres dans la zone "
      "ci-dessous, puis cliquer sur \"Valider\"");
  QString affiche;
  int hauteur = 0, place = 0;
  ModalScript script;
  script.then("TFormValidSup", [&](QWidget* w) {
    auto* label = child<QLabel>(w, "SkinLabel1");
    affiche = label->text();
    // Height the wrapped text needs at the label's fixed width. It is copied out here because the
    // form is gone once the call returns.
    hauteur = label->heightForWidth(label->width());
    place = label->height();
    child<QPushButton>(w, "Annuler")->click();
  });
  EXPECT_FALSE(TFormValidSup::ConfirmerParOUI(message, QStringLiteral("Restauration")));
  EXPECT_EQ(script.pending(), 0);
  EXPECT_FALSE(affiche.contains(QLatin1Char('\r')));
  // Each "\r\r" leaves an empty line between paragraphs: three paragraphs and two empty lines make
  // five entries.
  EXPECT_EQ(affiche.split(QLatin1Char('\n')),
            (QStringList{message.section(QStringLiteral("\r\r"), 0, 0), QString(),
                         message.section(QStringLiteral("\r\r"), 1, 1), QString(),
                         message.section(QStringLiteral("\r\r"), 2, 2)}));
  // Without this, a step that never measured would pass the next check as 0 <= 0.
  EXPECT_GT(hauteur, 0);
  EXPECT_LE(hauteur, place);
}
