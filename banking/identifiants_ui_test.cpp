/*
 * Drives the banking windows through their real widgets and checks what the user sees and what
 * reaches the database. Key strokes, clicks and direct calls go in; RecordingUserInteraction holds
 * the answers to give and the messages shown, so a test queues its answers before the action that
 * asks. The fixtures stack: the pen launcher tests reuse the entry window's helper, and the BIC
 * table tests reuse the database set-up of the RIB and IBAN window. Waits stand where a timer or
 * another process finishes the work, and several tests also save pictures.
 */
#include "banking/bic_code_banque_form.h"
#include "banking/bic_data_module.h"
#include "banking/fenetres_banque.h"
#include "app/window_classes.h"
#include "banking/form_get_rib.h"
#include "banking/frame_one_service_finance.h"
#include "banking/rib_to_iban_form.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/file_dialogs.h"
#include "platform/data/field.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QStyleOptionGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

namespace B = Ecole::Banque;

// ================================================================ the pen entry

class GetRIBTest : public ::testing::Test {
protected:
  // A window shown as the pen would find it: the edit focused.
  std::unique_ptr<TFormGetRIB> ouvrir(bool iban, bool test = false) {
    // The test owns the window through the unique_ptr, so it can still read result() and
    // Resultat() after the window has closed itself.
    std::unique_ptr<TFormGetRIB> f(TFormGetRIB::CreateMode(iban, test));
    f->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->activateWindow();
    f->edit->setFocus();
    return f;
  }
  // Closed means no longer visible: the object itself is still alive at that point.
  static bool ferme(TFormGetRIB& f) { return !f.isVisible(); }
  RecordingUserInteraction ui;
};

// A valid RIB validates itself 100 ms after its last digit, without Enter.
TEST_F(GetRIBTest, AValidRIBValidatesWithoutAKey) {
  auto f = ouvrir(false);
  // A RIB has 23 digits: 5 for the bank, 5 for the branch, 11 for the account and 2 for the key.
  // These are the first 22, so the timer must not have started yet.
  QTest::keyClicks(f->edit, U("3000400819000123456011"));
  EXPECT_FALSE(f->Timer1->isActive());
  // The key is now 19 and it fits: 89 x 30004 + 15 x 819 + 3 x 12345601 leaves 78 when divided by
  // 97, and 97 - 78 = 19.
  QTest::keyClicks(f->edit, U("9"));
  EXPECT_TRUE(f->Timer1->isActive());
  EXPECT_EQ(f->Timer1->interval(), 100);
  // The limit of 2000 ms leaves ample room for the 100 ms timer on a slow machine; the exact delay
  // is checked through interval() above.
  ASSERT_TRUE(WaitUntil([&] { return ferme(*f); }, 2000));
  EXPECT_EQ(f->result(), ModalResult::mrOk);
  EXPECT_EQ(f->Resultat(), U("30004008190001234560119"));
}

// The pen's reading with blanks, dots and words: the edit ends with the IBAN
// alone and the window validates; typing is locked meanwhile.
TEST_F(GetRIBTest, APenStreamGivesTheIBANAlone) {
  auto f = ouvrir(true);
  QTest::keyClicks(f->edit, U("Iban: FR76 3000.4008 1900 0987 6540 282 - BIC BNPAFRPP"));
  // Checked before the wait: the lock must be on as soon as the IBAN has been recognised, while
  // the window is still open.
  EXPECT_TRUE(f->Verrouille());
  ASSERT_TRUE(WaitUntil([&] { return ferme(*f); }, 2000));
  EXPECT_EQ(f->result(), ModalResult::mrOk);
  EXPECT_EQ(f->Resultat(), U("FR76 3000 4008 1900 0987 6540 282"));
}

// In IBAN mode a RIB is offered as its IBAN; a second Enter accepts it.
TEST_F(GetRIBTest, ARIBInIBANModeTakesTwoEnters) {
  // The expected IBAN starts with FR, so the test sets the bank settings itself instead of relying
  // on those of the machine.
  ScopedBankSettings garde(true, U("FR"));
  auto f = ouvrir(true);
  f->edit->setText(U("30004008190001234560119"));
  QTest::keyClick(f->edit, Qt::Key_Return);
  EXPECT_TRUE(f->isVisible());
  // For a RIB made of digits that passes its key test, the French check digits come out as 76: the
  // RIB is a multiple of 97, FR00 put after it counts as 152700, which leaves 22, and 98 - 22 =
  // 76.
  EXPECT_EQ(f->edit->text(), U("FR76 3000 4008 1900 0123 4560 119"));
  QTest::keyClick(f->edit, Qt::Key_Return);
  EXPECT_TRUE(ferme(*f));
  EXPECT_EQ(f->Resultat(), U("FR76 3000 4008 1900 0123 4560 119"));
}

