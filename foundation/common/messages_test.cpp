/*
 * Checks the message routines against a RecordingUserInteraction declared at the start of a test
 * or case: the answers queued in it are handed out in order, and what was displayed is read back
 * from `shown`. It serves as the registered interaction while in scope, so the last test, which
 * declares none, can expect a throw.
 */
#include "foundation/common/messages.h"
#include "platform/base/errors.h"
#include "platform/testing/recording_user_interaction.h"
#include <gtest/gtest.h>

TEST(Messages, SelfClosingMessageKeepsTwoSecondsForZero) {
  RecordingUserInteraction ui;
  AfficheMessageTempo(QStringLiteral("Enregistrement effectué"));
  AfficheMessageTempo(QStringLiteral("Bis"), 500);
  AfficheMessage(QStringLiteral("Fin"));
  ASSERT_EQ(ui.shown.size(), 3);
  EXPECT_EQ(ui.shown[0].timeoutMs, 2000);
  EXPECT_EQ(ui.shown[1].timeoutMs, 500);
  // A plain message records 0 as no delay, whereas the 0 that AfficheMessageTempo takes by default
  // came out as 2000 above.
  EXPECT_EQ(ui.shown[2].timeoutMs, 0);
  EXPECT_EQ(ui.shown[2].kind, QStringLiteral("message"));
}

TEST(Messages, ButtonSetAnswersAreModalResults) {
  struct Case { int buttons; int answer; int expected; };
  // The set 3 is Oui 1 + Non 2, and 12 is OK 4 + Annuler 8. Answer bit and result differ: Non is
  // bit 2 yet comes back as mrNo, 7.
  const Case cases[] = {
      {3, MsgButton::Oui, ModalResult::mrYes},    {3, MsgButton::Non, ModalResult::mrNo},
      {12, MsgButton::OK, ModalResult::mrOk},     {12, MsgButton::Annuler, ModalResult::mrCancel},
  };
  for (const auto& c : cases) {
    RecordingUserInteraction ui;
    ui.answers.push_back(c.answer);
    EXPECT_EQ(AfficheMessageDlg(QStringLiteral("Continuer ?"), MessageKind::Question, c.buttons), c.expected);
    EXPECT_EQ(ui.shown.last().buttons, c.buttons);
  }
  RecordingUserInteraction ui;
  ui.answers = {MsgButton::Oui, MsgButton::Non};
  EXPECT_TRUE(Confirmer(QStringLiteral("Supprimer ?")));
  EXPECT_FALSE(Confirmer(QStringLiteral("Supprimer ?")));
  EXPECT_EQ(ui.shown.last().buttons, MsgButton::Oui | MsgButton::Non);
}

TEST(Messages, YesNoQuestionWithoutItsWindowIsAPlainQuestion) {
  RecordingUserInteraction ui;
  ui.answers = {MsgButton::Oui, MsgButton::Non};
  EXPECT_TRUE(DemandeOuiNon(QStringLiteral("Imprimer ?"), false, QStringLiteral("aide")));
  // Non wins over a preselected Oui: the preselection is a default, not the answer.
  EXPECT_FALSE(ConfirmerOuiNon(QStringLiteral("Imprimer ?"), true));
  EXPECT_EQ(ui.shown.last().kind, QStringLiteral("ask"));
}

TEST(Messages, ChoiceOutsideTheListIsARefusal) {
  RecordingUserInteraction ui;
  const QStringList choix{QStringLiteral("Un"), QStringLiteral("Deux")};
  // With two choices, 1 is the last valid index, 5 is past the end and -1 is already a refusal.
  ui.answers = {1, 5, -1};
  EXPECT_EQ(ChoixParmiListe(QStringLiteral("Lequel ?"), choix), 1);
  EXPECT_EQ(ChoixParmiListe(QStringLiteral("Lequel ?"), choix), -1);
  EXPECT_EQ(ChoixParmiListe(QStringLiteral("Lequel ?"), choix), -1);
}

TEST(Messages, ErrorBoxIsCaptionedWithTheProgram) {
  RecordingUserInteraction ui;
  AfficheMessageErreur(QStringLiteral("Fichier introuvable"));
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_TRUE(ui.shown[0].caption.endsWith(QStringLiteral(" - Erreur")));
  EXPECT_FALSE(ui.shown[0].caption.startsWith(QLatin1Char(' ')));
}

TEST(Messages, NothingRegisteredIsAnError) {
  ASSERT_FALSE(UserInteraction::isRegistered());
  EXPECT_THROW(AfficheMessage(QStringLiteral("perdu")), Error);
}
