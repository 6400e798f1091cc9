/*
 * Checks the bank identifier edit without any widget, by typing key by key, loading stored values,
 * replacing them and leaving the edit. Typing goes through a helper that replays the press and
 * release of each key. The other tests drive one state object through successive texts, so later
 * expectations depend on what was loaded first. Valid and refused samples often differ by a single
 * check digit.
 */
#include "foundation/common/bank_id_edit_state.h"

#include "foundation/common/bank_settings.h"
#include "platform/testing/qt_printers.h"
#include "platform/base/errors.h"

#include <gtest/gtest.h>

namespace {
// Types the text key by key as the edit does: upper-casing on press, the
// separator on release.
QString taper(const BankIdEditState& etat, const QString& touches, bool pave) {
  // Holds the growing text itself, since TexteApresTouche returns the new text and leaves the
  // state unchanged.
  QString texte;
  for (QChar c : touches) {
    const QChar tape = BankIdEditState::MajusculeSaisie(c);
    texte += tape;
    // Works for letters and digits only: upper-casing first puts a letter at 0 to 25 from 'A', so
    // 'm' gives Key_M. Any other character would yield a meaningless key code.
    const int touche = tape.isDigit() ? Qt::Key_0 + tape.digitValue() : Qt::Key_A + (tape.unicode() - u'A');
    texte = etat.TexteApresTouche(texte, touche, pave && tape.isDigit() ? Qt::KeypadModifier : Qt::NoModifier);
  }
  return texte;
}
}  // namespace

TEST(BankIdTypingTest, KeypadDigitsAndLettersBringTheSeparators) {
  const BankIdEditState rib(false);
  EXPECT_EQ(taper(rib, "12345", true), "12345.");
  // The same digits from the main keyboard bring no dot, so the modifier alone makes the
  // difference.
  EXPECT_EQ(taper(rib, "12345", false), "12345");
  EXPECT_EQ(taper(rib, "20041010050500013m02606", true), "20041.01005.0500013M026.06");

  const BankIdEditState iban(true);
  EXPECT_EQ(taper(iban, "fr1420041010050500013m02606", true), "FR14 2004 1010 0505 0001 3M02 606");
  EXPECT_EQ(taper(iban, "mt84malt011000012345mtlcast001s", true), "MT84 MALT 0110 0001 2345 MTLC AST0 01S");
  // The longest IBANs: a blank after the 8th group too.
  EXPECT_EQ(taper(iban, QString(34, u'A'), false).count(u' '), 8);
  // The fourth character completes a group, but it is a main keyboard digit, so no blank follows.
  EXPECT_EQ(taper(iban, "FR14", false), "FR14");
  EXPECT_EQ(taper(iban, "MT84MALT", true), "MT84 MALT ");  // the T is a letter key
  EXPECT_EQ(BankIdEditState::MajusculeSaisie(u'é'), u'é');
}

TEST(BankIdEditStateTest, ValidStoredValueIsShownGroupedAndSavedAsStored) {
  BankIdEditState etat(true);
  etat.Charger("FR7630006000011234567890189");
  EXPECT_EQ(etat.Texte(), "FR76 3000 6000 0112 3456 7890 189");
  EXPECT_FALSE(etat.EstInvalide());
  EXPECT_FALSE(etat.EstModifie());
  // The text is shown with blanks, yet the stored form without them comes back because nothing was
  // changed.
  EXPECT_EQ(etat.ValeurAEnregistrer(), "FR7630006000011234567890189");
  EXPECT_EQ(etat.GetTexteFormate(false), "FR7630006000011234567890189");

  etat.SetTexte("de89 3704 0044 0532 0130 00");
  EXPECT_TRUE(etat.IsValid());
  EXPECT_EQ(etat.ValeurAEnregistrer(), "DE89370400440532013000");
  etat.SetTexte("");
  EXPECT_TRUE(etat.IsValid());
  // Emptying is a real change here, as the loaded text was not empty; the stored value must not
  // reappear.
  EXPECT_EQ(etat.ValeurAEnregistrer(), "");
}

