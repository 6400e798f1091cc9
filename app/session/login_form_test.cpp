/*
 * Drives the login dialog, TLoginForm, through its widgets on a TDMLogin that reads a school
 * database, then checks the dialog's result, its error label and the module's state. The fixture
 * supplies the shared surroundings: a global connection on the test database, a stopped clock and
 * the installation settings. Order matters, because SQL or settings that change how the dialog
 * looks are put in place before module() builds the TDMLogin, and the form is built on that module
 * afterwards. The last test goes the other way round and lets Identifier open the dialog itself.
 */
#include "app/session/dm_login.h"
#include "app/session/installation_settings.h"
#include "app/session/login_form.h"
#include "app/session/maintenance_test_support.h"
#include "app/session/zyl_password.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "platform/base/clock.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The clock is stopped at this instant so that the code computed in the test with CodeDefi(Midi)
// is the one the dialog shows; with a moving clock the two could differ.
const DateTime Midi = DateTime::fromDateTime(2025, 1, 15, 12, 13, 30);

class LoginFormTest : public SchoolDbTest {
protected:
  // The base class goes first because db must exist before the connection is attached to it. The
  // constants injected here are what make the maintenance code button appear;
  // NoMaintenanceCodeWithoutTheScheme replaces them with empty settings.
  void SetUp() override {
    SchoolDbTest::SetUp();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    SetClock([] { return Midi; });
    ReglagesInstallation r;
    r.Constantes = constantesEssai();
    InjecterReglagesInstallation(r);
  }
  // Undone with the module first, while the global connection and the clock it was built with are
  // still there. The global pointer is cleared before sql closes, since sql belongs to this
  // fixture and dies with it.
  void TearDown() override {
    login.reset();
    InjecterReglagesInstallation(std::nullopt);
    SetClock(nullptr);
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // The new module is built before the assignment destroys the previous one. A form made on the
  // earlier module must be gone before this is called again.
  TDMLogin& module() {
    login = std::make_unique<TDMLogin>();
    return *login;
  }
  // The list of logins, and the not-logged profile allowed.
  TDMLogin& moduleListeNonLogge() {
    // Both switches are written before the module is built, so that it starts on them.
    exec("update PARAMETRES_GENERAUX set LOGIN_DISPLAY_COMBO = 1, LOGIN_UNLOGGED_ALLOWED = 1");
    return module();
  }

  SqlConnection sql;
  std::unique_ptr<TDMLogin> login;
};

}  // namespace

TEST_F(LoginFormTest, TextModeValidatesALoginAndShowsTheError) {
  TLoginForm form(module());
  EXPECT_EQ(form.windowTitle(), U("VarnokeCSv2 - Identification"));
  EXPECT_FALSE(form.EditLogin->isHidden());
  EXPECT_TRUE(form.ComboLogin->isHidden());
  EXPECT_TRUE(form.CheckBoxNotLogged->isHidden());
  EXPECT_EQ(form.EditPass->echoMode(), QLineEdit::Password);
  RenderScreenshot(form, U("login_form_texte.png"));

  form.EditLogin->setText("cpe");
  form.EditPass->setText("mauvais");
  // Return in the password field validates without the button.
  QTest::keyClick(form.EditPass, Qt::Key_Return);
  EXPECT_EQ(form.labelMsgError->text(), U("Mot de passe incorrect"));
  EXPECT_EQ(form.result(), 0) << "the dialog stays open";
  RenderScreenshot(form, U("login_form_erreur.png"));
  // Entering a field clears the error.
  form.show();
  // A widget takes the focus only in a visible window, hence the show above; processEvents then
  // lets the focus event reach the field.
  form.EditLogin->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(form.labelMsgError->text().isEmpty());

  form.EditLogin->setText("inconnu");
  form.BtnValider->click();
  EXPECT_EQ(form.labelMsgError->text(), U("Login incorrect"));

  form.EditLogin->setText("cpe");
  form.EditPass->setText("vie.scolaire");
  // Key_Enter is the keypad's key, distinct from the Key_Return sent above; either one must
  // validate.
  QTest::keyClick(form.EditPass, Qt::Key_Enter);
  EXPECT_EQ(form.result(), ModalResult::mrOk);
  EXPECT_EQ(login->LoginCourant(), U("cpe"));
  EXPECT_TRUE(login->LoginActif());
}

TEST_F(LoginFormTest, ListModeOffersTheNotLoggedEntryFirst) {
  TLoginForm form(moduleListeNonLogge());
  EXPECT_TRUE(form.EditLogin->isHidden());
  EXPECT_FALSE(form.ComboLogin->isHidden());
  EXPECT_FALSE(form.CheckBoxNotLogged->isHidden());
  EXPECT_EQ(form.CheckBoxNotLogged->text(), U("se connecter en profil non loggé"));
  QStringList entrees;
  for (int i = 0; i < form.ComboLogin->count(); ++i) entrees << form.ComboLogin->itemText(i);
  // The comparison is exact, down to the space that ends the not-logged caption.
  EXPECT_EQ(entrees, QStringList({U("Mode \"Non Loggé\" "), "admin", "cpe", "intendant", "stagiaire"}));
  RenderScreenshot(form, U("login_form_liste.png"));

  // The not-logged entry is an empty login: the not-logged profile opens.
  form.ComboLogin->setCurrentIndex(0);
  EXPECT_EQ(form.TexteLogin(), "");
  form.BtnValider->click();
  EXPECT_EQ(form.result(), ModalResult::mrOk);
  // What CDSUser holds under ID is compared with a profile's number, not a login's.
  EXPECT_EQ(login->CDSUser.FieldByName("ID").AsInteger(), Ecole::Profil::VieScolaire);
}

