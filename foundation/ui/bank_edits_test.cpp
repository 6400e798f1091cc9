// The three bank identifier edits driven by key events: typing, leaving,
// masks, and stored values the rules now refuse.
#include "platform/testing/screenshot.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/help_bic_frame.h"
#include "platform/base/errors.h"
#include "platform/testing/qt_printers.h"

#include <QtCore/QDir>
#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {
// TZyl_IBAN_RIB_Edit appears twice, because it is tested both as a RIB edit and as an IBAN edit.
enum class Kind { RIBEdit, IBANEdit, EitherAsRIB, EitherAsIBAN };

std::unique_ptr<TZylBankIdEdit> make(Kind kind) {
  switch (kind) {
    case Kind::RIBEdit: return std::make_unique<TZylRIBEdit>();
    case Kind::IBANEdit: return std::make_unique<TZylIBANEdit>();
    case Kind::EitherAsRIB: return std::make_unique<TZyl_IBAN_RIB_Edit>();
    case Kind::EitherAsIBAN: {
      auto edit = std::make_unique<TZyl_IBAN_RIB_Edit>();
      // A new TZyl_IBAN_RIB_Edit starts as a RIB edit, so only this kind has to be switched.
      edit->setIsIBAN(true);
      return edit;
    }
  }
  return nullptr;
}

// Digits from the numeric keypad or from the main row; letters as typed.
void taper(QWidget& edit, const QString& keys, bool keypad) {
  // Each character is sent as a key click of its own, because the separators depend on how a digit
  // was typed: "7" becomes Key_7, with the keypad modifier when asked for.
  for (QChar c : keys) {
    if (c.isDigit())
      QTest::keyClick(&edit, Qt::Key(Qt::Key_0 + c.digitValue()), keypad ? Qt::KeypadModifier : Qt::NoModifier);
    else
      QTest::keyClick(&edit, c.toLatin1());
  }
}

// The event is sent directly, so the code for leaving the edit runs without a shown window or a
// real change of focus.
void quitter(QWidget& edit) {
  QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&edit, &event);
}

struct TypingCase {
  // Also the suffix of the generated test's name, so it must hold only letters, digits or
  // underscores and be unique in the table.
  const char* name;
  Kind kind;
  const char* keys;
  bool keypad;
  const char* expected;
};

// Found by gtest through the argument's type; a failure then shows the case's name instead of the
// bytes of the struct.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class BankEditTypingTest : public ::testing::TestWithParam<TypingCase> {};
}  // namespace

TEST_P(BankEditTypingTest, LettersAreUpperCasedAndKeypadDigitsBringTheSeparators) {
  const TypingCase& c = GetParam();
  auto edit = make(c.kind);
  taper(*edit, QString::fromLatin1(c.keys), c.keypad);
  EXPECT_EQ(edit->text(), QString::fromLatin1(c.expected));
  // The cursor must follow an inserted separator: after "12345" from the keypad the text is
  // "12345." and the cursor stands at 6, ready for the next group.
  EXPECT_EQ(edit->cursorPosition(), edit->text().size());
}