TEST(BankIdEditStateTest, RefusedStoredValueIsFlaggedNeverEmptied) {
  for (bool isIBAN : {true, false}) {
    SCOPED_TRACE(isIBAN ? "IBAN" : "RIB");
    // Passed unchecked by an older release, refused now.
    const QString stocke =
        isIBAN ? QStringLiteral("DE88370400440532013000") : QStringLiteral("30006000011234567890188");
    // Both samples fail on their check digits alone: 88 where 89 would be accepted.
    BankIdEditState etat(isIBAN);
    etat.Charger(stocke);
    EXPECT_EQ(etat.Texte(), stocke);
    EXPECT_TRUE(etat.EstInvalide());
    EXPECT_EQ(etat.TexteAffiche(), stocke + " INVALIDE");
    EXPECT_TRUE(etat.IsValid());  // saving the record unchanged is never blocked
    EXPECT_EQ(etat.Erreur(), "");
    EXPECT_EQ(etat.ValeurAEnregistrer(), stocke);

    // The widget hands back its text with the marker shown inside it.
    etat.SetTexte(etat.TexteAffiche());
    // The marker is stripped, so the text equals the loaded one again and the record can still be
    // saved.
    EXPECT_FALSE(etat.EstModifie());
    EXPECT_EQ(etat.ValeurAEnregistrer(), stocke);

    // Typed over with another refused value: now the check stops the form.
    etat.SetTexte(stocke + "1");
    EXPECT_FALSE(etat.IsValid());
    EXPECT_EQ(etat.Erreur(), isIBAN ? "IBAN incorrect" : "RIB incorrect");
    EXPECT_FALSE(etat.ValeurAEnregistrer().contains("INVALIDE"));
    // Nothing can be printed for a refused text, so this is empty, whereas ValeurAEnregistrer
    // still returns its letters and digits.
    EXPECT_EQ(etat.GetTexteFormate(true), "");
  }
}

TEST(BankIdEditStateTest, SetTexteFormate) {
  BankIdEditState rib(false);
  rib.SetTexteFormate("30006 00001 12345678901 89");
  EXPECT_EQ(rib.Texte(), "30006.00001.12345678901.89");
  rib.SetTexteFormate("30006-00001-12345678901-88");
  // The key 88 is refused, so the dashes go and no dots are put in.
  EXPECT_EQ(rib.Texte(), "30006000011234567890188");
  EXPECT_TRUE(rib.EstInvalide());
  // No record was loaded, so the loaded text is empty and this one counts as modified; the
  // tolerance for stored values does not apply.
  EXPECT_FALSE(rib.IsValid());
  rib.SetTexteFormate("");
  EXPECT_EQ(rib.Texte(), "");
}

TEST(BankIdEditStateTest, LeavingAnIBANEditHoldingARIBConvertsIt) {
  BankIdEditState iban(true);
  iban.SetTexte("30006.00001.12345678901.89");
  EXPECT_EQ(iban.TexteEnSortie(), "FR76 3000 6000 0112 3456 7890 189");
  iban.SetTexte("30006.00001.12345678901.88");
  // An invalid RIB is not converted but left as typed, dots included.
  EXPECT_EQ(iban.TexteEnSortie(), "30006.00001.12345678901.88");
  {
    // A default country a RIB cannot belong to: the RIB stays.
    ScopedBankSettings allemagne(true, "DE");
    iban.SetTexte("30006.00001.12345678901.89");
    // The RIB itself is valid; it is the conversion that raises for this country, and the error is
    // absorbed.
    EXPECT_EQ(iban.TexteEnSortie(), "30006.00001.12345678901.89");
  }
  BankIdEditState rib(false);
  rib.SetTexte("30006.00001.12345678901.89");
  // The conversion belongs to IBAN edits; in a RIB edit the same valid text stays.
  EXPECT_EQ(rib.TexteEnSortie(), "30006.00001.12345678901.89");
}

TEST(BankIdEditStateTest, OtherFormAndLabels) {
  BankIdEditState iban(true);
  iban.SetTexte("FR76 3000 6000 0112 3456 7890 189");
  EXPECT_EQ(iban.GetIBAN(), "30006.00001.12345678901.89");
  EXPECT_EQ(iban.GetLibelleType(true), "l'IBAN");
  EXPECT_EQ(iban.GetLibelleType(false), "IBAN");

  BankIdEditState rib(false);
  rib.SetTexte("30006.00001.12345678901.89");
  // The IBAN comes run together here, while leaving an IBAN edit gives it in groups.
  EXPECT_EQ(rib.GetIBAN(), "FR7630006000011234567890189");
  EXPECT_EQ(rib.GetLibelleType(true), "le RIB");
  rib.SetTexte("30006.00001.12345678901.88");
  // The same refused key raises when the other form is asked for, but is only reported as false by
  // the check.
  EXPECT_THROW(rib.GetIBAN(), Error);
  EXPECT_FALSE(rib.IsRIBValide());
}
