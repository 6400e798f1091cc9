// Recovery of a RIB or an IBAN from the text the optical pen program types.
// The pen reads the vertical bars printed between the groups of bank details
// as 1, I or J, and may pick up a character or two beyond either end; the
// readings below try the likely damages in turn and keep the first that
// checks.
#include "foundation/common/bank_chars.h"
#include "foundation/common/iban.h"
#include "foundation/common/rib.h"

#include <initializer_list>

namespace {
constexpr int LongueurRIB = 23;
constexpr int LongueurIBANFrancais = 27;

using BankChars::isDigit;
using BankChars::isLetter;

// A bar printed before the first group.
bool commenceParBarre(const QString& d) {
  return !d.isEmpty() && (d[0] == u'1' || d[0] == u'I' || d[0] == u'J');
}

// The text without the given 1-based positions, cut to its first `longueur`.
QString sansPositions(const QString& d, std::initializer_list<int> positions, int longueur) {
  QString out;
  for (qsizetype i = 0; i < d.size() && out.size() < longueur; ++i) {
    bool drop = false;
    for (int p : positions) drop = drop || p == i + 1;
    if (!drop) out += d[i];
  }
  return out;
}

// The window of `longueur` characters ending `recul` characters before the
// end; the first window takes all of a shorter text.
QString fenetre(const QString& d, int longueur, int recul) {
  return d.mid(qMax<qsizetype>(0, d.size() - longueur - recul), longueur);
}

// Bank, branch, account and key picked out of the text: the bars are skipped
// wherever they fall since the bank, branch and key are digits only.
QString lectureParGroupes(const QString& d) {
  QString banque, guichet, compte, cle;
  for (QChar c : d) {
    if (banque.size() < 5) {
      if (isDigit(c)) banque += c;
    } else if (guichet.size() < 5) {
      if (isDigit(c)) guichet += c;
    } else if (compte.size() < 11) {
      if (isDigit(c) || (!compte.isEmpty() && isLetter(c))) compte += c;
    } else if (cle.size() < 2) {
      if (isDigit(c)) cle += c;
    } else {
      break;
    }
  }
  return banque + guichet + compte + cle;
}
}  // namespace

QString TRIB::ExtraireRIB(const QString& text) {
  if (text.size() < LongueurRIB) return text;
  if (IsRIBValide(text)) return text;

  const QString d = BankChars::upper(TIBAN::Nettoyer(text));
  const qsizetype n = d.size();
  for (int recul = 0; recul <= 3; ++recul) {
    if (recul > 0 && n <= LongueurRIB + recul - 1) break;
    const QString candidat = fenetre(d, LongueurRIB, recul);
    if (IsRIBValide(candidat)) return candidat;
  }

  if (n >= 26) {
    const bool barreEnTete = n > 26 && commenceParBarre(d);
    const QString lectures[] = {
        barreEnTete ? sansPositions(d, {1, 7, 13, 25}, LongueurRIB) : sansPositions(d, {6, 12, 24}, LongueurRIB),
        barreEnTete ? sansPositions(d, {1, 7, 13}, LongueurRIB) : sansPositions(d, {6, 12}, LongueurRIB),
        barreEnTete ? sansPositions(d, {1, 7}, LongueurRIB) : sansPositions(d, {6}, LongueurRIB),
    };
    for (const QString& candidat : lectures)
      if (IsRIBValide(candidat)) return candidat;
  }

  return lectureParGroupes(d);
}

QString TIBAN::ExtraireIBAN(const QString& text, bool forceFR) {
  QString t = BankChars::upper(text);
  if (const qsizetype i = t.indexOf(u"IBAN"); i >= 0) t.remove(i, 4);
  if (const qsizetype i = t.indexOf(u"FR"); i > 0) t = t.mid(i);
  if (forceFR) {
    if (t.size() > 0 && isLetter(t[0])) t[0] = u'F';
    if (t.size() > 1 && isLetter(t[1])) t[1] = u'R';
  }
  if (IsIBANValide(t)) return t;
  if (t.size() < LongueurIBANFrancais) return t;

  const QString d = BankChars::upper(Nettoyer(text));
  const qsizetype n = d.size();
  for (int recul = 0; recul <= 3; ++recul) {
    if (recul > 0 && n <= LongueurIBANFrancais + recul - 1) break;
    const QString candidat = fenetre(d, LongueurIBANFrancais, recul);
    if (IsIBANValide(candidat)) return candidat;
  }

  if (n >= 33) {
    const QString candidat = n > 33 && commenceParBarre(d)
                                 ? sansPositions(d, {1, 6, 11, 16, 21, 26, 31}, LongueurIBANFrancais)
                                 : sansPositions(d, {5, 10, 15, 20, 25, 30}, LongueurIBANFrancais);
    if (IsIBANValide(candidat)) return candidat;
  }
  return text;
}