TEST_F(LoginFormTest, ListWithoutNotLoggedModeHasOnlyLogins) {
  exec("update PARAMETRES_GENERAUX set LOGIN_DISPLAY_COMBO = 1, LOGIN_UNLOGGED_ALLOWED = 0");
  TLoginForm form(module());
  EXPECT_TRUE(form.CheckBoxNotLogged->isHidden());
  // With the mode off, index 0 is already a real login.
  EXPECT_EQ(form.ComboLogin->itemText(0), U("admin"));
  form.ComboLogin->setCurrentText("intendant");
  form.EditPass->setText("Compta2024");
  form.Valider();
  EXPECT_EQ(form.result(), ModalResult::mrOk);
  EXPECT_EQ(login->LoginCourant(), U("intendant"));
}

TEST_F(LoginFormTest, TickingNotLoggedOpensItsProfileOrUnticksOnFailure) {
  {
    // The inner block destroys this form before moduleListeNonLogge replaces its module below.
    TLoginForm form(moduleListeNonLogge());
    // Ticking the box is enough to validate; no button is clicked.
    form.CheckBoxNotLogged->setChecked(true);
    EXPECT_EQ(form.result(), ModalResult::mrOk);
    EXPECT_EQ(login->LoginCourant(), "");
  }
  // The profile vanished after the settings were read: the box unticks
  // itself, once, and says why.
  TLoginForm form(moduleListeNonLogge());
  // The users of profile 3 are moved to profile 1 first, so that no login still names the row
  // deleted next.
  exec("update USERS set PROFIL = 1 where PROFIL = 3");
  exec("delete from PROFIL where ID = 3");
  form.CheckBoxNotLogged->setChecked(true);
  EXPECT_EQ(form.result(), 0);
  EXPECT_FALSE(form.CheckBoxNotLogged->isChecked());
  EXPECT_EQ(form.labelMsgError->text(), U("Login incorrect"));
}

TEST_F(LoginFormTest, NoMaintenanceCodeWithoutTheScheme) {
  InjecterReglagesInstallation(ReglagesInstallation{});
  TLoginForm form(module());
  EXPECT_TRUE(form.BtnCodeMaintenance->isHidden());
  EXPECT_TRUE(form.LabelCodeMaintenance->isHidden());
}

TEST_F(LoginFormTest, AChallengePassWithANumericLoginOpensAnOverrideRun) {
  TLoginForm form(module());
  // A code the dialog never showed, with its pass: refused.
  form.EditLogin->setText("777");
  // The pass is the right one for 777, so the refusal comes from the code alone.
  form.EditPass->setText(TZylPassword::Calculer(777));
  form.Valider();
  EXPECT_EQ(form.result(), 0);
  EXPECT_EQ(form.labelMsgError->text(), U("Login incorrect"));
  EXPECT_TRUE(form.LabelCodeMaintenance->isHidden());

  // The code the dialog shows, typed as the login with the support's pass.
  ASSERT_FALSE(form.BtnCodeMaintenance->isHidden());
  form.BtnCodeMaintenance->click();
  const int code = TZylPassword::CodeDefi(Midi);
  EXPECT_EQ(form.LabelCodeMaintenance->text(),
            U("Code de maintenance : %1\nSaisissez-le comme login, avec le mot de passe donné par Zyl Zidovove "
              "(valable 5 minutes).")
                .arg(code));
  EXPECT_FALSE(form.LabelCodeMaintenance->isHidden());
  RenderScreenshot(form, U("login_form_code_maintenance.png"));
  form.EditLogin->setText(QString::number(code));
  form.EditPass->setText(TZylPassword::Calculer(code));
  form.Valider();
  EXPECT_EQ(form.result(), ModalResult::mrOk);
  // An override run has no active login and no current name; the typed code is not kept as one.
  // TLoginGestion::DroitGestion relies on this, as it opens the editor when no login is active.
  EXPECT_TRUE(login->SessionDerogatoire());
  EXPECT_FALSE(login->LoginActif());
  EXPECT_EQ(login->LoginCourant(), "");
}

TEST_F(LoginFormTest, UnreadableSettingsAreSaidInTheDialog) {
  // Renaming the column makes the settings unreadable, and must come before module() for the
  // module to notice.
  exec("alter table PARAMETRES_GENERAUX alter column USE_LOGIN to USE_LOGIN_ILLISIBLE");
  TDMLogin& m = module();
  ASSERT_TRUE(m.ParametresIllisibles());
  TLoginForm form(m);
  EXPECT_EQ(form.labelMsgError->text(), U("Paramètres de connexion illisibles : identification obligatoire"));
}

TEST_F(LoginFormTest, IdentifierShowsTheRegisteredDialog) {
  InstallerFenetreLogin();
  TDMLogin& m = module();
  // The dialog runs modally: answer it from inside its own event loop.
  QTimer::singleShot(0, [&] {
    // Null when no modal window is open or when it is of another class. The ASSERT then leaves
    // this lambda only, not the test.
    auto* form = qobject_cast<TLoginForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->EditLogin->setText("admin");
    form->EditPass->setText("admin");
    form->Valider();
  });
  EXPECT_TRUE(m.Identifier());
  EXPECT_EQ(m.LoginCourant(), U("admin"));
  // The registered dialog is held by the class, not by the module, so it is removed for the tests
  // that follow.
  TDMLogin::SetLoginDialog(nullptr);
}
