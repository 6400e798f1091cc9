// "Enregistrement badge Korrigo" under offscreen Qt: the keyboard reader's
// keys, the serial reader on a pseudo-terminal, the question and the
// individual picked, enrolment, activation, the individual's opening, the
// settings, and the pictures of its three tabs.
#include "terminals/devices/korrigo_form.h"
#include "app/data/cdm_test_support.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/skin_test_support.h"
#include "individuals/recherche/recherche_individu.h"
#include "platform/serial/pty_peer.h"
#include "platform/serial/serial_port.h"
#include "platform/testing/school_cartes.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace {

namespace C = Ecole::Cartes;
namespace Ind = Ecole::Individu;

// Each test gets a database holding the school's cards, with the settings already emptied before a
// form is built. The form takes its settings from the stored values when it is constructed, so a
// test that needs others writes them before it declares its Formulaire.
class KorrigoFormTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    C::Ajouter(*db);
    // The column is added without a default, so cards already in the table have a null KORRIGO.
    // That is why the school card reads as "43981/null/0" in the expectations.
    exec(U("alter table BADGE add KORRIGO smallint"));
    // These settings outlive a form, and the configuration test changes some of them. Emptying
    // them keeps one test's reader or port out of the next.
    for (const char* v : {"BadgeNumReaderComNum", "BadgeNumReaderComBaud", "ConnectAuto", "lecteurKorrigo"})
      EcrireRegistreProgramme(true, QString::fromLatin1(v), QString());
    demarrer();
    creer();
  }
  // Lists a holder's cards as number/KORRIGO/INACTIF, separated by spaces. The argument is the
  // badge number (1004), not the individual's id. Numbers sort as text, so 1234567 comes before
  // 43981. With no card left the result is empty, which the deletion check relies on.
  QString cartes(int badge) {
    return scalar(U("select list(x, ' ') from (select BADGE_NUM || '/' || coalesce(KORRIGO, 'null') || '/' || "
                    "coalesce(INACTIF, 'null') x from BADGE where BADGE = ? order by BADGE_NUM)"),
                  {badge})
        .toString();
  }
};

// Builds the form with its password and pick dialogs replaced by fixed answers. The lambdas keep
// this object's address, so it must stay where it was built. The pair is declared before the form
// and so outlives it: the form goes first while the other end of its port still exists.
struct Formulaire {
  PtyPeer pair;
  QList<int> choix;  // the individual each pick answers (0: "Aucun")
  int choisis = 0;
  std::unique_ptr<TKorrigoEnregistreBadge> f;
  Formulaire() {
    // The port number is ignored: whichever COM port the form asks for, it gets the
    // pseudo-terminal.
    f = std::make_unique<TKorrigoEnregistreBadge>(nullptr, [this](int) { return CreerPortSerie(pair.Chemin()); });
    f->DemanderMotPasseMemorise = [] { return true; };
    // A pick with nothing queued, or with 0, leaves info untouched, which stands for "Aucun". It
    // is still counted in choisis, so a test can tell a declined pick from one that was not asked.
    f->ChoisirIndividu = [this](TIndivInfo& info) {
      ++choisis;
      const int id = choix.isEmpty() ? 0 : choix.takeFirst();
      if (id == Ind::DupontNathan) info = TIndivInfo{id, U("DUPONT"), U("Nathan"), 1004};
      if (id == Ind::MartinLea) info = TIndivInfo{id, U("MARTIN"), U("Léa"), 1001};
    };
  }
};

}  // namespace

