/*
 * Parses, checks and builds IBANs. Text is first brought to one compact upper-case form by
 * Normaliser; IsIBANValide tests that form, ending with the remainder by 97, and SetIBAN cuts it
 * into country, check digits and account number once it has passed. In the other direction
 * SetFromRIB computes the check digits for a RIB and puts the assembled text through the same
 * IsIBANValide. Both do whatever can raise before they assign a member, so a failure leaves the
 * object unchanged.
 */
#include "foundation/common/iban.h"

#include "foundation/common/bank_chars.h"
#include "foundation/common/iban_registry.h"
#include "platform/base/errors.h"

namespace {
constexpr int LongueurMax = 34;

using BankChars::isCapital;
using BankChars::isDigit;

// Remainder of a long decimal text by 97, digit by digit; -1 for a text that
// holds anything but digits.
int modulo97(QStringView digits) {
  int r = 0;
  for (QChar c : digits) {
    if (!isDigit(c)) return -1;
    // The remainder stays below 97, so an IBAN of any length fits an int: "123" goes 1, 12, then
    // 123 % 97 = 26.
    r = (r * 10 + (c.unicode() - u'0')) % 97;
  }
  return r;
}

bool isCountryCode(QStringView code) { return code.size() == 2 && isCapital(code[0]) && isCapital(code[1]); }
}  // namespace

TIBAN TIBAN::CreateFromIBAN(const QString& text) {
  TIBAN iban;
  iban.SetIBAN(text);
  return iban;
}

void TIBAN::SetIBAN(const QString& text) {
  if (!IsIBANValide(text)) throw Error(MessageInvalide());
  const QString n = Normaliser(text);
  std::optional<TRIB> rib;
  // Parsed into a local before any member changes: the RIB has a key of its own, which can be
  // wrong although the IBAN's remainder is right.
  if (n.startsWith(u"FR")) rib = TRIB::CreateFromRIB(n.mid(4));
  texte_ = text;
  codePays_ = n.left(2);
  cleIBAN_ = n.mid(2, 2);
  bban_ = n.mid(4);
  // For another country this is empty and clears the RIB of an earlier French IBAN.
  rib_ = std::move(rib);
}

QString TIBAN::GetIBAN(bool grouped) const {
  if (codePays_.isEmpty()) return QString();
  const QString compact = codePays_ + cleIBAN_ + bban_;
  return grouped ? Grouper(compact) : compact;
}

void TIBAN::SetFromRIB(const TRIB& rib, const QString& codePays) {
  const QString pays = codePays.trimmed().isEmpty() ? CodePaysDefaut() : BankChars::upper(codePays.trimmed());
  const int cle = CalculeCleIBAN(rib, pays);
  const QString bban = rib.GetRIB(false);
  const QString cleTexte = QStringLiteral("%1").arg(cle, 2, 10, QChar(u'0'));
  // 0 stands for a country code that is not two letters. The full check then catches a wrong
  // length: a RIB under DE makes 27 characters where 22 are required.
  if (cle == 0 || !IsIBANValide(pays + cleTexte + bban)) throw Error(MessageInvalide());
  codePays_ = pays;
  cleIBAN_ = cleTexte;
  bban_ = bban;
  texte_ = pays + cleTexte + bban;
  rib_ = rib;
}

const TRIB& TIBAN::RIB() const {
  // Static, so that the reference returned for a missing RIB stays valid.
  static const TRIB vide;
  return rib_ ? *rib_ : vide;
}

QString TIBAN::Normaliser(const QString& text) {
  QString n;
  n.reserve(text.size());
  for (QChar c : text)
    if (!c.isSpace() && c != u'.') n += c;
  // Upper-cased before the label test, so "iban" is dropped too. No valid IBAN is cut by this, as
  // its third and fourth characters are digits.
  n = BankChars::upper(n);
  // Printed bank details often carry the label in front of the number.
  if (n.startsWith(u"IBAN")) n.remove(0, 4);
  return n;
}