// Leaving with Escape must not let the five digits typed so far out through Resultat().
TEST_F(GetRIBTest, EscapeGivesNothing) {
  auto f = ouvrir(false);
  QTest::keyClicks(f->edit, U("30004"));
  QTest::keyClick(f->edit, Qt::Key_Escape);
  EXPECT_TRUE(ferme(*f));
  EXPECT_EQ(f->result(), ModalResult::mrCancel);
  EXPECT_EQ(f->Resultat(), QString());
}

// After an extraction the keys are locked; F5 empties the edit and lets
// them through again.
TEST_F(GetRIBTest, F5StartsAgainAndUnlocks) {
  // The second argument opens the test entry, which stays open after a successful reading;
  // otherwise the window would close before F5 could be tried.
  auto f = ouvrir(true, true);
  QTest::keyClicks(f->edit, U("x FR76 3000 4008 1900 0987 6540 282 y"));
  ASSERT_TRUE(f->Verrouille());
  // These two digits must be swallowed by the lock. The comparison goes through Nettoyer because
  // the edit shows the IBAN in groups, and only its characters matter here.
  QTest::keyClicks(f->edit, U("12"));
  EXPECT_EQ(TIBAN::Nettoyer(f->edit->text()), U("FR7630004008190009876540282"));
  QTest::keyClick(f->edit, Qt::Key_F5);
  EXPECT_EQ(f->edit->text(), QString());
  EXPECT_FALSE(f->Verrouille());
  QTest::keyClicks(f->edit, U("FR"));
  EXPECT_EQ(TIBAN::Nettoyer(f->edit->text()), U("FR"));
}

// A refusal leaves the window open with the text as typed, so that it can be corrected, and
// Resultat() stays empty: the caller can't pick up a value that failed.
TEST_F(GetRIBTest, EnterOnGarbageSaysInvalidAndKeepsTheText) {
  auto f = ouvrir(false);
  QTest::keyClicks(f->edit, U("12345"));
  QTest::keyClick(f->edit, Qt::Key_Return);
  EXPECT_TRUE(f->isVisible());
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_EQ(ui.shown.last().text, U("RIB invalide"));
  EXPECT_EQ(ui.shown.last().timeoutMs, 1500);
  EXPECT_EQ(f->edit->text(), U("12345"));
  EXPECT_EQ(f->Resultat(), QString());
}

// The test entry: "Valide" for 650 ms and the window stays.
TEST_F(GetRIBTest, TestModeStaysOpen) {
  auto f = ouvrir(false, true);
  QTest::keyClicks(f->edit, U("30004008190001234560119"));
  // The window does not close in this mode, so the recorded message is the sign that the timer has
  // fired.
  ASSERT_TRUE(WaitUntil([&] { return !ui.shown.isEmpty(); }, 2000));
  EXPECT_EQ(ui.shown.last().text, U("Valide"));
  EXPECT_EQ(ui.shown.last().timeoutMs, 650);
  EXPECT_TRUE(f->isVisible());
  // The value is available although the window is still open.
  EXPECT_EQ(f->Resultat(), U("30004008190001234560119"));
}

TEST_F(GetRIBTest, PicturesAfterAnExtraction) {
  for (const bool iban : {false, true}) {
    // Test mode again: the window has to stay on screen long enough to be pictured. Each turn has
    // its own window, so the lock of the first can't affect the second.
    auto f = ouvrir(iban, true);
    QTest::keyClicks(f->edit, iban ? U("IBAN FR76 3000 4008 1900 0987 6540 282 BIC")
                                   : U("RIB 30004.00819.00012345601.19 cle"));
    EXPECT_TRUE(f->Verrouille());
    ASSERT_TRUE(SaveScreenshot(*f, iban ? U("banking_get_rib_iban.png") : U("banking_get_rib_rib.png")));
  }
}

// "Démarrer stylo": the program named in the registry, else asked for once
// and remembered; one that cannot start is reported.
class StyloTest : public GetRIBTest {
protected:
  // Writes a small shell script that stands for the pen's program. All it does is create the file
  // named by trace, so that file's existence proves the program was really run.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    trace = dir.filePath(U("lance"));
    programme = dir.filePath(U("stylo.sh"));
    QFile f(programme);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("#!/bin/sh\ntouch '") + trace.toUtf8() + "'\n");
    // Closed before it is used: the text must be on disk, and Linux refuses to execute a file that
    // is still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // A chooser set by a test captures that test's local variables by reference, so it must not
  // outlive the test.
  void TearDown() override { FileDialogs::setChooser(nullptr); }
  QTemporaryDir dir;
  QString trace, programme;
};

