// "Enregistrement cartes" under offscreen Qt: the serial reader played on a
// pseudo-terminal, the keyboard reader's keys, binding and its question,
// the import, the BADGE2 switch, the individual's mode, the settings kept,
// and the pictures of its four pages.
#include "terminals/badges/enregistrement_cartes_form.h"
#include "app/data/cdm_test_support.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/serial/port_temoin.h"
#include "platform/serial/pty_peer.h"
#include "platform/serial/serial_port.h"
#include "platform/testing/school_cartes.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace {

namespace C = Ecole::Cartes;
namespace Ind = Ecole::Individu;

// Fixture for tests that start from known cards and reader settings. SetUp adds the card rows to
// the base's database and blanks the stored settings before any dialog exists, because the dialog
// reads them when it is created. Each test then makes its own Dialogue and checks the BADGE table
// through lignesCarte.
class CartesFormTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    C::Ajouter(*db);
    // Closing a dialog writes these settings back, so values kept from an earlier test would
    // otherwise change the defaults seen here. The keys must keep this exact spelling,
    // "BadgeNumLenght" included, since the settings test stores and reads under the same names.
    for (const char* v : {"BadgeNumReaderComNum", "BadgeNumLenght", "BadgeNumReaderComBaud", "DisplaybadgeShort", "USB",
                          "ConnectAuto", "ImportBadgeProxSeparateur", "ImportBadgeProxNumPhysicInFirstCOl"})
      EcrireRegistreProgramme(true, QString::fromLatin1(v), QString());
    demarrer();
    creer();
  }
  // Returns the rows that hold a card, each as BADGE=BADGE_NUM and sorted by badge, for instance
  // "83102=0A00831019". Comparing the whole list also proves that no second badge still holds the
  // card.
  QStringList lignesCarte(const QString& carte) {
    const QString l =
        scalar(U("select list(x, '|') from (select BADGE || '=' || BADGE_NUM x from BADGE where BADGE_NUM = ? order by BADGE)"),
               {carte})
            .toString();
    // Splitting an empty string gives a list with one empty entry, so a card with no row needs its
    // own case to yield an empty list.
    return l.isEmpty() ? QStringList() : l.split(QLatin1Char('|'));
  }
};

// The dialog with its own serial line and value dialog.
struct Dialogue {
  // Members are destroyed in reverse order: the dialog, declared last, goes first, while the line
  // and the byte buffer its port refers to still exist. Keep f below them.
  PtyPeer pair;
  QByteArray lus;  // the bytes the dialog read from its line
  QStringList valeurs;
  std::unique_ptr<TEnregistrementBadge_NumFormOld> f;
  Dialogue() {
    // The opener ignores the port number, so whichever COM port a test sets leads to this
    // pseudo-terminal. The lambdas capture this, so a Dialogue must stay at the address where it
    // was built.
    f = std::make_unique<TEnregistrementBadge_NumFormOld>(
        nullptr, [this](int) { return std::make_unique<PortTemoin>(CreerPortSerie(pair.Chemin()), lus); });
    // Records each value dialog as title|label|value instead of opening it, so that a test can
    // compare the calls in order.
    f->AfficherValeur = [this](const QString& t, const QString& l, const QString& v) { valeurs << t + "|" + l + "|" + v; };
    // Both password questions are accepted by default, which lets tests change pages freely; a
    // test of the refusal replaces the callback.
    f->DemanderMotPasseMemorise = [] { return true; };
    f->VerifierZylPassword = [] { return true; };
  }
};

}  // namespace

