#include "foundation/common/rib.h"

#include "foundation/common/bank_chars.h"
#include "platform/base/errors.h"

namespace {
constexpr int LongueurBanque = 5;
constexpr int LongueurGuichet = 5;
constexpr int LongueurCompte = 11;
constexpr int LongueurCle = 2;

using BankChars::isCapital;
using BankChars::isDigit;

bool isSeparator(QChar c) { return c == u' ' || c == u'.'; }

bool allDigits(const QString& s) {
  for (QChar c : s)
    if (!isDigit(c)) return false;
  return true;
}

// The account letters count as the digits printed beside them on the old
// telephone-style tables: A and J are 1, B K S are 2 ... I R Z are 9.
QChar compteEnChiffre(QChar c) {
  if (!isCapital(c)) return c;
  const int n = c.unicode() - u'A';
  return QChar(c <= u'R' ? u'1' + n % 9 : u'2' + n % 9);
}
}  // namespace

bool TRIB::DecoupeRIB(const QString& text, QString& banque, QString& guichet, QString& compte, QString& cle,
                      bool pad) {
  banque.clear();
  guichet.clear();
  compte.clear();
  cle.clear();

  // One pass: each part takes characters until a separator or until it is
  // full; separators between parts are skipped; the key takes what is left.
  enum class Etat { Debut, Banque, ApresBanque, Guichet, ApresGuichet, Compte, ApresCompte, Cle };
  Etat etat = Etat::Debut;
  for (QChar c : text) {
    switch (etat) {
      case Etat::Debut:
        if (c == u' ') break;
        etat = Etat::Banque;
        [[fallthrough]];
      case Etat::Banque:
        if (isSeparator(c)) {
          etat = Etat::ApresBanque;
        } else if (banque.size() < LongueurBanque) {
          banque += c;
        } else {
          guichet += c;
          etat = Etat::Guichet;
        }
        break;
      case Etat::ApresBanque:
        if (isSeparator(c)) break;
        guichet += c;
        etat = Etat::Guichet;
        break;
      case Etat::Guichet:
        if (isSeparator(c)) {
          etat = Etat::ApresGuichet;
        } else if (guichet.size() < LongueurGuichet) {
          guichet += c;
        } else {
          compte += c;
          etat = Etat::Compte;
        }
        break;
      case Etat::ApresGuichet:
        if (isSeparator(c)) break;
        compte += c;
        etat = Etat::Compte;
        break;
      case Etat::Compte:
        if (isSeparator(c)) {
          etat = Etat::ApresCompte;
        } else if (compte.size() < LongueurCompte) {
          compte += c;
        } else {
          cle += c;
          etat = Etat::Cle;
        }
        break;
      case Etat::ApresCompte:
        if (isSeparator(c)) break;
        cle += c;
        etat = Etat::Cle;
        break;
      case Etat::Cle:
        if (c == u' ') break;
        if (cle.size() == LongueurCle) return false;
        cle += c;
        break;
    }
  }

  if (pad) {
    banque = banque.rightJustified(LongueurBanque, u'0');
    guichet = guichet.rightJustified(LongueurGuichet, u'0');
    compte = compte.rightJustified(LongueurCompte, u'0');
    cle = cle.rightJustified(LongueurCle, u'0');
    return true;
  }
  return banque.size() == LongueurBanque && guichet.size() == LongueurGuichet && compte.size() == LongueurCompte &&
         cle.size() == LongueurCle;
}

bool TRIB::CleRIBValide(const QString& banque, const QString& guichet, const QString& compte, const QString& cle) {
  if (banque.size() != LongueurBanque || guichet.size() != LongueurGuichet || compte.size() != LongueurCompte ||
      cle.size() != LongueurCle)
    return false;
  // The key arithmetic gives a meaning to any character; only the characters
  // a RIB can hold may take part, or a '.' in the key could pass.
  if (!allDigits(banque) || !allDigits(guichet) || !allDigits(cle)) return false;
  for (QChar c : compte)
    if (!isDigit(c) && !isCapital(c)) return false;
  if (banque == u"00000" && guichet == u"00000" && compte == u"00000000000" && cle == u"00") return false;

  // The key is 97 - (N x 100 mod 97), N the bank, branch and account run
  // together: from 1 to 97. Only that key is taken; a remainder of 0 over
  // the key as well would also take 00 for 97, 98 for 01 and 99 for 02.
  int r = 0;
  auto lire = [&r](QChar c) { r = (r * 10 + (c.unicode() - u'0')) % 97; };
  for (QChar c : banque) lire(c);
  for (QChar c : guichet) lire(c);
  for (QChar c : compte) lire(compteEnChiffre(c));
  r = (r * 100) % 97;
  return cle.toInt() == 97 - r;
}

bool TRIB::CleRIBValide() const { return CleRIBValide(banque_, guichet_, compte_, cle_); }

void TRIB::SetRIB(const QString& text) {
  QString t;
  t.reserve(text.size());
  for (QChar c : text)
    if (!c.isSpace()) t += c;
  // Account letters are capitals on every printed RIB; a value keyed or
  // imported in lower case is the same account.
  t = BankChars::upper(t);

  QString prefixe;
  if (t.size() >= 2 && isCapital(t[0]) && isCapital(t[1])) {
    prefixe = t.left(4);
    t.remove(0, 4);
  }
  QString banque, guichet, compte, cle;
  if (t.isEmpty() || !DecoupeRIB(t, banque, guichet, compte, cle, false) ||
      !CleRIBValide(banque, guichet, compte, cle))
    throw Error(MessageInvalide());
  prefixeIBAN_ = prefixe;
  banque_ = banque;
  guichet_ = guichet;
  compte_ = compte;
  cle_ = cle;
}

QString TRIB::GetRIB(bool withDots) const {
  const QString sep = withDots ? QStringLiteral(".") : QString();
  return banque_ + sep + guichet_ + sep + compte_ + sep + cle_;
}

TRIB TRIB::CreateFromRIB(const QString& text) {
  TRIB rib;
  rib.SetRIB(text);
  return rib;
}

bool TRIB::IsRIBValide(const QString& text) {
  try {
    TRIB rib;
    rib.SetRIB(text);
    return true;
  } catch (const Error&) {
    return false;
  }
}

QString TRIB::FormatRIB(const QString& text, bool withDots, bool withoutKey) {
  const TRIB rib = CreateFromRIB(text);
  if (!withoutKey) return rib.GetRIB(withDots);
  const QString sep = withDots ? QStringLiteral(".") : QString();
  return rib.banque_ + sep + rib.guichet_ + sep + rib.compte_;
}