TEST_F(StyloTest, TheRegisteredProgramRuns) {
  // The value's name comes from the window class, so the test and the window read the same entry.
  EcrireRegistreProgramme(true, TFormGetRIB::NomValeurStylo(), programme);
  auto f = ouvrir(false);
  f->ButtonStartStylo->click();
  // The program runs as a separate process; click() may return before the script has created its
  // file.
  EXPECT_TRUE(WaitUntil([&] { return QFile::exists(trace); }, 5000));
  EXPECT_TRUE(ui.shown.isEmpty());
  // The pen types into whatever has the focus, so the edit must have it back after the click on
  // the button.
  EXPECT_TRUE(f->edit->hasFocus());
}

// Follows the whole path: the message, the file dialog, the start of the chosen program, and its
// path written to the registry. The dialog is replaced by a function that returns the script and
// notes each caption it was asked with.
TEST_F(StyloTest, AMissingProgramIsAskedForAndRemembered) {
  QStringList demandes;
  FileDialogs::setChooser([&](QWidget*, const FileDialogs::Request& r) {
    demandes << r.caption;
    return programme;
  });
  auto f = ouvrir(false);
  f->ButtonStartStylo->click();
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_EQ(ui.shown.first().text,
            U("Veuillez sélectionner le nom du fichier du programme de contrôle du stylo optique"));
  // Comparing the whole list also proves that the dialog was opened just once.
  EXPECT_EQ(demandes, QStringList{U("Nom du programme IrisPen ")});
  EXPECT_TRUE(WaitUntil([&] { return QFile::exists(trace); }, 5000));
  EXPECT_EQ(LireRegistreProgramme(true, TFormGetRIB::NomValeurStylo(), QString()), programme);
}

TEST_F(StyloTest, AProgramThatCannotStartIsReported) {
  // The file still exists but has lost its execute permission, so the start itself fails, not the
  // search for the program.
  QFile(programme).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  EcrireRegistreProgramme(true, TFormGetRIB::NomValeurStylo(), programme);
  auto f = ouvrir(false);
  f->ButtonStartStylo->click();
  // No wait here: the failure has to be reported before click() returns.
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_EQ(ui.shown.last().text, U("Impossible de lancer le process ") + programme);
  EXPECT_FALSE(QFile::exists(trace));
}

// ================================================================ the single wallet frame

namespace {
// The amounts are given as text, in the order paid, consumed, remission, package amount. The
// previous balance, grants and aids are the same in each wallet (12.5, 3 and 2), so a test varies
// only what it is about.
TPorteMonnaieOneServiceFinance wallet(const char* paye, const char* conso, const char* ro, const char* montant,
                                      bool prepaye) {
  TPorteMonnaieOneServiceFinance w;
  w.Paye = Money::fromString(U(paye));
  w.Consomme = Money::fromString(U(conso));
  w.RemiseOrdre = Money::fromString(U(ro));
  w.SetMontant(Money::fromString(U(montant)));
  w.SoldeAnterieur = Money::fromString(U("12.5"));
  w.Bourses = Money::fromString(U("3"));
  w.Aides = Money::fromString(U("2"));
  w.ForfaitPrepaye = prepaye;
  return w;
}

// Reads the palette role that the frame's own colouring writes.
QColor couleur(QLabel* l) { return l->palette().color(QPalette::WindowText); }
}  // namespace

TEST(FrameOneService, NegativeIsRedAndEmptyPanelsHide) {
  TFrameOneServiceFinance f;
  f.resize(420, 260);
  const TPorteMonnaieOneServiceFinance dette = wallet("0", "250", "0", "0", true);
  // Guards the scenario: if this wallet were not in debt, the check for red below would say
  // nothing about the frame.
  ASSERT_LT(dette.GetSolde(false).sign(), 0);
  f.Afficher(&dette);
  EXPECT_EQ(f.EditSolde->text(), MontantToStr(dette.GetSolde(false)));
  EXPECT_EQ(couleur(f.EditSolde), QColor(Qt::red));
  // isHidden() and not !isVisible(): the frame is never shown here, so isVisible() would be false
  // for its children even if the frame had not hidden them.
  EXPECT_TRUE(f.EditRO->isHidden());
  EXPECT_EQ(f.LabelRO->text(), QString());
  EXPECT_TRUE(f.EditMontant->isHidden());
  EXPECT_EQ(f.LabelPostpaiementForfait->text(), QString());
  EXPECT_EQ(f.EditSA->text(), MontantToStr(Money::fromString(U("12.5"))));
  RenderScreenshot(f, U("banking_one_service_sans_remise.png"));

  const TPorteMonnaieOneServiceFinance remise = wallet("300", "250", "40", "180", false);
  // The same frame is filled again, which proves that the panels hidden for the first wallet come
  // back.
  f.Afficher(&remise);
  EXPECT_FALSE(f.EditRO->isHidden());
  EXPECT_EQ(f.LabelRO->text(), U("Remise d'ordre"));
  EXPECT_EQ(f.EditRO->text(), MontantToStr(Money::fromString(U("40"))));
  EXPECT_FALSE(f.EditMontant->isHidden());
  EXPECT_EQ(f.LabelMontant->text(), U("Montant forfait"));
  EXPECT_EQ(f.LabelPostpaiementForfait->text(), U("(Postpaiement)"));
  // The colour is tied to the sign of GetSolde and not to a fixed one, so the balance's formula is
  // not repeated in this test.
  EXPECT_EQ(couleur(f.EditSolde) == QColor(Qt::red), remise.GetSolde(false).sign() < 0);
  RenderScreenshot(f, U("banking_one_service_avec_remise.png"));

  const TPorteMonnaieOneServiceFinance zero = wallet("250", "250", "0", "0", true);
  f.Afficher(&zero);
  EXPECT_EQ(couleur(f.EditSolde), QColor(Qt::black));
}