// Plays a card arriving in two pieces, then moves it to another badge. The expected length is 8,
// so the six characters of the first piece are held back, and the four that follow make ten and
// trigger the lookup.
TEST_F(CartesFormTest, TheSerialReaderFindsTheCardAndRebindingAsksFirst) {
  Dialogue d;
  TEnregistrementBadge_NumFormOld& f = *d.f;
  EXPECT_EQ(f.windowTitle(), U("Enregistrement cartes"));
  EXPECT_EQ(f.EditBadgeLength->value(), 8);
  f.editPortCom->setValue(3);
  f.ConnecterLecteur();
  EXPECT_EQ(f.LabelEtat->text(), U("Lecteur de badge connecté sur port COM3"));
  d.pair.Ecrire("0A0083");
  // Waiting on the bytes the dialog has actually read gives the next check its meaning: the field
  // is empty because the text is too short, not because the data is still on its way.
  ASSERT_TRUE(WaitUntil([&] { return d.lus == "0A0083"; })) << d.lus.toStdString();
  EXPECT_TRUE(f.EditCarteNum->text().isEmpty()) << "six characters: nothing yet";
  d.pair.Ecrire("1019");
  ASSERT_TRUE(WaitUntil([&] { return !f.EditCarteNum->text().isEmpty(); }));
  EXPECT_EQ(f.EditCarteNum->text(), U("0A00831019"));
  EXPECT_EQ(f.EditBadgeRecorded->text(), U("0A00831019"));
  EXPECT_EQ(f.EditNewbadge->text(), U("83101"));
  EXPECT_EQ(f.RxDBLookupCombo1->currentText(), U("83101"));
  EXPECT_EQ(f.EditBadgeLuShort->text(), U("3101"));

  f.EditNewbadge->setText(U("83102"));
  // The answer must be queued before the click, since the question is asked while the click is
  // being handled.
  ui.answers = {MsgButton::Oui};
  f.ButtonEnregistrer->click();
  EXPECT_EQ(ui.shown.last().text, U("Cette carte est déjà affecté au badge 83101. Confirmer sa nouvelle affectation ? "));
  // A single row remains for the card, so confirming moves it from 83101 to 83102 rather than
  // adding a second binding.
  EXPECT_EQ(lignesCarte(U(C::Carte83101)), QStringList{U("83102=0A00831019")});
  EXPECT_TRUE(f.EditCarteNum->text().isEmpty());
  EXPECT_TRUE(f.EditNewbadge->text().isEmpty());
}

TEST_F(CartesFormTest, TheKeyboardReaderTransformsOnEnterAndAsteriskKeepsTheText) {
  Dialogue d;
  TEnregistrementBadge_NumFormOld& f = *d.f;
  f.show();
  f.BoutonsUSB->button(1)->setChecked(true);
  QTest::keyClicks(f.EditCarteNum, U("0019C3A2"));
  QTest::keyClick(f.EditCarteNum, Qt::Key_Return);
  // Button 1 reads the hexadecimal text with its bytes reversed: 00 19 C3 A2 becomes A2C31900,
  // which is 2730694912 in decimal.
  EXPECT_EQ(f.EditBadgeRecorded->text(), U("2730694912"));
  EXPECT_TRUE(f.EditNewbadge->text().isEmpty()) << "an unknown card";

  f.ViderEdits();
  QTest::keyClicks(f.EditCarteNum, U("0A00"));
  QTest::keyClick(f.EditCarteNum, Qt::Key_Return);
  EXPECT_TRUE(f.EditCarteNum->text().isEmpty()) << "shorter than the length: emptied";

  f.EditCarteNum->setText(U(C::Carte83101));
  // With the same button still checked, the asterisk looks the text up as typed, where Enter would
  // have transformed it first.
  QTest::keyClick(f.EditCarteNum, Qt::Key_Asterisk);
  EXPECT_EQ(f.EditBadgeRecorded->text(), U(C::Carte83101));
  EXPECT_EQ(f.EditNewbadge->text(), U("83101"));

  f.BoutonsUSB->button(0)->setChecked(true);
  f.EditCarteNum->setText(U("0019C3A2"));
  QTest::keyClick(f.EditCarteNum, Qt::Key_Return);
  EXPECT_EQ(ui.lastText(), U("Pas de lecteur USB"));

  // F3 turns decimal into hexadecimal and F4 does the reverse: 43981 = 10×4096 + 11×256 + 12×16 +
  // 13, hence ABCD. The two keys are tried on different fields, so both fields must handle them.
  f.EditCarteNum->setText(U("43981"));
  QTest::keyClick(f.EditCarteNum, Qt::Key_F3);
  f.EditCurrentCarte->setText(U("ABCD"));
  QTest::keyClick(f.EditCurrentCarte, Qt::Key_F4);
  EXPECT_EQ(d.valeurs, (QStringList{U("Hexa|Valeur Hexa de 43981|ABCD"), U("deci|Valeur déci de ABCD|43981")}));
  f.hide();
}

TEST_F(CartesFormTest, ABadgeNumberThatIsNotANumberIsRefusedAndNothingSaved) {
  Dialogue d;
  TEnregistrementBadge_NumFormOld& f = *d.f;
  const int avant = scalar(U("select count(*) from BADGE")).toInt();
  // A number with a letter inside and an empty field get different messages, checked below in the
  // order of this loop.
  for (const char* saisie : {"83A02", ""}) {
    f.EditCarteNum->setText(U("0A00999999"));
    f.EditNewbadge->setText(U(saisie));
    f.ButtonEnregistrer->click();
  }
  EXPECT_EQ(ui.texts().mid(ui.texts().size() - 2),
            (QStringList{U("Le numéro de badge doit être un nombre"), U("Renseigner le numéro de badge")}));
  EXPECT_EQ(scalar(U("select count(*) from BADGE")).toInt(), avant);
  f.EditNewbadge->setText(U("83109"));
  // The apostrophe would end a quoted SQL literal, so this card is saved and found again only if
  // its text reaches the query intact.
  f.EditCarteNum->setText(U("0A00'9999"));
  f.ButtonEnregistrer->click();
  EXPECT_EQ(lignesCarte(U("0A00'9999")), QStringList{U("83109=0A00'9999")});
}

