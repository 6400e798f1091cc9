// "Messages des individus" under offscreen Qt: the steps enabled by the
// first display, the filters, the 254 rule at each key, the selection
// emptied, and a picture of a filtered list.
#include "individuals/messages/messages_individus_form.h"
#include "app/data/cdm_test_support.h"
#include "app/window_classes.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/suppression/soldes_resto.h"
#include "platform/data/field.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Gives a flat-rate balance from the id alone: odd ids owe 1.00 (5 % 2 is 1, so -1.00) and even
// ids are at zero. The debtors of a list are thus its odd ids, whatever the database holds.
class SoldesNuls : public ISoldesResto {
public:
  SoldesResto Calculer(int individu, bool) override {
    SoldesResto s;
    s.Forfait.Existe = true;
    s.Forfait.Solde = individu % 2 ? Money::fromString(u"-1.00") : Money();
    return s;
  }
};

class MessagesFormTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    creer();
    // With LEFÈVRE Éloïse, who already has a message in the test data, these three make the four
    // rows that the tests expect under "avec message".
    exec(U("update INDIVIDU set MESSAGES = 'Rendez-vous à l''intendance' where ID in (1, 3, 5)"));
    form = std::make_unique<TFMessagesIndividu>(nullptr,
                                                std::make_unique<TMessagesIndividus>(std::make_unique<SoldesNuls>()));
  }
  std::unique_ptr<TFMessagesIndividu> form;
};

TEST_F(MessagesFormTest, StepsFiltersAndThePictureOfAFilteredList) {
  TFMessagesIndividu& f = *form;
  EXPECT_EQ(f.windowTitle(), U("Messages des individus"));
  EXPECT_FALSE(f.PanelFiltres->isEnabled());
  EXPECT_FALSE(f.PanelMessage->isEnabled());
  // setChecked() filters nothing here; it leaves a ticked box for the display to uncheck, as
  // checked below.
  f.CheckAvecMessage->setChecked(true);
  f.ButtonAfficher->click();
  EXPECT_TRUE(f.PanelFiltres->isEnabled());
  EXPECT_TRUE(f.PanelMessage->isEnabled());
  EXPECT_FALSE(f.CheckAvecMessage->isChecked());
  EXPECT_EQ(ui.texts(), QStringList{U("Ancune sélection, tous les individus sont affichés")});
  const int tous = scalar(U("select count(*) from INDIVIDU")).toInt();
  EXPECT_EQ(f.Messages().Liste().RecordCount(), tous);

  // click() does emit clicked, so the list is filtered at once. This box needs no balance, hence
  // SoldesCalcules() still false.
  f.CheckAvecMessage->click();
  EXPECT_EQ(f.Messages().Liste().RecordCount(), 4);  // the three and LEFÈVRE Éloïse
  EXPECT_FALSE(f.Messages().SoldesCalcules());
  // The first money box makes the balances computed. Both filters then hold together: of the four
  // rows with a message, LEFÈVRE Éloïse drops out because her balance is not negative.
  f.CheckDebiteurs->click();
  EXPECT_TRUE(f.Messages().SoldesCalcules());
  EXPECT_EQ(f.Messages().Liste().RecordCount(), 3);  // odd ids: 1, 3, 5
  f.show();
  RenderScreenshot(f, U("individuals_messages_filtre.png"));
  f.CheckDebiteurs->click();

  // The 254 rule at each key.
  f.EditMessage->setFocus();
  // Exactly at the limit, and setText() does not emit textEdited, so the warning can come only
  // from the key typed next. That key makes 255 characters and the cut removes the "b".
  f.EditMessage->setText(QString(254, QLatin1Char('a')));
  QTest::keyClick(f.EditMessage, Qt::Key_B);
  EXPECT_EQ(f.EditMessage->text(), QString(254, QLatin1Char('a')));
  EXPECT_EQ(ui.lastText(), U("Le message ne contient 254 caractères maximum "));

  f.ButtonSupprimerSelections->click();
  EXPECT_EQ(f.Messages().Condition(), U(" 1=2 "));
  EXPECT_EQ(f.Messages().Liste().RecordCount(), 0);
  EXPECT_FALSE(f.CheckAvecMessage->isChecked());
}

