/*
 * Exercises the message windows both as the program calls them and as bare forms. The modal tests
 * queue script steps, each naming a window class and often its message, then make the blocking
 * call, during which the steps press buttons or try to close. The value returned by that call is
 * checked afterwards. The layout tests never show their forms: they set a text and read label,
 * panel and sizes directly.
 */
#include "foundation/ui/show_message_form.h"
#include "foundation/common/messages.h"
#include "foundation/ui/memo_info_form.h"
#include "foundation/ui/message_vrkv2_form.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/qt_user_interaction.h"
#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <gtest/gtest.h>

using namespace ModalResult;

namespace {
// The cast is unchecked, so this matcher belongs only with steps that name TShowMessageForm. The
// text is captured by value because the match runs after this function has returned.
ModalScript::Match withMessage(const QString& text) {
  return [text](QWidget* w) { return static_cast<TShowMessageForm*>(w)->Message() == text; };
}

// A failed ASSERT returns from this helper only; the step that called it goes on. The button must
// be visible, so the window has to be on screen.
void click(QWidget* window, const char* button) {
  auto* b = child<QPushButton>(window, button);
  ASSERT_NE(b, nullptr) << button;
  ASSERT_TRUE(b->isVisible()) << button;
  b->click();
}

// The window refuses to close without an answer: it says so in a second
// message window, which the script dismisses.
void refuseClose(ModalScript& script, const QString& question, std::function<void(QWidget*)> attempt) {
  // Queues two steps, so the question must still be open for whatever step follows. Both windows
  // have the same class and are told apart by message; the warning's text must match exactly,
  // trailing space included.
  script.then("TShowMessageForm", attempt, withMessage(question))
      .then("TShowMessageForm", [](QWidget* w) { click(w, "Valider"); },
            withMessage(QStringLiteral("Choisissez une réponse ")));
}

// QDialog turns both the close command and the Escape key into reject(), which the window
// overrides; each route is tried separately.
void closeCommand(QWidget* w) { w->close(); }
void escapeKey(QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }
}  // namespace

class MessageWindow : public ::testing::Test {
protected:
  // Declared before the scope that holds its address, so it is destroyed after it.
  QtUserInteraction qt;
  ScopedUserInteraction scope{&qt};
};

// One row of the button table: the bit set passed in, the object name of the button to press, the
// ModalResult expected, the caption of Valider, and whether Refuser and Annuler are offered. Set
// 3, for instance, shows "Oui" with Refuser and no Annuler.
struct ButtonSetCase {
  int buttons;
  const char* press;
  int expected;
  const char* validerText;
  bool refuser, annuler;
};

// GoogleTest finds this by argument lookup, so it stays in the namespace of ButtonSetCase; without
// it a failing case prints as raw bytes.
void PrintTo(const ButtonSetCase& c, std::ostream* os) { *os << c.buttons << " " << c.press; }

class MessageWindowButtonSet : public MessageWindow, public ::testing::WithParamInterface<ButtonSetCase> {};