TEST_F(CartesFormTest, TheImportLineWithTheBoxUntickedBindsTheSecondColumnsCard) {
  QTemporaryDir dir;
  const QString fichier = dir.filePath(U("cartes.csv"));
  QFile fc(fichier);
  ASSERT_TRUE(fc.open(QIODevice::WriteOnly));
  // With the box unticked, the first column is the badge and the second the card. The line x;y has
  // no numeric badge: it is counted in neither total and goes to the log without its line ending.
  fc.write("83101;0A00831019\r\n83104;0A00831044\r\nx;y\r\n");
  // Closing flushes the buffered text, without which the import could read an incomplete file.
  fc.close();
  // Removes the existing binding of 83101 so that its line counts as an addition; the expected
  // message has two additions and no modification.
  exec(U("delete from BADGE where BADGE = 83101"));
  Dialogue d;
  TEnregistrementBadge_NumFormOld& f = *d.f;
  f.CheckBoxFirstIsBadgePhysique->setChecked(false);
  f.ImporterFichier(fichier);
  EXPECT_EQ(ui.lastText(), U("2 badges ont été ajoutés - 0 badges ont été modifiés"));
  EXPECT_EQ(lignesCarte(U(C::Carte83101)), QStringList{U("83101=0A00831019")});
  // The dialog is not shown in this test, so isVisible would be false in any case; isHidden tells
  // whether the log itself was revealed.
  EXPECT_FALSE(f.MemoLog->isHidden());
  EXPECT_EQ(f.MemoLog->toPlainText(), U("Echec pour la ligne : x;y"));
}

TEST_F(CartesFormTest, PagesNeedThePasswordAndBadge2ModeShowsItsPage) {
  Dialogue d;
  TEnregistrementBadge_NumFormOld& f = *d.f;
  bool accepte = false;
  // Captured by reference, so changing accepte later alters the answer without replacing the
  // callback. A refusal must bring the current page back to TabLire.
  f.DemanderMotPasseMemorise = [&] { return accepte; };
  f.show();
  f.PageControl->setCurrentWidget(f.TabConfig);
  EXPECT_EQ(f.PageControl->currentWidget(), f.TabLire) << "refused";
  accepte = true;
  f.PageControl->setCurrentWidget(f.TabConfig);
  EXPECT_EQ(f.PageControl->currentWidget(), f.TabConfig);
  EXPECT_TRUE(f.CheckBoxBadge2->isVisibleTo(&f));
  EXPECT_FALSE(f.CheckBoxBadge2->isChecked());
  EXPECT_FALSE(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabBadge2)));

  // One click has three effects to keep together: the box is ticked, the flag is stored in
  // PARAM_APPLI and the hidden page appears.
  f.ButtonBadge2->click();
  EXPECT_TRUE(f.CheckBoxBadge2->isChecked());
  EXPECT_EQ(scalar(U("select SAVEBADGE_IN_TABLEBADGE2 from PARAM_APPLI")).toInt(), 1);
  EXPECT_TRUE(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabBadge2)));
  f.PageControl->setCurrentWidget(f.TabBadge2);
  f.ButtonMettreEnService->click();
  EXPECT_EQ(f.MemoBadge2->toPlainText(), U("Individu badge 1001 traité\nterminé"));
  EXPECT_EQ(scalar(U("select BADGE_NUM from BADGE where BADGE = 1001")).toString(), U("0A00B2001001"));
  f.hide();
}