TEST(FrameOneService, NoWalletShowsZeros) {
  TFrameOneServiceFinance f;
  const TPorteMonnaieOneServiceFinance w = wallet("0", "250", "40", "100", false);
  // The frame is filled first on purpose: on a new frame the zeros could simply be left over from
  // the constructor, whereas here they must replace real amounts.
  f.Afficher(&w);
  f.Afficher(nullptr);
  // EditRO is not in the list because without a wallet it is hidden, which is checked below.
  for (QLabel* l : {f.EditSolde, f.EditSA, f.EditPayer, f.EditBourses, f.EditAides, f.EditConso, f.EditMontant})
    EXPECT_EQ(l->text(), MontantToStr(Money())) << l->objectName().toStdString();
  EXPECT_EQ(couleur(f.EditSolde), QColor(Qt::black));
  EXPECT_TRUE(f.EditRO->isHidden());
  EXPECT_EQ(f.LabelRO->text(), QString());
  EXPECT_EQ(f.LabelPostpaiementForfait->text(), QString());
}

// ================================================================ RIB IBAN

class RIBToIBANFormTest : public EcoleConnecteeTest {
protected:
  // The base runs first, since it provides the database that exec needs. Clearing the RIB of
  // guardians outside 11400 to 11499 makes the expected totals, such as 2 IBAN or 3 RIB filled in,
  // depend only on the rows kept in that range.
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    exec(U("update RESPONSABLE set RIB = null where ID < 11400 or ID > 11499"));
  }
  void TearDown() override {
    // The module is deleted before the base's TearDown, in the reverse order of the set-up, so
    // that the next test does not start with this one's module.
    delete BIC_DataModule();
    EcoleConnecteeTest::TearDown();
  }
  // Reads the stored value straight from the table, so a conversion is checked in the database and
  // not in what the window shows.
  QString rib(int id) { return scalar(U("select RIB from RESPONSABLE where ID = ?"), {id}).toString(); }
  RecordingUserInteraction ui;
  ScopedBankSettings garde{false, QStringLiteral("FR")};
};

TEST_F(RIBToIBANFormTest, OpensOnTheBICPageAndSwitchesPages) {
  TRIBToIBANForm f;
  EXPECT_EQ(f.windowTitle(), U("RIB IBAN"));
  EXPECT_EQ(f.Notebook1->currentWidget()->objectName(), U("BIC"));
  // The button ids used in this test are 0 for the Default page, 1 for IBANToRIB and 2 for BIC.
  EXPECT_EQ(f.radios_->checkedId(), 2);
  EXPECT_EQ(f.EditCodePays->text(), U("FR"));
  // -1 is Qt's answer when no button of the group is checked: the user has to make this choice.
  EXPECT_EQ(f.remplacement_->checkedId(), -1);
  EXPECT_FALSE(f.ZylCheckBoxOnlyBICNotSet->isEnabled());
  RenderScreenshot(f, U("banking_rib_iban_bic.png"));
  f.radios_->button(0)->click();
  EXPECT_EQ(f.Notebook1->currentWidget()->objectName(), U("Default"));
  RenderScreenshot(f, U("banking_rib_iban_default.png"));
  f.radios_->button(1)->click();
  EXPECT_EQ(f.Notebook1->currentWidget()->objectName(), U("IBANToRIB"));
  RenderScreenshot(f, U("banking_rib_iban_iban_vers_rib.png"));
  EXPECT_TRUE(ui.shown.isEmpty());  // the code was not changed: no question on closing
}