// Both refused closes come before the real answer, so the call returns only if the question
// survived them, and with the result of the button pressed last.
TEST_P(MessageWindowButtonSet, ReturnsTheButtonsResultAndRefusesABareClose) {
  const auto c = GetParam();
  const QString question = QStringLiteral("Voulez-vous continuer ?");
  ModalScript script;
  refuseClose(script, question, closeCommand);
  refuseClose(script, question, escapeKey);
  script.then("TShowMessageForm",
              [c](QWidget* w) {
                EXPECT_EQ(child<QPushButton>(w, "Valider")->text(), QLatin1String(c.validerText));
                EXPECT_EQ(!child<QPushButton>(w, "Refuser")->isHidden(), c.refuser);
                EXPECT_EQ(!child<QPushButton>(w, "Annuler")->isHidden(), c.annuler);
                click(w, c.press);
              },
              withMessage(question));
  EXPECT_EQ(AfficheMessageDlg(question, MessageKind::Question, c.buttons), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sets, MessageWindowButtonSet,
                         ::testing::Values(ButtonSetCase{3, "Valider", mrYes, "Oui", true, false},
                                           ButtonSetCase{3, "Refuser", mrNo, "Oui", true, false},
                                           ButtonSetCase{12, "Valider", mrOk, "OK", false, true},
                                           ButtonSetCase{12, "Annuler", mrCancel, "OK", false, true},
                                           // "OK" is there even when the set forgot it.
                                           ButtonSetCase{2, "Valider", mrOk, "OK", true, false}),
                         [](const ::testing::TestParamInfo<ButtonSetCase>& info) {
                           // GoogleTest needs unique names made of letters, digits and
                           // underscores. Set and button together are unique, as in "Set3_Valider"
                           // and "Set3_Refuser".
                           return "Set" + std::to_string(info.param.buttons) + "_" + info.param.press;
                         });

TEST_F(MessageWindow, SelfClosingMessageWaitsTwoSecondsWithoutAButton) {
  ModalScript script;
  script.then("TShowMessageForm", [](QWidget* w) { EXPECT_TRUE(child<QPushButton>(w, "Valider")->isHidden()); });
  QElapsedTimer clock;
  clock.start();
  AfficheMessageTempo(QStringLiteral("Enregistrement effectué"), 0);
  // A delay of 0 stands for 2,000 ms. The lower bound allows the timer to fire 50 ms early, the
  // upper one leaves room for a slow machine.
  EXPECT_GE(clock.elapsed(), 1950);
  EXPECT_LT(clock.elapsed(), 4000);
}

TEST_F(MessageWindow, ChoiceClosesOnTheClickedText) {
  const QStringList texts{QStringLiteral("Premier"), QStringLiteral("Deuxième"), QStringLiteral("Troisième")};
  ModalScript script;
  // Valider with nothing chosen asks for a choice and keeps the window.
  script.then("TShowMessageForm", [](QWidget* w) { click(w, "Valider"); }, withMessage(QStringLiteral("Lequel ?")))
      .then("TShowMessageForm", [](QWidget* w) { click(w, "Valider"); },
            withMessage(QStringLiteral("Choisissez une proposition ou cliquez sur \"Refuser\" ")))
      .then("TShowMessageForm", [](QWidget* w) { child<QRadioButton>(w, "Choix1")->click(); },
            withMessage(QStringLiteral("Lequel ?")));
  // Preselection -1 leaves every choice unchecked, which is what makes the first Valider ask.
  // Indexes start at 0, so clicking Choix1, "Deuxième", closes the window with 1.
  EXPECT_EQ(ChoixParmiListe(QStringLiteral("Lequel ?"), texts, -1), 1);

  ModalScript cancel;
  cancel.then("TShowMessageForm", [](QWidget* w) {
    EXPECT_TRUE(child<QRadioButton>(w, "Choix2")->isChecked());
    click(w, "Annuler");
  });
  // Choice 2 is checked on opening, yet cancelling gives -1 and not the preselected index.
  EXPECT_EQ(ChoixParmiListe(QStringLiteral("Lequel ?"), texts, 2), -1);
}

TEST_F(MessageWindow, YesNoQuestionEndsOnlyWithAnAnswer) {
  const QString question = QStringLiteral("Supprimer la fiche ?");
  ModalScript script;
  refuseClose(script, question, escapeKey);
  refuseClose(script, question, closeCommand);
  script
      .then("TShowMessageForm",
            [](QWidget* w) {
              EXPECT_TRUE(child<QRadioButton>(w, "RadioOui")->isChecked());
              EXPECT_EQ(child<QPushButton>(w, "Valider")->text(), QStringLiteral("Valider"));
              // The help opens as a second modal window above the question, so its step comes
              // next; once it is closed, the question is still waiting.
              click(w, "btnAides");
            },
            withMessage(question))
      .then("TFMemoInfo",
            [](QWidget* w) {
              EXPECT_EQ(child<QGroupBox>(w, "GroupBox1")->title(), QStringLiteral("Aides"));
              click(w, "Button1");
            })
      .then("TShowMessageForm",
            [](QWidget* w) {
              child<QRadioButton>(w, "RadioNon")->click();
              click(w, "Valider");
            },
            withMessage(question));
  // "Oui" was preselected and the user moved to "Non", so false proves that the answer follows the
  // radio buttons.
  EXPECT_FALSE(DemandeOuiNon(question, true, QStringLiteral("La fiche part dans les archives.")));
}

TEST(MessageWindowLayout, LongMessagesGoToThePanelAndGrowTheWindow) {
  {
    // The form is never shown, so isVisible() would be false for every part; isHidden() tells what
    // was explicitly hidden. 300 characters is the last length the label takes, 301 the first for
    // the panel.
    TShowMessageForm form;
    form.SetMessage(QString(300, QLatin1Char('a')));
    EXPECT_FALSE(form.LabelMsg->isHidden());
    EXPECT_TRUE(form.Panel1->isHidden());
    EXPECT_EQ(form.LabelMsg->text().size(), 300);
  }
  {
    TShowMessageForm form;
    form.SetMessage(QString(301, QLatin1Char('a')));
    EXPECT_TRUE(form.LabelMsg->isHidden());
    EXPECT_FALSE(form.Panel1->isHidden());
    EXPECT_EQ(form.size(), QSize(463, 238));
  }
  {
    TShowMessageForm form;
    form.SetMessage(QString(1000, QLatin1Char('a')));
    EXPECT_EQ(form.size(), QSize(500, 400));
    // In a 500 by 400 window the panel keeps 5 pixels on the left, top and right (500 - 10 = 490)
    // and leaves 80 below it (400 - 5 - 315) for the buttons.
    EXPECT_EQ(form.Panel1->geometry(), QRect(5, 5, 490, 315));
  }
}

// The program's messages break their lines with "\r" (or "\r\n"): each is
// a line of the window, as tall as its lines.
TEST(MessageWindowLayout, TheMessagesLineBreaksAreShown) {
  // Mixes the forms of break: "\r\n" must count once, while "\r\r" counts twice and leaves an
  // empty line.
  const QString question = QString::fromUtf8("Ces mouvements figurent déjà dans un fichier de paiement :\r"
                                             "Mouvement num : 7 - DUPONT : 12.00\r\n"
                                             "Mouvement num : 8 - MARTIN : 4.00\r\rLes inclure de nouveau ?");
  TShowMessageForm form;
  form.PrepareOuiNon(true);
  form.SetMessage(question);
  EXPECT_EQ(form.LabelMsg->text(), QString::fromUtf8("Ces mouvements figurent déjà dans un fichier de paiement :\n"
                                                     "Mouvement num : 7 - DUPONT : 12.00\n"
                                                     "Mouvement num : 8 - MARTIN : 4.00\n\nLes inclure de nouveau ?"));
  const QFontMetrics fm(form.LabelMsg->font());
  // Three lines, the empty one and the final question make five; wrapping can only add to that.
  EXPECT_GE(form.LabelMsg->heightForWidth(form.width()), 5 * fm.lineSpacing());
  TMessageFormVRKv2 erreur;
  erreur.Prepare(QStringLiteral("Erreur"), question, 0);
  EXPECT_FALSE(erreur.TextLabel->text().contains(QLatin1Char('\r')));
}

TEST_F(MessageWindow, ErrorBoxAndItsKinds) {
  ModalScript script;
  script.then("TMessageFormVRKv2", [](QWidget* w) {
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(" - Erreur")));
    EXPECT_TRUE(child<QPushButton>(w, "NOBtn")->isHidden());
    EXPECT_EQ(child<QLabel>(w, "TextLabel")->text(), QStringLiteral("Fichier introuvable"));
    click(w, "OKBtn");
  });
  AfficheMessageErreur(QStringLiteral("Fichier introuvable"));

  ModalScript kind2;
  kind2.then("TMessageFormVRKv2", [](QWidget* w) {
    EXPECT_EQ(child<QPushButton>(w, "OKBtn")->text(), QStringLiteral("Oui"));
    EXPECT_FALSE(child<QPushButton>(w, "CancelBtn")->isHidden());
    click(w, "OKBtn");
  });
  // The button reads "Oui", but this window still returns mrOk, not mrYes as the button sets do.
  EXPECT_EQ(TMessageFormVRKv2::Afficher(QStringLiteral("Question"), QStringLiteral("Continuer ?"), 2), mrOk);
}