// The reader types eight hexadecimal digits: 0000ABCD is 10*4096 + 11*256 + 12*16 + 13 = 43981,
// the number stored for the card. Seven keys must look nothing up, since a partial number could
// belong to someone else's card.
TEST_F(KorrigoFormTest, TheSchoolCardTypedIsFoundAtTheEighthKey) {
  Formulaire k;
  TKorrigoEnregistreBadge& f = *k.f;
  EXPECT_EQ(f.windowTitle(), U("Enregistrement badge Korrigo"));
  f.show();
  QTest::keyClicks(f.EditCarteNum, U("0000ABC"));
  EXPECT_TRUE(f.EditIndividu->text().isEmpty());
  QTest::keyClicks(f.EditCarteNum, U("D"));
  EXPECT_EQ(f.EditCarteNum->text(), U("43981"));
  EXPECT_EQ(f.EditCarteExistante->text(), U("43981"));
  EXPECT_EQ(f.EditIndividu->text(), U("DUPONT Nathan (1004)"));
  EXPECT_FALSE(f.CheckBoxKorrigo->isChecked());
  EXPECT_EQ(f.PanelInactif->text(), U("badge actif"));
  f.hide();
}

// A leading K announces a Korrigo card, followed by ten decimal digits whose leading zeros are
// dropped: 0001234567 becomes 1234567. The lookup waits for the tenth digit, not the eighth as for
// a school card.
TEST_F(KorrigoFormTest, AKorrigoCardUnknownIsEnrolledOverTheSchoolCard) {
  Formulaire k;
  TKorrigoEnregistreBadge& f = *k.f;
  f.show();
  k.choix = {Ind::DupontNathan};
  // One answer for each question, in order: attribute the unknown card, then save it for the
  // individual picked in between.
  ui.answers = {MsgButton::Oui, MsgButton::Oui};
  QTest::keyClick(f.EditCarteNum, Qt::Key_K);
  QTest::keyClicks(f.EditCarteNum, U("000123456"));
  EXPECT_EQ(k.choisis, 0) << "nine digits: nothing yet";
  QTest::keyClicks(f.EditCarteNum, U("7"));
  ASSERT_EQ(k.choisis, 1);
  const QStringList textes = ui.texts();
  EXPECT_TRUE(textes.contains(U("Voulez vous attribuez la carte KORRIGO 1234567 à un individu")));
  EXPECT_TRUE(textes.contains(U("Voulez enregistrer cette carte KORRIGO pour cet individu")));
  EXPECT_EQ(ui.lastText(), U("La carte KORRIGO a été enregistrée pour DUPONT Nathan"));
  EXPECT_EQ(ui.shown.last().timeoutMs, 650);
  // The new card has KORRIGO 1 and a null INACTIF, not 0. The school card it replaces is kept but
  // turned inactive, and its number goes to KORRIGO_ENROL.
  EXPECT_EQ(cartes(1004), U("1234567/1/null 43981/null/1"));
  EXPECT_EQ(scalar(U("select CARTE_LYCEE from KORRIGO_ENROL")).toString(), U("43981"));
  EXPECT_TRUE(f.EditCarteNum->text().isEmpty()) << "cleared after saving";
  f.hide();
}

// The card belongs to DUPONT while MARTIN is picked. The refusal must leave both tables as they
// were: no enrolment row, and the holder's card still active.
TEST_F(KorrigoFormTest, AnotherIndividualsCardIsRefusedWithItsHoldersName) {
  Formulaire k;
  TKorrigoEnregistreBadge& f = *k.f;
  f.show();
  k.choix = {Ind::MartinLea};
  ui.answers = {MsgButton::Oui};
  // setText sends no key events, so the number is in the field without having been read key by
  // key.
  f.EditCarteNum->setText(U(C::CarteLycee));
  f.ButtonChoisirIndividu->click();
  EXPECT_EQ(ui.lastText(), U("Cette carte est déjà affecté à un autre individu : DUPONT Nathan"));
  EXPECT_EQ(scalar(U("select count(*) from KORRIGO_ENROL")).toInt(), 0);
  EXPECT_EQ(cartes(1004), U("43981/null/0"));
  f.hide();
}