INSTANTIATE_TEST_SUITE_P(
    Saisie, BankEditTypingTest,
    ::testing::Values(
        TypingCase{"RibKeypad", Kind::EitherAsRIB, "12345", true, "12345."},
        TypingCase{"RibMainRow", Kind::EitherAsRIB, "12345", false, "12345"},
        TypingCase{"RibWhole", Kind::EitherAsRIB, "30006000011234567890189", true, "30006.00001.12345678901.89"},
        TypingCase{"RibAccountLetters", Kind::EitherAsRIB, "3000600001abcdefghijk", true, "30006.00001.ABCDEFGHIJK."},
        TypingCase{"IbanKeypad", Kind::EitherAsIBAN, "fr7630006000011234567890189", true,
                   "FR76 3000 6000 0112 3456 7890 189"},
        TypingCase{"IbanEditKeypad", Kind::IBANEdit, "mt84malt011000012345mtlcast001s", true,
                   "MT84 MALT 0110 0001 2345 MTLC AST0 01S"},
        TypingCase{"IbanEditMainRow", Kind::IBANEdit, "de89370400440532013000", false, "DE89370400440532013000"},
        // The RIB edit upper-cases and leaves the separators to the user.
        TypingCase{"RibEdit", Kind::RIBEdit, "30006000011234567890a", true, "30006000011234567890A"}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST(BankEditTest, LeavingAnIBANEditHoldingARIBConvertsIt) {
  TZyl_IBAN_RIB_Edit edit;
  edit.setIsIBAN(true);
  // Typed from the main row, which brings no separators, so the grouping seen below comes from
  // leaving the edit.
  taper(edit, "30006000011234567890189", false);
  quitter(edit);
  EXPECT_EQ(edit.text(), "FR76 3000 6000 0112 3456 7890 189");
  EXPECT_EQ(edit.ValeurAEnregistrer(), "FR7630006000011234567890189");
  EXPECT_FALSE(edit.EstInvalide());

  // A RIB edit, or a wrong RIB, stays as typed.
  edit.setText(QString());
  // Only the key differs from the RIB above: 89 is right for this account and 88 is not, so
  // nothing is converted.
  taper(edit, "30006000011234567890188", false);
  quitter(edit);
  EXPECT_EQ(edit.text(), "30006000011234567890188");
  EXPECT_TRUE(edit.EstInvalide());
  TZyl_IBAN_RIB_Edit rib;
  taper(rib, "30006000011234567890189", false);
  quitter(rib);
  EXPECT_EQ(rib.text(), "30006000011234567890189");
  // Leaving changed nothing because this edit is in RIB mode; the conversion has to be asked for,
  // and it reads the edit's own text.
  rib.ConvertirEnIBAN();
  EXPECT_EQ(rib.text(), "FR76 3000 6000 0112 3456 7890 189");
}

TEST(BankEditTest, AStoredInvalidForeignIBANIsShownAsStoredFlaggedAndKept) {
  const QString stocke = "DE88370400440532013000";  // the check digits of DE89… are 89
  TZylIBANEdit edit;
  edit.resize(300, 24);
  edit.SetIBANFormate(stocke);
  EXPECT_EQ(edit.text(), stocke);  // never emptied, never reformatted
  EXPECT_TRUE(edit.EstInvalide());
  // The edit is never shown in this test, so isVisible would be false whatever the marker's state;
  // isVisibleTo asks only about the marker relative to its parent.
  EXPECT_TRUE(edit.LabelInvalide->isVisibleTo(&edit));
  EXPECT_EQ(edit.LabelInvalide->text(), "INVALIDE");
  // The text is flagged and yet valid, because it is still exactly what SetIBANFormate loaded as
  // the record's value.
  EXPECT_TRUE(edit.IsValid());  // the record saves with it unchanged
  EXPECT_EQ(edit.Erreur(), "");
  EXPECT_EQ(edit.ValeurAEnregistrer(), stocke);
  EXPECT_EQ(edit.GetIBANFormate(true), "");
  EXPECT_THROW(edit.GetIBAN(), Error);

  // Typing over it: the marker waits until the edit is left.
  edit.setCursorPosition(int(stocke.size()));
  // Typed at the end of the text, which makes it stocke followed by "1".
  taper(edit, "1", false);
  EXPECT_FALSE(edit.LabelInvalide->isVisibleTo(&edit));
  quitter(edit);
  EXPECT_TRUE(edit.LabelInvalide->isVisibleTo(&edit));
  // The text no longer matches the loaded value, so it loses that tolerance and has to pass the
  // IBAN rules.
  EXPECT_FALSE(edit.IsValid());
  EXPECT_EQ(edit.Erreur(), "IBAN incorrect");
  EXPECT_EQ(edit.ValeurAEnregistrer(), stocke + "1");

  // Corrected: saved run together, the marker gone.
  edit.setText("de89 3704 0044 0532 0130 00");
  EXPECT_FALSE(edit.LabelInvalide->isVisibleTo(&edit));
  EXPECT_TRUE(edit.IsValid());
  // The lower case and the spaces of the entry do not reach the saved value.
  EXPECT_EQ(edit.ValeurAEnregistrer(), "DE89370400440532013000");
  EXPECT_NO_THROW(edit.GetIBAN());

  // A valid stored value is shown grouped and saved as it was stored.
  edit.SetIBANFormate("FR7630006000011234567890189");
  EXPECT_EQ(edit.text(), "FR76 3000 6000 0112 3456 7890 189");
  EXPECT_EQ(edit.ValeurAEnregistrer(), "FR7630006000011234567890189");
}

TEST(BankEditTest, TheMarkerIsNeverPartOfTheText) {
  TZyl_IBAN_RIB_Edit edit;
  // Set this way, the text does not count as a stored value: the wrong key 88 makes it invalid to
  // save, and the dashes go without any regrouping.
  edit.SetTexteFormate("30006-00001-12345678901-88");
  EXPECT_EQ(edit.text(), "30006000011234567890188");
  EXPECT_TRUE(edit.EstInvalide());
  EXPECT_TRUE(edit.LabelInvalide->isVisibleTo(&edit));
  EXPECT_FALSE(edit.IsValid());
  EXPECT_FALSE(edit.ValeurAEnregistrer().contains("INVALIDE"));
  EXPECT_THROW(edit.GetIBAN(), Error);
  // The failed GetIBAN must not have touched the text, since it reformats only a value that is not
  // flagged.
  EXPECT_EQ(edit.text(), "30006000011234567890188");

  edit.Charger("30006000011234567890188");  // stored so by an older release
  // The same digits pass once Charger has loaded them as the record's value.
  EXPECT_TRUE(edit.IsValid());
  EXPECT_EQ(edit.ValeurAEnregistrer(), "30006000011234567890188");

  TZylRIBEdit rib;
  const TRIB valide = TRIB::CreateFromRIB("30006000011234567890189");
  rib.AfficherRIB(&valide);
  EXPECT_EQ(rib.text(), "30006.00001.12345678901.89");
  rib.setText(QString());
  // Only the text was cleared; the RIB kept from the previous call comes back when no argument is
  // given.
  rib.AfficherRIB();  // its own RIB
  EXPECT_EQ(rib.text(), "30006.00001.12345678901.89");
  const TRIB vide;
  // An empty RIB is not the same as no argument: it replaces the one kept, and the edit is
  // emptied.
  rib.AfficherRIB(&vide);
  EXPECT_EQ(rib.text(), "");
}

TEST(BankEditTest, TheMaskTakesA34CharacterIBANAndStepsAsideForARefusedStoredValue) {
  // 34 characters is the longest an IBAN can be, so this value fills the mask completely.
  const QString long34 = "US88ABCD12345678901234567890123456";
  TZylIBANEdit edit;
  edit.SetMasque(true);
  EXPECT_FALSE(edit.inputMask().isEmpty());
  taper(edit, long34.toLower(), true);
  EXPECT_EQ(edit.ValeurAEnregistrer(), long34);
  EXPECT_TRUE(edit.IsValid());
  EXPECT_FALSE(edit.EstInvalide());

  edit.Charger("FR7630006000011234567890189");
  // The 27 characters make seven groups with six dots between them; the last two dots belong to
  // places left unfilled, which QLineEdit drops from the text while keeping the separators.
  EXPECT_EQ(edit.text(), "FR76.3000.6000.0112.3456.7890.189..");  // the mask's separators
  EXPECT_EQ(edit.ValeurAEnregistrer(), "FR7630006000011234567890189");

  edit.Charger("DE88 3704 0044 0532 0130 00");
  // The mask is removed so that the refused text, spaces included, is shown exactly as it was
  // loaded.
  EXPECT_TRUE(edit.inputMask().isEmpty());
  EXPECT_EQ(edit.text(), "DE88 3704 0044 0532 0130 00");
  EXPECT_EQ(edit.ValeurAEnregistrer(), "DE88 3704 0044 0532 0130 00");

  TZyl_IBAN_RIB_Edit rib;
  rib.SetMasque(true);
  // Main row digits bring no separators by themselves, so the dots in the text come from the mask.
  taper(rib, "30006000011234567890189", false);
  EXPECT_EQ(rib.text(), "30006.00001.12345678901.89");
  EXPECT_EQ(rib.ValeurAEnregistrer(), "30006000011234567890189");
}

TEST(BankEditTest, Screenshot) {
  // The panel is on the stack and owns the edits as children, so they are deleted with it.
  QWidget panel;
  panel.setWindowTitle("Coordonnées bancaires");
  auto* form = new QFormLayout(&panel);
  auto* rib = new TZylRIBEdit(&panel);
  rib->Charger("30006000011234567890189");
  auto* iban = new TZylIBANEdit(&panel);
  // A refused IBAN, so that the picture includes the marker.
  iban->SetIBANFormate("DE88370400440532013000");
  auto* ligneIban = new QHBoxLayout;
  ligneIban->addWidget(iban, 1);
  ligneIban->addWidget(new TFrameHelpBIC(&panel));
  auto* either = new TZyl_IBAN_RIB_Edit(&panel);
  // The kind is chosen before loading, so that the value is taken as an IBAN.
  either->setIsIBAN(true);
  either->Charger("FR7630006000011234567890189");
  form->addRow("RIB", rib);
  form->addRow("IBAN", ligneIban);
  form->addRow("IBAN ou RIB", either);
  panel.resize(460, panel.sizeHint().height());
  panel.show();
  // The isVisible check that follows is true only once the panel is shown.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  EXPECT_TRUE(iban->LabelInvalide->isVisible());

  EXPECT_TRUE(SaveScreenshot(panel, QStringLiteral("bank_edits.png")));
}
