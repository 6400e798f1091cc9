/*
 * Checks the maintenance password dialog against passwords computed by the same classes the dialog
 * uses. The clock is frozen, so the test can work out the code the form will draw without reading
 * its private field. Settings are injected before each form is built, because the constructor
 * decides then whether verification is possible. The last test reopens the dialog at many instants
 * with a deliberately low threshold.
 */
#include "app/session/form_zyl_password.h"
#include "app/session/installation_settings.h"
#include "app/session/maintenance_test_support.h"
#include "app/session/zyl_password.h"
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

const DateTime Instant = DateTime::fromDateTime(2025, 1, 15, 12, 13, 5);

class FormZylPasswordTest : public ::testing::Test {
protected:
  void SetUp() override { SetClock([] { return Instant; }); }
  void TearDown() override {
    SetClock(nullptr);
    InjecterReglagesInstallation(std::nullopt);
  }
  void configurer(bool avecConstantes) {
    ReglagesInstallation r;
    // Leaving Constantes unset is what makes the dialog treat the workstation as not configured.
    if (avecConstantes) r.Constantes = constantesEssai();
    InjecterReglagesInstallation(r);
  }
  RecordingUserInteraction ui;
};

}  // namespace

TEST_F(FormZylPasswordTest, ShowsTheChallengeOfNowAndAcceptsItsPassword) {
  configurer(true);
  TFormZylPassword form;
  EXPECT_EQ(form.windowTitle(), U("Vérifier le mot de passe"));
  EXPECT_EQ(form.LabelMessage->text(),
            U("Veuillez contacter Zyl Zidovove pour obtenir le mot de passe\r correspondant au code"));
  // The form drew its code from the current time, which is frozen at Instant, so both calls give
  // the same number.
  const int code = TZylPassword::CodeDefi(Instant);
  EXPECT_EQ(form.EditCode->text(), QString::number(code));
  EXPECT_TRUE(form.EditCode->isReadOnly());
  EXPECT_EQ(form.EditPass->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(form.BtnVerifier->isEnabled());
  RenderScreenshot(form, U("form_zyl_password.png"));

  form.EditPass->setText(U("12345"));
  form.Verifier();
  EXPECT_EQ(form.result(), 0);
  ASSERT_EQ(ui.shown.size(), 1);
  // This dialog reports through systemMessage, which the recorder files as "system".
  EXPECT_EQ(ui.shown[0].kind, U("system"));
  EXPECT_EQ(ui.shown[0].text, U("Mot de passe incorrect"));

  form.EditPass->setText(TZylPassword::Calculer(code));
  form.Verifier();
  EXPECT_EQ(form.result(), ModalResult::mrOk);
  // Still the single message of the wrong attempt: accepting a password shows nothing.
  EXPECT_EQ(ui.shown.size(), 1);
}

TEST_F(FormZylPasswordTest, AcceptsBothDateTimePasswords) {
  configurer(true);
  for (const QString& pass : {TZylPassworddateTime::Calculer2(Instant), TZylPassworddateTime::Calculer30(Instant)}) {
    // A new form for each password, since an accepted one leaves its form with result mrOk and
    // would hide a refusal of the next.
    TFormZylPassword form;
    form.EditPass->setText(pass);
    form.Verifier();
    EXPECT_EQ(form.result(), ModalResult::mrOk) << pass.toStdString();
  }
  EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(FormZylPasswordTest, NotConfiguredSaysSoAndCannotVerify) {
  configurer(false);
  TFormZylPassword form;
  EXPECT_EQ(form.LabelMessage->text(), U("Mot de passe de maintenance non configuré sur ce poste."));
  EXPECT_TRUE(form.EditCode->text().isEmpty());
  EXPECT_FALSE(form.BtnVerifier->isEnabled());
  RenderScreenshot(form, U("form_zyl_password_non_configure.png"));
  form.EditPass->setText(U("0"));
  // Called directly, past the disabled button: the guard inside Verifier must return before
  // comparing anything, so the result stays 0.
  form.Verifier();
  EXPECT_EQ(form.result(), 0);
}

TEST_F(FormZylPasswordTest, VerifierZylPasswordAnswersTheDialogsResult) {
  configurer(true);
  {
    ModalScript script;
    script.then("TFormZylPassword", [](QWidget* w) {
      // The lambda recomputes the code from Instant, as support would from the number read out to
      // it.
      child<QLineEdit>(w, "EditPass")->setText(TZylPassword::Calculer(TZylPassword::CodeDefi(Instant)));
      child<QPushButton>(w, "BtnVerifier")->click();
    });
    EXPECT_TRUE(VerifierZylPassword());
    EXPECT_EQ(script.pending(), 0);
  }
  {
    ModalScript script;
    // Fermer sets mrCancel, which the function must report as false.
    script.then("TFormZylPassword", [](QWidget* w) { child<QPushButton>(w, "BtnFermer")->click(); });
    EXPECT_FALSE(VerifierZylPassword());
    EXPECT_EQ(script.pending(), 0);
  }
}

// With a threshold of 1 only the digit 0 adds the factor: a code without a 0
// would have the pass "0", known to anyone. However often the dialog is
// opened, it never shows such a code nor takes "0".
TEST_F(FormZylPasswordTest, ReopenedTwoThousandTimesItNeverTakesZero) {
  ReglagesInstallation r;
  r.Constantes = constantesEssai();
  r.Constantes->Seuil = 1;
  InjecterReglagesInstallation(r);
  // Each step adds 7919 seconds, that is 2 h 11 min 59 s, so hour, minute and second all shift.
  // The last one, 1999 x 7919 = 15,830,081 seconds, falls about 183 days after Instant.
  for (int i = 0; i < 2000; ++i) {
    // Openings spread over half a year, at every hour and second.
    const DateTime ouverture = Instant.addSecs(qint64(i) * 7919);
    // The lambda holds a copy of the instant, since it stays installed after this iteration's
    // variable is gone.
    SetClock([ouverture] { return ouverture; });
    TFormZylPassword form;
    const QString code = form.EditCode->text();
    form.EditPass->setText(U("0"));
    form.Verifier();
    // ASSERT stops at the first failing opening, and the message gives the code needed to
    // reproduce it.
    ASSERT_EQ(form.result(), 0) << "code " << code.toStdString() << " took the pass 0";
    // The pass the support computes still opens it.
    form.EditPass->setText(TZylPassword::Calculer(code.toInt()));
    form.Verifier();
    ASSERT_EQ(form.result(), ModalResult::mrOk) << "code " << code.toStdString();
  }
  // Each pass of the loop refuses "0" once and then accepts the computed password silently, which
  // gives 2000 messages.
  EXPECT_EQ(ui.shown.size(), 2000) << "one \"Mot de passe incorrect\" per opening";
}
