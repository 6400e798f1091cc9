/*
 * Exercises the password prompt in two ways: as a bare form, where the test fills the fields and
 * reads result(), and through the Demander functions, where a script plays the user while the
 * modal dialog runs. The fixture installs an administrator code, resets the process-wide password
 * memory and makes the clock return its own field, so a test moves time by assigning to that
 * field. Messages land in the recorder, where their kind and text are checked.
 */
#include "app/session/form_pass.h"
#include "app/session/installation_settings.h"
#include "app/session/mot_passe_memoire.h"
#include "app/session/password_hash.h"
#include "foundation/common/messages.h"
#include "foundation/ui/modal_script.h"
#include "platform/base/clock.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

const DateTime Debut = DateTime::fromDateTime(2025, 1, 15, 10, 0, 0);

class FormMotPasseTest : public ::testing::Test {
protected:
  void SetUp() override {
    configurer(true);
    MotPasse::ReinitialiserEtat(Debut);
    // The lambda reads the field at each call, so assigning `maintenant` is enough to advance
    // time. It captures the fixture, hence TearDown must remove it before the fixture goes away.
    SetClock([this] { return maintenant; });
  }
  void TearDown() override {
    SetClock(nullptr);
    InjecterReglagesInstallation(std::nullopt);
    // The memory outlives the fixture; without this reset a password accepted here could still be
    // remembered by a later test.
    MotPasse::ReinitialiserEtat(DateTime::now());
  }
  void configurer(bool avecCode) {
    ReglagesInstallation r;
    if (avecCode) r.CodeAdministrateur = PasswordHash::Hash("ADMIN-7");
    InjecterReglagesInstallation(r);
  }
  // Sets the text directly, without key events; touche sends real ones, which is what the handling
  // of Enter and Escape needs.
  static void taper(QWidget* w, const char* champ, const QString& texte) { child<QLineEdit>(w, champ)->setText(texte); }
  static void touche(QWidget* cible, Qt::Key key) { QTest::keyClick(cible, key); }
  DateTime maintenant = Debut;
  RecordingUserInteraction ui;
};

}  // namespace

TEST_F(FormMotPasseTest, PlainPromptHidesTheUserLine) {
  TFormMotPasse form("secret", false);
  EXPECT_EQ(form.windowTitle(), U("Mot de passe"));
  EXPECT_TRUE(form.LabelLogin->text().isEmpty());
  EXPECT_TRUE(form.EditLogin->isHidden());
  EXPECT_EQ(form.EditPasse->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(form.labelMsg->text().isEmpty());
  RenderScreenshot(form, U("form_mot_passe.png"));
}

TEST_F(FormMotPasseTest, UserLineAndMessageScreenshots) {
  {
    TFormMotPasse form("secret", true);
    EXPECT_EQ(form.LabelLogin->text(), U("Utilisateur"));
    EXPECT_FALSE(form.EditLogin->isHidden());
    RenderScreenshot(form, U("form_mot_passe_utilisateur.png"));
  }
  {
    TFormMotPasse form("", false, U("Renseigner le mot de passe administrateur pour confirmer la suppression"));
    EXPECT_EQ(form.labelMsg->text(), U("Renseigner le mot de passe administrateur pour confirmer la suppression"));
    RenderScreenshot(form, U("form_mot_passe_message.png"));
  }
}

TEST_F(FormMotPasseTest, WrongPasswordStaysOpenClearedThenEnterValidates) {
  TFormMotPasse form("Secret", false);
  form.show();
  form.EditPasse->setText("faux");
  touche(form.EditPasse, Qt::Key_Return);
  // A result of 0 means no modal result was set: the prompt is still waiting.
  EXPECT_EQ(form.result(), 0);
  EXPECT_TRUE(form.EditPasse->text().isEmpty());
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].kind, U("message"));
  EXPECT_EQ(ui.shown[0].text, U("Mot de passe incorrect"));
  // Enter on the cancel button still validates; another letter case is accepted.
  form.EditPasse->setText("sECRET");
  touche(form.BtnAnnuler, Qt::Key_Enter);
  EXPECT_EQ(form.result(), ModalResult::mrOk);
  // What is remembered is the expected spelling "Secret", not the typed "sECRET".
  EXPECT_EQ(MotPasse::MotsPasseAcceptes(), QStringList{"Secret"});
}

