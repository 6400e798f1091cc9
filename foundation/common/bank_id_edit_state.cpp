/*
 * Keeps a bank identifier under edit as three texts: the stored value, the text shown for it on
 * loading, and the current text. Charger sets all three, while typing and conversions replace only
 * the current one. Comparing the current text with the loaded one tells whether the user changed
 * anything, and the checks and the saved value depend on that answer. Parsing and formatting are
 * left to TIBAN and TRIB, whose errors are caught here wherever a refused value must remain
 * visible.
 */
#include "foundation/common/bank_id_edit_state.h"

#include "foundation/common/bank_chars.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/iban.h"
#include "foundation/common/rib.h"
#include "platform/base/errors.h"

namespace {
bool estVide(const QString& text) { return text.trimmed().isEmpty(); }
}  // namespace

QChar BankIdEditState::MajusculeSaisie(QChar c) {
  return c >= u'a' && c <= u'z' ? QChar(c.unicode() - u'a' + u'A') : c;
}

bool BankIdEditState::ToucheDeclencheSeparateur(int key, Qt::KeyboardModifiers modifiers) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return true;
  return key >= Qt::Key_0 && key <= Qt::Key_9 && modifiers.testFlag(Qt::KeypadModifier);
}

QString BankIdEditState::SeparateurApres(const QString& text, bool isIBAN) {
  const qsizetype n = text.size();
  // Lengths count the blanks already inserted: 4, 9, 14 up to 39. At 39 there are 8 groups and 7
  // blanks; the eighth blank and 2 more characters make 42.
  if (isIBAN) {
    // FRkk BBBB ... every 5th place is a blank; 34 characters end at 42.
    return n >= 4 && n <= 39 && n % 5 == 4 ? QStringLiteral(" ") : QString();
  }
  // 5 is the bank, 11 adds a dot and 5 characters of branch, 23 adds a dot and 11 of account; the
  // key follows.
  return n == 5 || n == 11 || n == 23 ? QStringLiteral(".") : QString();
}

QString BankIdEditState::TexteApresTouche(const QString& text, int key, Qt::KeyboardModifiers modifiers) const {
  return ToucheDeclencheSeparateur(key, modifiers) ? text + SeparateurApres(text, isIBAN_) : text;
}

QString BankIdEditState::formate(const QString& text, bool grouped) const {
  return isIBAN_ ? TIBAN::FormatIBAN(text, grouped) : TRIB::FormatRIB(text, grouped, false);
}

bool BankIdEditState::regleAccepte(const QString& text) const {
  return isIBAN_ ? TIBAN::IsIBANValide(text) : TRIB::IsRIBValide(text);
}

void BankIdEditState::Charger(const QString& stored) {
  stocke_ = stored;
  texte_ = stored;
  if (!estVide(stored)) {
    try {
      texte_ = formate(stored, true);
    } catch (const Error&) {
    }
  }
  // Remembers the text as shown, not as stored, so that the grouping alone does not count as a
  // change.
  texteCharge_ = texte_;
}

void BankIdEditState::SetTexteFormate(const QString& text) {
  const QString propre = BankChars::upper(TIBAN::Nettoyer(text));
  try {
    texte_ = propre.isEmpty() ? QString() : formate(propre, true);
  } catch (const Error&) {
    texte_ = propre;
  }
}

void BankIdEditState::SetTexte(const QString& text) {
  // Widgets may hand back what TexteAffiche gave them; with the marker left in, an untouched value
  // would look modified.
  texte_ = text.endsWith(MarqueInvalide()) ? text.chopped(MarqueInvalide().size()) : text;
}

bool BankIdEditState::EstInvalide() const { return !estVide(texte_) && !regleAccepte(texte_); }

QString BankIdEditState::TexteAffiche() const { return EstInvalide() ? texte_ + MarqueInvalide() : texte_; }

// Differs from EstInvalide on purpose: a refused value that is still as loaded is flagged there
// but accepted here.
bool BankIdEditState::IsValid() const { return estVide(texte_) || !EstModifie() || regleAccepte(texte_); }

bool BankIdEditState::IsRIBValide() const {
  return estVide(texte_) || !EstModifie() || TRIB::IsRIBValide(texte_);
}

QString BankIdEditState::Erreur() const {
  return IsValid() ? QString() : GetLibelleType(false) + QStringLiteral(" incorrect");
}

QString BankIdEditState::ValeurAEnregistrer() const {
  // Must come first: a refused or oddly spaced stored value goes back character for character,
  // even when the user changed it and then restored it.
  if (!EstModifie()) return stocke_;
  if (estVide(texte_)) return QString();
  try {
    return formate(texte_, false);
  } catch (const Error&) {
    return BankChars::upper(TIBAN::Nettoyer(texte_));
  }
}

QString BankIdEditState::GetTexteFormate(bool grouped) const {
  if (estVide(texte_)) return QString();
  try {
    return formate(texte_, grouped);
  } catch (const Error&) {
    return QString();
  }
}

QString BankIdEditState::TexteEnSortie() const {
  // A text that is already a valid IBAN is left before the RIB check, so only a valid RIB in an
  // IBAN edit goes on to the conversion.
  if (!isIBAN_ || estVide(texte_) || TIBAN::IsIBANValide(texte_) || !TRIB::IsRIBValide(texte_)) return texte_;
  try {
    return ConvertirEnIBAN(texte_);
  } catch (const Error&) {
    // A default country a RIB cannot belong to: the RIB stays for the user to see.
    return texte_;
  }
}

QString BankIdEditState::GetIBAN() const {
  const QString propre = BankChars::upper(TIBAN::Nettoyer(texte_));
  // Errors pass through to the caller, unlike in TexteEnSortie, which falls back to the current
  // text.
  return isIBAN_ ? TIBAN::IBANToRIB(propre, true) : TIBAN::RIBToIBAN(propre, false, CodePaysDefaut());
}

QString BankIdEditState::GetLibelleType(bool avecArticle) const {
  if (avecArticle) return isIBAN_ ? QStringLiteral("l'IBAN") : QStringLiteral("le RIB");
  return isIBAN_ ? QStringLiteral("IBAN") : QStringLiteral("RIB");
}

QString BankIdEditState::ConvertirEnIBAN(const QString& rib) { return TIBAN::RIBToIBAN(rib, true, CodePaysDefaut()); }