// INACTIF goes from 0 to 1, back to 0, and then the row is deleted. One answer is queued before
// each click because each action asks once. click() does nothing on a disabled button, so the
// steps also show that the buttons are usable after a lookup.
TEST_F(KorrigoFormTest, ActivationAsksAndFlipsTheCard) {
  Formulaire k;
  TKorrigoEnregistreBadge& f = *k.f;
  f.RechercherCarte(U(C::CarteLycee));
  ui.answers = {MsgButton::Oui};
  f.ButtonActiver->click();
  EXPECT_EQ(ui.shown.last().text, U("Voulez désactiver ce badge ?"));
  EXPECT_EQ(f.PanelInactif->text(), U("badge inactif"));
  EXPECT_EQ(cartes(1004), U("43981/null/1"));
  ui.answers = {MsgButton::Oui};
  f.ButtonActiver->click();
  EXPECT_EQ(ui.shown.last().text, U("Voulez réactiver ce badge ?"));
  EXPECT_EQ(cartes(1004), U("43981/null/0"));
  ui.answers = {MsgButton::Oui};
  f.ButtonSupprimer->click();
  EXPECT_TRUE(cartes(1004).isEmpty());
}

// The column is dropped before the form is built, as its visible controls are checked straight
// after construction. The cartes() helper selects INACTIF and so cannot be used here.
TEST_F(KorrigoFormTest, WithoutInactifThePanelIsHidden) {
  exec(U("alter table BADGE drop INACTIF"));
  Formulaire k;
  TKorrigoEnregistreBadge& f = *k.f;
  // isVisibleTo answers for a form that was not shown, where isVisible would be false whatever the
  // form had decided.
  EXPECT_FALSE(f.PanelInactif->isVisibleTo(&f));
  EXPECT_FALSE(f.ButtonActiver->isVisibleTo(&f));
  f.RechercherCarte(U(C::CarteLycee));
  EXPECT_EQ(f.EditIndividu->text(), U("DUPONT Nathan (1004)"));
}

TEST_F(KorrigoFormTest, TheSerialReaderLooksUpEachChunk) {
  Formulaire k;
  TKorrigoEnregistreBadge& f = *k.f;
  f.EditPortCom->setValue(2);
  f.ConnecterLecteur();
  EXPECT_EQ(f.LabelEtat->text(), U("Lecteur de badge connecté sur port COM2"));
  // The bytes reach the form through the event loop, hence the wait below instead of an immediate
  // check. The line ending must not end up in the number.
  k.pair.Ecrire("43981\r\n");
  ASSERT_TRUE(WaitUntil([&] { return !f.EditIndividu->text().isEmpty(); }));
  EXPECT_EQ(f.EditCarteNum->text(), U("43981"));
  EXPECT_EQ(f.EditIndividu->text(), U("DUPONT Nathan (1004)"));
}

// A card read while the window asks about the card before it (or picks its
// individual) is not taken: the first card is the one enrolled, not the one
// the reader sent meanwhile.
TEST_F(KorrigoFormTest, AReadingDuringTheQuestionsOfACardIsNotTaken) {
  Formulaire k;
  TKorrigoEnregistreBadge& f = *k.f;
  f.show();
  k.choix = {Ind::DupontNathan};
  int lues = 0;
  // Runs during each question. Only the first sends the second card, so lues ends at 2 when
  // exactly the two questions of the first card were asked.
  ui.whileAsking = [&] {
    if (lues++ == 0) f.Recevoir(U("8888888\r\n"));
  };
  // Two answers are enough for one card. The two spare ones would let the second card go through
  // its own questions if it were taken, so that the checks below would catch it.
  ui.answers = {MsgButton::Oui, MsgButton::Oui, MsgButton::Oui, MsgButton::Oui};
  f.Recevoir(U("7777777\r\n"));
  // The hook refers to this test's local variables, while ui belongs to the fixture and lives
  // longer.
  ui.whileAsking = nullptr;
  EXPECT_EQ(lues, 2) << ui.texts().join(U(" | ")).toStdString();
  EXPECT_FALSE(ui.texts().join(U(" | ")).contains(U("8888888"))) << ui.texts().join(U(" | ")).toStdString();
  EXPECT_EQ(k.choisis, 1);
  EXPECT_EQ(scalar(U("select count(*) from BADGE where BADGE_NUM = '7777777' and INDIVIDU = ?"), {Ind::DupontNathan})
                .toInt(),
            1);
  EXPECT_EQ(scalar(U("select count(*) from BADGE where BADGE_NUM = '8888888'")).toInt(), 0);
  f.hide();
}