// The preset of the IBAN mode: the guardians at once, the establishments on
// the user's word, then the window closes itself.
TEST_F(RIBToIBANFormTest, ThePresetRunsAtShowAndCloses) {
  // Gives one establishment a RIB, which is the 1 in the last message expected below.
  exec(U("update ETABLISSEMENT set CLE_RIB = '30004008190001234560119' where ID = 1"));
  TRIBToIBANForm f;
  f.SetFermetureAuto();
  f.SetPageRIBVersIBAN(true);
  EXPECT_EQ(f.height(), 272);
  // Queued before show(), because the run and its question start with it.
  ui.answers = {MsgButton::Oui};
  f.show();
  ASSERT_TRUE(WaitUntil([&] { return !f.isVisible(); }, 5000));
  EXPECT_EQ(ui.texts(), (QStringList{U("Traitement terminé : 2 IBAN renseignés"),
                                     U("Voulez vous transformer les RIB des établissements en IBAN avec le code pays FR"),
                                     U("Traitement terminé : 1 IBAN renseignés")}));
  // The stored form has no blanks: FR76 followed by the 23 digits of the RIB.
  EXPECT_EQ(rib(B::RibSimple), U("FR7630004008190001234560119"));
  EXPECT_EQ(scalar(U("select CLE_RIB from ETABLISSEMENT where ID = 1")).toString(), U("FR7630004008190001234560119"));
}

TEST_F(RIBToIBANFormTest, TheIBANToRIBPresetClosesAfterItsRun) {
  TRIBToIBANForm f;
  f.SetFermetureAuto();
  f.SetPageIBANVersRIB();
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_EQ(f.height(), 272);
  ASSERT_TRUE(SaveScreenshot(f, U("banking_rib_iban_preset_iban_vers_rib.png")));
  // Nothing is converted at show in this preset: the run starts with this click, and the window
  // must be closed by the time click() returns.
  f.ButtonIBANToRIB->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(ui.texts(), QStringList{U("Traitement terminé : 3 RIB renseignés")});
  // A French IBAN is FR, two check digits and the RIB, so the expected RIB is the IBAN without its
  // first four characters.
  EXPECT_EQ(rib(B::Iban), U("30004008190009876540282"));
}

// The window as the registry makes it: the menu's full dialog, and the two
// presets the general parameters open when the IBAN mode is switched.
TEST_F(RIBToIBANFormTest, TheRegistryMakesTheMenusDialogAndTheTwoPresets) {
  EnregistrerFenetresBanque();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(U("TRIBToIBANForm"));
  ASSERT_TRUE(fabrique && fabrique->Creer);
  // Mode -1 is the menu's dialog, with no automatic closing; its height of -1 means that the
  // height is not checked. Both presets close by themselves, but only the RIB to IBAN one also
  // runs at show.
  const struct {
    int mode;
    bool fermetureAuto, executerAuShow;
    int hauteur;
  } cas[] = {{-1, false, false, -1}, {kConversionRIBVersIBAN, true, true, 272}, {kConversionIBANVersRIB, true, false, 272}};
  for (const auto& c : cas) {
    std::unique_ptr<QWidget> w(fabrique->Creer(c.mode, -1));
    // The factory returns a plain QWidget, so the cast also proves that the registered name leads
    // to the right class.
    auto* f = qobject_cast<TRIBToIBANForm*>(w.get());
    ASSERT_NE(f, nullptr) << c.mode;
    EXPECT_EQ(f->FermetureAuto(), c.fermetureAuto) << c.mode;
    EXPECT_EQ(f->ExecuterAuShow(), c.executerAuShow) << c.mode;
    if (c.hauteur > 0) EXPECT_EQ(f->height(), c.hauteur) << c.mode;
    // A preset offers its own page alone: the short dialog has no switch.
    EXPECT_EQ(f->Notebook1->count(), c.fermetureAuto ? 1 : 3) << c.mode;
  }
}

// The short dialog of the RIB to IBAN preset holds its whole page.
TEST_F(RIBToIBANFormTest, TheRIBToIBANPresetFitsItsHeight) {
  TRIBToIBANForm f;
  f.SetFermetureAuto();
  f.SetPageRIBVersIBAN(false);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_EQ(f.height(), 272);
  // geometry() is relative to the button's parent. Taking topLeft from bottomLeft gives the corner
  // in the button's own coordinates, (0, 24) for a height of 25, and mapTo then turns it into a
  // height within the window, whatever panels lie between.
  const QRect page = f.ButtonRIBtoIBANMouvements->geometry();
  EXPECT_LE(f.ButtonRIBtoIBANMouvements->mapTo(&f, page.bottomLeft() - page.topLeft()).y(), 272);
  ASSERT_TRUE(SaveScreenshot(f, U("banking_rib_iban_preset_rib_vers_iban.png")));
  EXPECT_TRUE(ui.shown.isEmpty());  // nothing runs without the run-at-show flag
}