TEST_F(MessagesFormTest, AjouterWritesTheListedRowsAndTheWindowIsRegistered) {
  TFMessagesIndividu& f = *form;
  f.ButtonAfficher->click();
  f.CheckSansMessage->click();
  f.EditMessage->setText(U("  Photo de classe lundi  "));
  ui.answers = {MsgButton::Oui, MsgButton::Oui};  // no selection: every individual; then confirmed
  f.ButtonAjouter->click();
  // Everyone but the four who had a message: "sans message" kept those out of the list, so their
  // texts are not replaced. The comparison also shows that the blanks around the typed text were
  // not stored.
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where MESSAGES = 'Photo de classe lundi'")).toInt(),
            scalar(U("select count(*) from INDIVIDU")).toInt() - 4);

  EnregistrerMessagesIndividu();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(U("TFMessagesIndividu"));
  ASSERT_NE(fabrique, nullptr);
  EXPECT_EQ(fabrique->Genre, GenreFenetre::Dialogue);
  OublierClassesFenetres();
}

// The boxes of step 3 ticked without a click (the program, a key the box
// takes without a click) are applied when the focus leaves their panel for
// another control of the window.
TEST_F(MessagesFormTest, LeavingTheFiltersPanelAppliesThem) {
  TFMessagesIndividu& f = *form;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.activateWindow();
  // Qt reports focus changes for the active window, so without this wait the setFocus() calls
  // below might not trigger the filter.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.ButtonAfficher->click();
  const int tous = f.Messages().Liste().RecordCount();
  f.CheckAvecMessage->setFocus();
  // No clicked signal and no focus change out of the panel: the list must still show everyone.
  f.CheckAvecMessage->setChecked(true);
  EXPECT_EQ(f.Messages().Liste().RecordCount(), tous) << "not while the panel has the focus";
  f.CheckSansMessage->setFocus();
  EXPECT_EQ(f.Messages().Liste().RecordCount(), tous) << "not within the panel";
  f.EditMessage->setFocus();
  EXPECT_EQ(f.Messages().Liste().RecordCount(), 4);
}

// A write the database refuses (here on Emma's row) is undone whole: the
// list shows the stored messages again, not the ones written before the refusal.
struct CasRefus {
  const char* nom;
  bool ajouter;  // else "Supprimer"
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasRefus; it makes a failure print the name of the case.
void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

class MessagesRefusTest : public MessagesFormTest, public ::testing::WithParamInterface<CasRefus> {};

TEST_P(MessagesRefusTest, TheListShowsWhatIsStored) {
  exec(U("create exception E_MESSAGE 'Message refusé'"));
  // "is distinct from" also compares nulls, so the trigger refuses setting a message as well as
  // clearing it, and lets updates of row 5 that leave the message alone go through.
  exec(U("create trigger T_MESSAGE_REFUSE for INDIVIDU before update as begin "
         "if (new.ID = 5 and new.MESSAGES is distinct from old.MESSAGES) then exception E_MESSAGE; end"));
  TFMessagesIndividu& f = *form;
  f.ButtonAfficher->click();
  // Limits the list to the four rows with a message, row 5 among them, so both operations run into
  // the trigger.
  f.CheckAvecMessage->click();
  ASSERT_EQ(f.Messages().Liste().RecordCount(), 4);
  // Drops the "no selection" warning of the display, so the text checked below comes from the
  // operation.
  ui.shown.clear();
  if (GetParam().ajouter) {
    f.EditMessage->setText(U("Photo de classe lundi"));
    // Adding with no selection asks first about all individuals, then for the confirmation;
    // removing asks once.
    ui.answers = {MsgButton::Oui, MsgButton::Oui};
    f.ButtonAjouter->click();
  } else {
    ui.answers = {MsgButton::Oui};
    f.ButtonSupprimer->click();
  }
  // The database error ends as a message to the user instead of escaping from click().
  EXPECT_TRUE(ui.lastText().contains(U("Message refusé"))) << ui.lastText().toStdString();
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where MESSAGES = 'Rendez-vous à l''intendance'")).toInt(), 3);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where MESSAGES = 'Photo de classe lundi'")).toInt(), 0);
  TZylClientDataSet& l = f.Messages().Liste();
  // Adding leaves "avec message" applied, so the four rows remain. Removing unchecks it and
  // filters before it writes, so after the refusal the whole school is listed.
  EXPECT_EQ(l.RecordCount(), GetParam().ajouter ? 4 : scalar(U("select count(*) from INDIVIDU")).toInt());
  // Compares row by row, as the counts above would miss a text left wrong in the list. coalesce
  // turns a null message into the empty string that AsString() gives.
  for (l.First(); !l.Eof(); l.Next()) {
    const int id = l.FieldByName(U("id")).AsInteger();
    EXPECT_EQ(l.FieldByName(U("messages")).AsString(),
              scalar(U("select coalesce(MESSAGES, '') from INDIVIDU where ID = ?"), {id}).toString())
        << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, MessagesRefusTest, ::testing::Values(CasRefus{"Ajouter", true}, CasRefus{"Supprimer", false}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