TEST_F(KorrigoFormTest, FromTheIndividualsFileItShowsItsCardsWithoutConfiguration) {
  Formulaire k;
  TKorrigoEnregistreBadge& f = *k.f;
  // The individual is prepared before the form is shown, so it opens directly on that individual's
  // tab.
  f.PreparerIndividu(Ind::DupontNathan);
  f.show();
  EXPECT_FALSE(f.PageControl->isTabVisible(f.PageControl->indexOf(f.TabConfig)));
  EXPECT_FALSE(f.ButtonFiche->isVisibleTo(&f));
  EXPECT_EQ(f.PageControl->currentWidget(), f.TabIndividu);
  EXPECT_EQ(f.Cartes().Cartes().RecordCount(), 1);
  f.hide();
}

// Reader 1 shows the serial settings and reader 0 hides them. A speed that is not a number, here
// "x", falls back to 19200.
TEST_F(KorrigoFormTest, TheConfigurationOpensBehindThePasswordAndIsKept) {
  EcrireRegistreProgramme(true, U("lecteurKorrigo"), U("1"));
  EcrireRegistreProgramme(true, U("BadgeNumReaderComBaud"), U("x"));
  {
    Formulaire k;
    TKorrigoEnregistreBadge& f = *k.f;
    bool accepte = false;
    // The answer is read through a reference, so the same form can be refused first and then let
    // in.
    f.DemanderMotPasseMemorise = [&] { return accepte; };
    EXPECT_EQ(f.ComboLecteur->currentIndex(), 1);
    EXPECT_EQ(f.SpinEditBaud->value(), 19200);
    // A page that is not the current one is hidden, and isVisibleTo would then report its groups
    // as hidden too. The tab must be selected before the checks.
    f.PageControl->setCurrentWidget(f.TabConfig);
    f.ButtonOuvrirConfig->click();
    EXPECT_FALSE(f.GroupConfig->isVisibleTo(&f));
    accepte = true;
    f.ButtonOuvrirConfig->click();
    EXPECT_TRUE(f.GroupConfig->isVisibleTo(&f));
    EXPECT_TRUE(f.GroupSerie->isVisibleTo(&f));
    f.ComboLecteur->setCurrentIndex(0);
    EXPECT_FALSE(f.GroupSerie->isVisibleTo(&f));
    f.EditPortCom->setValue(4);
    f.ButtonFermer->click();
  }
  // Read after the form has been closed and destroyed, so the values come from the stored settings
  // and not from its widgets.
  EXPECT_EQ(LireRegistreProgramme(true, U("lecteurKorrigo"), QString()), U("0"));
  EXPECT_EQ(LireRegistreProgramme(true, U("BadgeNumReaderComNum"), QString()), U("4"));
}

// The skin is declared before the form, so it is in place when the widgets are built and is
// removed only after they are gone.
TEST_F(KorrigoFormTest, PicturesOfTheThreeTabs) {
  SkinProgramme skin;
  Formulaire k;
  TKorrigoEnregistreBadge& f = *k.f;
  f.show();
  f.RechercherCarte(U(C::CarteLycee));
  f.EditCarteNum->setText(U(C::CarteLycee));
  RenderScreenshot(f, U("terminals_korrigo_lire.png"));
  f.show();
  f.Cartes().RechercherIndividu(Ind::DupontNathan);
  f.PageControl->setCurrentWidget(f.TabIndividu);
  RenderScreenshot(f, U("terminals_korrigo_badges.png"));
  f.show();
  f.PageControl->setCurrentWidget(f.TabConfig);
  // Reader 1 is chosen so that the serial settings appear in the picture. The group itself opens
  // because Formulaire answers yes to the password.
  f.ComboLecteur->setCurrentIndex(1);
  f.ButtonOuvrirConfig->click();
  RenderScreenshot(f, U("terminals_korrigo_configuration.png"));
}