bool TIBAN::IsIBANValide(const QString& text) {
  const QString n = Normaliser(text);
  // Comes first: the tests below index the check digits directly, and 5 leaves at least one
  // character of account number.
  if (n.size() < 5 || n.size() > LongueurMax) return false;
  if (!isCountryCode(QStringView(n).left(2)) || !isDigit(n[2]) || !isDigit(n[3])) return false;
  for (QChar c : QStringView(n).mid(4))
    if (!isDigit(c) && !isCapital(c)) return false;
  // 00, 01 and 99 satisfy the remainder when 97, 98 or 02 would, but the
  // standard never issues them.
  const int cle = n.mid(2, 2).toInt();
  if (cle < 2 || cle > 98) return false;
  // Check digits agree for any two letters: a code no country holds is a typing error.
  if (!IsAssignedCountryCode(QStringView(n).left(2))) return false;
  const int longueur = IbanRegistryLength(QStringView(n).left(2));
  if (longueur != 0 && n.size() != longueur) return false;
  return ModuloIBAN(n) == 1;
}

int TIBAN::ModuloIBAN(const QString& text) {
  QString t = BankChars::upper(text);
  if (t.size() < 2 || !isCapital(t[0]) || !isCapital(t[1])) return 0;
  if (t.startsWith(u"IBAN")) t.remove(0, 4);
  // Country and check digits move to the end before the letters become numbers. A blank or dash
  // left in the text makes modulo97 answer -1, returned here as 0, which cannot pass for the 1 of
  // a right IBAN.
  const int r = modulo97(LettresEnChiffres(t.mid(4) + t.left(4)));
  return r < 0 ? 0 : r;
}

QString TIBAN::LettresEnChiffres(const QString& text) {
  QString out;
  out.reserve(text.size() * 2);
  for (QChar c : text) {
    if (isCapital(c))
      out += QString::number(c.unicode() - u'A' + 10);
    else
      out += c;
  }
  return out;
}

int TIBAN::CalculeCleIBAN(const TRIB& rib, const QString& codePays) {
  const QString pays = BankChars::upper(codePays.trimmed());
  if (!isCountryCode(pays)) return 0;
  // The remainder is taken with 00 in place of the check digits; adding 98 - r brings it to 98,
  // that is 1 modulo 97. RIB 30006000011234567890189 in FR leaves 22, hence the digits 76.
  const int r = modulo97(LettresEnChiffres(rib.GetRIB(false) + pays + QStringLiteral("00")));
  return r < 0 ? 0 : 98 - r;
}

QString TIBAN::RIBToIBAN(const QString& rib, bool grouped, const QString& codePays) {
  TIBAN iban;
  iban.SetFromRIB(TRIB::CreateFromRIB(rib), codePays);
  return iban.GetIBAN(grouped);
}

QString TIBAN::IBANToRIB(const QString& iban, bool formatted) {
  if (iban.isEmpty()) return QString();
  QString rib = iban;
  // The first character alone decides between IBAN and RIB; the check digits are dropped without
  // being verified.
  if (BankChars::isLetter(iban[0])) {
    rib.clear();
    for (QChar c : iban)
      if (!c.isSpace() && c != u'.') rib += c;
    rib = rib.mid(4);
  }
  return formatted ? TRIB::FormatRIB(rib, true, false) : rib;
}

QString TIBAN::FormatIBAN(const QString& text, bool grouped) { return CreateFromIBAN(text).GetIBAN(grouped); }

bool TIBAN::IsIBANFrancais(const QString& text) { return BankChars::upper(text.left(2)) == u"FR"; }

QString TIBAN::Nettoyer(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (BankChars::isAlnum(c)) out += c;
  return out;
}

QString TIBAN::Grouper(const QString& compact) {
  QString out;
  out.reserve(compact.size() + compact.size() / 4);
  for (qsizetype i = 0; i < compact.size(); i += 4) {
    if (i > 0) out += u' ';
    out += QStringView(compact).mid(i, 4);
  }
  return out;
}