TEST_F(FormMotPasseTest, EmptyUserNameIsRefusedBeforeThePassword) {
  TFormMotPasse form("Secret", true);
  form.show();
  form.EditPasse->setText("Secret");
  form.Valider();
  EXPECT_EQ(form.result(), 0);
  EXPECT_EQ(ui.texts(), QStringList{U("Utilisateur non renseigné")});
  // The name is checked first, so the right password is neither accepted nor cleared, unlike a
  // wrong one, which empties the field.
  EXPECT_EQ(form.EditPasse->text(), U("Secret"));
}

TEST_F(FormMotPasseTest, EscapeCancels) {
  ModalScript script;
  script.then("TFormMotPasse", [](QWidget* w) {
    taper(w, "EditPasse", "Secret");
    touche(child<QLineEdit>(w, "EditPasse"), Qt::Key_Escape);
  });
  EXPECT_FALSE(DemanderMotPasse("Secret"));
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(MotPasse::MotsPasseAcceptes().isEmpty());
}

TEST_F(FormMotPasseTest, AdministratorCodeAnswersAnotherPasswordWhichIsThenRemembered) {
  QString login;
  ModalScript script;
  script.then("TFormMotPasse", [](QWidget* w) {
    taper(w, "EditLogin", "dupont");
    // Typed in lower case although the stored hash is of "ADMIN-7": the administrator code also
    // ignores letter case.
    taper(w, "EditPasse", "admin-7");
    child<QPushButton>(w, "Valider")->click();
  });
  EXPECT_TRUE(DemanderLoginMotPasse("Secret", login));
  EXPECT_EQ(login, U("dupont"));
  // "Secret" was never typed; the expected password is remembered even when the administrator code
  // answered for it.
  EXPECT_TRUE(MotPasse::MotPasseMemorise("Secret"));
  // Within 7 minutes the cached prompt asks nothing (no script step left).
  maintenant = Debut.addSecs(6 * 60 + 59);
  // The clock stands at 10:06:59, 419 seconds after acceptance and one short of the 420 that make
  // 7 minutes.
  EXPECT_TRUE(DemanderMotPasseMemorise("Secret"));
  EXPECT_EQ(script.pending(), 0);
}

TEST_F(FormMotPasseTest, NotConfiguredSaysSoAndAnswersFalse) {
  configurer(false);
  {
    // An empty expected password asks for the administrator code, and with none configured nothing
    // could match, so the button is disabled from the start.
    TFormMotPasse form("", false);
    EXPECT_EQ(form.labelMsg->text(), MotPasse::MessageNonConfigure());
    EXPECT_FALSE(form.BtnValider->isEnabled());
    RenderScreenshot(form, U("form_mot_passe_non_configure.png"));
  }
  ModalScript script;
  script.then("TFormMotPasse", [](QWidget* w) {
    taper(w, "EditPasse", "ADMIN-7");
    touche(child<QLineEdit>(w, "EditPasse"), Qt::Key_Return);  // does nothing
    // Return left the dialog open, so Escape is what ends the modal loop and lets the call answer
    // false.
    touche(child<QLineEdit>(w, "EditPasse"), Qt::Key_Escape);
  });
  EXPECT_FALSE(DemanderMotPasse(""));
  EXPECT_EQ(script.pending(), 0);
  // A caller's own password still works without the administrator code.
  ModalScript script2;
  script2.then("TFormMotPasse", [](QWidget* w) {
    taper(w, "EditPasse", "Secret");
    child<QPushButton>(w, "Valider")->click();
  });
  EXPECT_TRUE(DemanderMotPasse("Secret"));
  EXPECT_EQ(script2.pending(), 0);
}