// Another country than FR asks first; "non" converts nothing. On closing,
// the new code is offered as the default.
TEST_F(RIBToIBANFormTest, AnotherCountryIsConfirmedAndOfferedAsDefault) {
  TRIBToIBANForm f;
  f.show();
  // Only the edit changes; the default stays FR, which is why the conversion asks first and the
  // closing offers to save.
  f.EditCodePays->setText(U("BE"));
  ui.answers = {MsgButton::Non};
  f.ButtonRIBToIBANResponsables->click();
  EXPECT_EQ(ui.texts(),
            QStringList{U("Le code pays est différent de \"FR\", confirmez vous la conversion avec le code pays : BE")});
  EXPECT_EQ(rib(B::RibSimple), U("30004008190001234560119"));
  // Forgets the first question, so that the list compared below holds only what closing asks.
  ui.shown.clear();
  ui.answers = {MsgButton::Oui};
  f.SetModalResult(ModalResult::mrCancel);
  EXPECT_EQ(ui.texts(), QStringList{U("Voulez vous enregistrer le code pays \"BE\" comme code pays par défaut ?")});
  // Both places are checked: the setting in use and the column it is kept in.
  EXPECT_EQ(CodePaysDefaut(), U("BE"));
  EXPECT_EQ(scalar(U("select IBAN_CODEPAYS from PARAM_APPLI")).toString(), U("BE"));
}

// A blank or mistyped country code is not offered as the default on
// closing: it would be stored and never taken.
TEST_F(RIBToIBANFormTest, OnlyACountrysCodeIsOfferedAsDefault) {
  // The coalesce turns a null column into a dash, so that "no code stored" can be compared like
  // any other value.
  const QString avant = scalar(U("select coalesce(IBAN_CODEPAYS, '-') from PARAM_APPLI")).toString();
  int vus = 0;
  // One case for each way to fail: nothing typed, a digit in the code, and two letters that are
  // not a country's code.
  for (const char* code : {"", "B1", "ZZ"}) {
    SCOPED_TRACE(code);
    TRIBToIBANForm f;
    f.EditCodePays->setText(U(code));
    ui.shown.clear();
    // Yes is queued on purpose: if the question were asked by mistake it would be accepted, and
    // the stored code compared below would change too.
    ui.answers = {MsgButton::Oui};
    f.SetModalResult(ModalResult::mrCancel);
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.texts().join(U("\n")).toStdString();
    EXPECT_EQ(scalar(U("select coalesce(IBAN_CODEPAYS, '-') from PARAM_APPLI")).toString(), avant);
    EXPECT_EQ(CodePaysDefaut(), U("FR"));
    ++vus;
  }
  EXPECT_EQ(vus, 3);
}

TEST_F(RIBToIBANFormTest, TheOneOffConverter) {
  TRIBToIBANForm f;
  // The dots are part of the test: the RIB is accepted with separators, and the same click fills
  // both the IBAN and the BIC.
  f.EditRIB->setText(U("30004.00819.00012345601.19"));
  f.ButtonRIB_IBAN->click();
  EXPECT_EQ(f.EditIBAN->text(), U("FR76 3000 4008 1900 0123 4560 119"));
  EXPECT_EQ(f.EditBIC->text(), U("BNPAFRPPPAC"));
  // Emptied so that the RIB read back can only come from the IBAN.
  f.EditRIB->clear();
  f.ButtonIBAN_RIB->click();
  EXPECT_EQ(TIBAN::Nettoyer(f.EditRIB->text()), U("30004008190001234560119"));
  f.EditIBAN->setText(U("FR76 1111 1000 0100 0123 4567 890"));
  f.ButtonBICFromIBAN->click();
  // A search that finds nothing writes its answer in the BIC box, in place of the BIC found
  // before.
  EXPECT_EQ(f.EditBIC->text(), U("Non trouvé dans la base des Codes BIC"));
  f.EditRIB->setText(U("bad"));
  f.ButtonRIB_IBAN->click();
  // A RIB that can't be converted empties the IBAN box, so the earlier IBAN is not taken for its
  // result.
  EXPECT_EQ(f.EditIBAN->text(), QString());
}

// ================================================================ the BIC table editor

class BICFormTest : public RIBToIBANFormTest {};