TEST_F(CartesFormTest, TheIndividualsModeBindsTheCardToItsBadgeAndCloses) {
  Dialogue d;
  TEnregistrementBadge_NumFormOld& f = *d.f;
  f.PreparerIndividu(Ind::MartinLea, 1001);
  EXPECT_TRUE(f.ModeIndividu());
  EXPECT_FALSE(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabImport)));
  EXPECT_FALSE(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabConfig)));
  EXPECT_FALSE(f.ButtonFiche->isVisibleTo(&f));
  EXPECT_EQ(f.EditNewbadge->text(), U("1001"));
  EXPECT_TRUE(f.EditCurrentCarte->text().isEmpty());
  f.show();
  d.pair.Ecrire("");
  // Feeds the text straight to the dialog, without the serial line. This card belongs to 83101,
  // and in the ordinary mode the lookup would replace the badge number shown.
  f.Recevoir(U(C::Carte83101));
  EXPECT_EQ(f.EditNewbadge->text(), U("1001")) << "the individual's badge stays";
  // The card is still bound to 83101, so saving asks for confirmation here too.
  ui.answers = {MsgButton::Oui};
  f.ButtonEnregistrer->click();
  EXPECT_EQ(f.result(), ModalResult::mrOk);
  // This is the value EnregistrerCarteIndividu hands to its caller after an OK; it would be 0
  // otherwise.
  EXPECT_EQ(f.BadgeEnregistre(), 1001);
  EXPECT_EQ(lignesCarte(U(C::Carte83101)), QStringList{U("1001=0A00831019")});
}

TEST_F(CartesFormTest, TheSettingsAreReadOnCreationAndWrittenOnClose) {
  // Stored before the dialog is built, as it reads its settings at creation. Text that is not a
  // number must fall back to the control's own default of 8.
  EcrireRegistreProgramme(true, U("BadgeNumLenght"), U("douze"));
  EcrireRegistreProgramme(true, U("USB"), U("2"));
  EcrireRegistreProgramme(true, U("ImportBadgeProxNumPhysicInFirstCOl"), U("0"));
  {
    Dialogue d;
    TEnregistrementBadge_NumFormOld& f = *d.f;
    EXPECT_EQ(f.EditBadgeLength->value(), 8) << "unreadable: the control's default";
    EXPECT_EQ(f.BoutonsUSB->checkedId(), 2);
    EXPECT_FALSE(f.CheckBoxFirstIsBadgePhysique->isChecked());
    EXPECT_EQ(f.EditSeparateur->text(), U(";"));
    EXPECT_TRUE(f.CheckBoxConnectAuto->isChecked());
    f.EditBadgeLength->setValue(10);
    f.CheckBoxDisplaybadgeShort->setChecked(true);
    // Closing is what writes the settings, so the stored values are compared only after this
    // click.
    f.ButtonFermer->click();
  }
  EXPECT_EQ(LireRegistreProgramme(true, U("BadgeNumLenght"), QString()), U("10"));
  EXPECT_EQ(LireRegistreProgramme(true, U("DisplaybadgeShort"), QString()), U("1"));
  EXPECT_EQ(LireRegistreProgramme(true, U("USB"), QString()), U("2"));
}

TEST_F(CartesFormTest, PicturesOfTheFourPages) {
  // Set before the dialog is made, so that it opens with the BADGE2 page available for the last
  // picture.
  exec(U("update PARAM_APPLI set SAVEBADGE_IN_TABLEBADGE2 = 1"));
  SkinProgramme skin;
  Dialogue d;
  TEnregistrementBadge_NumFormOld& f = *d.f;
  f.CheckBoxDisplaybadgeShort->setChecked(true);
  f.show();
  f.EditCarteNum->setText(U(C::Carte83101));
  f.EditBadgeRecorded->setText(U(C::Carte83101));
  f.EditBadgeLuShort->setText(U("3101"));
  f.EditNewbadge->setText(U("83101"));
  f.RxDBLookupCombo1->setCurrentIndex(f.RxDBLookupCombo1->findText(U("1001")));
  f.EditCurrentCarte->setText(U("0A00B2001001"));
  f.LabelEtat->setText(U("Lecteur de badge connecté sur port COM3"));
  RenderScreenshot(f, U("terminals_cartes_lire.png"));
  f.show();
  f.PageControl->setCurrentWidget(f.TabImport);
  // The log and the help text stay hidden until used, so the pictures have to reveal them
  // explicitly.
  f.MemoLog->setVisible(true);
  f.MemoLog->setPlainText(U("Echec pour la ligne : x;y"));
  RenderScreenshot(f, U("terminals_cartes_import.png"));
  f.show();
  f.PageControl->setCurrentWidget(f.TabConfig);
  f.MemoAide->setVisible(true);
  RenderScreenshot(f, U("terminals_cartes_configuration.png"));
  f.show();
  f.PageControl->setCurrentWidget(f.TabBadge2);
  f.MemoBadge2->setPlainText(U("Individu badge 1001 traité\nterminé"));
  RenderScreenshot(f, U("terminals_cartes_badge2.png"));
}