TEST_F(BICFormTest, EntryPanelSearchAndPictures) {
  TBICCodeBanqueForm f;
  EXPECT_EQ(f.windowTitle(), U("Liste des codes BIC"));
  EXPECT_TRUE(f.Button1->isHidden());  // no calculator page set on this workstation
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // Typed in lower case: the search has to find the upper-case code as the keys come in.
  QTest::keyClicks(f.EditSelectBIC, U("cmci"));
  EXPECT_EQ(f.Table().Table().FieldByName(U("BIC")).AsString(), U("CMCIFR2A"));
  // The grid counts its rows from 0 and RecNo from 1, hence the + 1.
  EXPECT_EQ(f.RxDBGrid1->currentIndex().row() + 1, f.Table().Table().RecNo());
  QTest::keyClicks(f.EditSelectCodeBanque, U("3"));
  // The two search boxes exclude each other: typing in one empties the other.
  EXPECT_EQ(f.EditSelectBIC->text(), QString());
  EXPECT_TRUE(f.Table().Table().FieldByName(U("CODE_BANQUE")).AsString().startsWith(U("3")));
  ASSERT_TRUE(SaveScreenshot(f, U("banking_bic_table.png")));

  f.ButtonAdd2->click();
  EXPECT_EQ(f.Pages->currentWidget(), f.GroupBoxchangeBIC);
  EXPECT_EQ(f.labelBICModif->text(), U("Ajouter un BIC"));
  f.editIBAN->setText(U("FR7610278060010007778889943"));
  // setText does not emit editingFinished, which Qt sends when the user leaves the edit or presses
  // Enter, so the test sends it by hand.
  emit f.editIBAN->editingFinished();
  // After FR76 come 10278 for the bank and 06001 for the branch, shown with its leading zero.
  EXPECT_EQ(f.editCodeBanque->text(), U("10278"));
  EXPECT_EQ(f.editCodeGuichet->text(), U("06001"));
  // A BIC of another shape says why, and the page keeps what was typed.
  f.editBIC->setText(U("cmci fr2"));
  f.ButtonValideChangeBIC->click();
  EXPECT_EQ(ui.lastText(), U("Le BIC doit avoir 8 ou 11 caractères"));
  EXPECT_EQ(f.Pages->currentWidget(), f.GroupBoxchangeBIC);
  EXPECT_EQ(f.editBIC->text(), U("cmci fr2"));
  EXPECT_EQ(f.editCodeGuichet->text(), U("06001"));
  // Lower case and 11 characters: accepted, and stored in upper case as the query below shows.
  f.editBIC->setText(U("cmcifrppxxx"));
  ASSERT_TRUE(SaveScreenshot(f, U("banking_bic_saisie.png")));
  f.ButtonValideChangeBIC->click();
  EXPECT_EQ(f.Pages->currentWidget(), f.PanelTable);
  // The branch is compared as a number, so 06001 on the page is 6001 in the table.
  EXPECT_EQ(scalar(U("select count(*) from BIC_CODE_BANQUE where CODE_BANQUE = 10278 and CODE_GUICHET = 6001 "
                     "and BIC = 'CMCIFRPPXXX'")).toInt(), 1);
  // An invalid IBAN says so and fills nothing.
  f.ButtonAdd2->click();
  // The same account with the key 43 replaced by 00, which breaks the check.
  f.editIBAN->setText(U("FR7610278060010007778889900"));
  emit f.editIBAN->editingFinished();
  EXPECT_EQ(ui.lastText(), U("IBAN invalide"));
  EXPECT_EQ(f.editCodeBanque->text(), QString());
  f.ButtonCancelChangeBIC->click();

  // The menu entry is found by its object name and triggered directly, without opening the menu.
  auto* import = f.findChild<QAction*>(U("Importerunfichier1"));
  ASSERT_TRUE(import);
  import->trigger();
  EXPECT_EQ(f.Pages->currentWidget(), f.GroupBoxImport);
  EXPECT_TRUE(f.RichEditImportHelp->toPlainText().startsWith(U("Le fichier texte doit être au format : ")));
  ASSERT_TRUE(SaveScreenshot(f, U("banking_bic_import.png")));
  f.ButtonCloseImport->click();
  EXPECT_EQ(f.Pages->currentWidget(), f.PanelTable);
}

// The code the buttons act on is the highlighted one, reached by the arrow
// keys as by a click.
TEST_F(BICFormTest, TheCodeActedOnIsTheRowHighlightedByKeysOrClicks) {
  TBICCodeBanqueForm f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  DataSet& codes = f.Table().Table();
  ASSERT_GE(codes.RecordCount(), 3);
  QTableView& grille = *f.RxDBGrid1;
  grille.setFocus();
  const int depart = grille.currentIndex().row();
  // Takes the row below or, when the grid starts on its last row, the one above. With 3 rows and a
  // start on row 2 this gives row 1, so the key always has somewhere to go.
  const int bas = depart + 1 < codes.RecordCount() ? depart + 1 : depart - 1;
  QTest::keyClick(&grille, bas > depart ? Qt::Key_Down : Qt::Key_Up);
  EXPECT_EQ(grille.currentIndex().row(), bas);
  EXPECT_EQ(codes.RecNo(), bas + 1) << "the arrow key highlighted a code and left the record on another";
  // Ctrl+End jumps to the last row: a move of several rows must carry the record along too.
  QTest::keyClick(&grille, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(codes.RecNo(), grille.currentIndex().row() + 1);
  // visualRect is only useful for a row in view, and Ctrl+End may have scrolled row 1 out of it.
  grille.scrollToTop();
  QTest::mouseClick(grille.viewport(), Qt::LeftButton, {}, grille.visualRect(grille.model()->index(1, 0)).center());
  EXPECT_EQ(grille.currentIndex().row(), 1);
  EXPECT_EQ(codes.RecNo(), 2);
}

// The update panel's title, as long as the panel, is drawn whole at the
// window's default size under the skin: drawn in a twin of the panel made
// wider, the title's band holds no ink beyond the panel's width (the last
// letters would lie under the frame's rounded edge or out of the panel).
TEST_F(BICFormTest, TheUpdatePanelShowsItsTitleWhole) {
  TBICCodeBanqueForm f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  auto* cadre = f.findChild<QGroupBox*>(U("GroupBoxMajResponsables"));
  ASSERT_TRUE(cadre);
  QStyleOptionGroupBox opt;
  opt.initFrom(cadre);
  opt.text = cadre->title();
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  // Asks the style where the frame starts: what lies above its top edge is the band that holds the
  // title.
  const QRect bord = cadre->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, cadre);
  ASSERT_GT(bord.top(), 0);
  constexpr int Plus = 200;
  // Declared after the form, so it is destroyed first and leaves its parent before that parent is
  // destroyed.
  QGroupBox jumeau(cadre->parentWidget());
  jumeau.setAttribute(Qt::WA_DontShowOnScreen);
  jumeau.setObjectName(cadre->objectName());
  // The name and the dynamic properties are copied because style sheets can select on them:
  // without them the twin could be drawn in another font or style.
  for (const QByteArray& nom : cadre->dynamicPropertyNames()) jumeau.setProperty(nom.constData(), cadre->property(nom.constData()));
  jumeau.setTitle(cadre->title());
  jumeau.setGeometry(0, 0, cadre->width() + Plus, cadre->height());
  // RGB32 gives each pixel an opaque colour that can be compared directly. The width check below
  // also makes sure that one image pixel is one widget pixel.
  const QImage bande = jumeau.grab(QRect(0, 0, cadre->width() + Plus, bord.top())).toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(bande.width(), cadre->width() + Plus);
  // The top right pixel lies 200 px beyond the real panel's width, where only background is
  // expected.
  const QRgb fond = bande.pixel(bande.width() - 1, 0);
  // The frame's rounded corner and border take the panel's last pixels.
  const int place = cadre->width() - 8;
  // Stays at -1 when no ink is found. For a panel 300 px wide the twin is 500, place is 292 and
  // columns 292 to 499 are searched; any pixel found gives 292 or more and fails the test.
  int encre = -1;
  for (int y = 0; y < bande.height(); ++y)
    for (int x = place; x < bande.width(); ++x)
      if (bande.pixel(x, y) != fond) encre = std::max(encre, x);
  EXPECT_LT(encre, place) << "title ink up to " << encre << " px, panel " << cadre->width() << " px";
  EXPECT_EQ(LegendesCoupees(f), QStringList());
}

TEST_F(BICFormTest, AnImportWithARefusedRowShowsTheMemo) {
  QTemporaryDir dir;
  const QString nom = dir.filePath(U("bic.txt"));
  QFile fichier(nom);
  ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
  // A heading, a row without a BIC, which is refused, and a complete one: hence the single record
  // in the message expected below.
  fichier.write("Codebanque;code guichet;BIC\r\n11111;1;\r\n22222;2;BONSFRPP\r\n");
  fichier.close();
  FileDialogs::setChooser([&](QWidget*, const FileDialogs::Request&) { return nom; });
  TBICCodeBanqueForm f;
  f.show();
  f.ImporterUnFichier();
  f.ButtonImport->click();
  FileDialogs::setChooser(nullptr);
  EXPECT_EQ(ui.texts().first(), U("1 enregistrements importés"));
  EXPECT_EQ(f.Pages->currentWidget(), f.GroupBoxImport);
  // The error memo takes the place of the help text, and the page stays open so that it can be
  // read.
  EXPECT_FALSE(f.MemoImportErreur->isHidden());
  EXPECT_TRUE(f.RichEditImportHelp->isHidden());
  EXPECT_EQ(f.MemoImportErreur->toPlainText(), U("Impossible d'importer "));
}

// Pending deletions wait for "Valider" or the window's closing.
TEST_F(BICFormTest, ClosingAppliesPendingChanges) {
  const int avant = scalar(U("select count(*) from BIC_CODE_BANQUE")).toInt();
  {
    TBICCodeBanqueForm f;
    f.show();
    ASSERT_TRUE(f.Table().Table().Locate(U("BIC"), U("BNPAFRPPXXX")));
    ui.answers = {MsgButton::Oui, MsgButton::Non};
    f.ButtonDelete->click();
    // Still the old count: the deletion so far exists only in the window's data.
    EXPECT_EQ(scalar(U("select count(*) from BIC_CODE_BANQUE")).toInt(), avant);
    // The block ends after this, so the last count is read once the form is both closed and
    // destroyed.
    f.SetModalResult(ModalResult::mrCancel);
  }
  EXPECT_EQ(scalar(U("select count(*) from BIC_CODE_BANQUE")).toInt(), avant - 1);
}
