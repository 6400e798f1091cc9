#pragma once
// Amounts as typed, shown, written to files and rounded to the cent, and the
// booleans as the database stores them. Amounts are Money; a computation
// finer than four decimals (a share, a percentage of an amount) is given as
// a MontantExact so that its rounding to the cent stays exact.
#include "platform/base/money.h"
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <optional>

// numerator / denominator units, exactly (denominator > 0 after normalising).
struct MontantExact {
  __int128 numerateur = 0;
  __int128 denominateur = 1;

  MontantExact() = default;
  // Implicit: every amount is an exact amount.
  MontantExact(Money m) : numerateur(m.raw()), denominateur(Money::Scale) {}
  static MontantExact fraction(__int128 numerator, __int128 denominator);
  // amount × numerator / denominator, e.g. a third of a fee.
  static MontantExact produit(Money amount, std::int64_t numerator, std::int64_t denominator);
  // A decimal text with any number of decimals ("1.2300004", "-0,5"); nullopt when unreadable.
  static std::optional<MontantExact> parse(QStringView text);
};

// Lenient reading of a typed amount, called on every keystroke: keeps the
// digits and '-', takes ',' and '.' as the decimal separator and drops
// everything else ("12,50 €" -> 12.5); 0 when nothing readable is left
// ("1.234,56" has two separators: 0).
Money StrToFloatSouple(const QString& text);
// For validation points: the same reading, but nullopt instead of 0 when the
// text is blank, does not convert, or holds anything other than digits,
// signs, separators, blanks and currency signs ("12a5" is refused, not 125).
std::optional<Money> StrToFloatSoupleVerifie(const QString& text);

// Two decimals in the user's locale, with group separators: "1 234,50".
QString MontantToStr(Money amount);
QString MontantToStr2(Money amount);
// The given decimals with '.' and the group separator of the system locale
// (never '.' itself). Halves round away from zero, as the number format
// always has; a double is first taken to 15 significant digits.
QString FloatToStrPoint(double value, int decimals);
QString FloatToStrPoint(Money value, int decimals);
// The form of amounts in bank and export files: "1234.50", never a sign nor
// a group separator, whatever the locale (-1234.5 -> "1234.50").
QString MontantToStrPoint(Money amount);

// Round(x × 100) / 100, halves to the even cent: 0.125 -> 0.12, 0.375 -> 0.38.
Money ArrondiMonetaire(const MontantExact& x);
// The cent below, unless x lies at most 0.001 cent under the next cent
// (hundredfold 123.9995 -> 1.24, 123.998 -> 1.23).
Money ArrondiInferieur(const MontantExact& x);
// The cent above, unless x lies at most 0.001 cent over a cent
// (1.2300004 -> 1.23, 1.231 -> 1.24).
Money ArrondiSuperieur(const MontantExact& x);
// 1: ArrondiInferieur, 3: ArrondiSuperieur, any other: ArrondiMonetaire.
Money ArrondiSelonMode(int mode, const MontantExact& x);
// Truncated to the thousandth, toward zero.
Money TronqueMillieme(const MontantExact& x);
// The rounding rules of the whole installation: PARAMETERS general/ArrondiVrai
// and general/ArrondiVraiRemisePrincipe of "<GLOBAL>", published once by the
// start-up (foundation/data/regles_arrondi.h) so that every workstation, and
// the database's ARRONDI_MONTANT, count the same cents. Both off (the cent
// below) until published. ArrondiMontant (constants.h) rounds by the first:
// ArrondiMonetaire when on, else ArrondiInferieur.
void SetReglesArrondi(bool arrondiVrai, bool arrondiVraiRemisePrincipe);
bool RegleArrondiVrai();
bool RegleArrondiVraiRemisePrincipe();
// ArrondiMontant of a quotient or a product kept exact until this one rounding.
Money ArrondiMontant(const MontantExact& amount);

// |x| truncated, a value within a millionth under a whole number counting as
// that number (2.9999999 -> 3, 2.5 -> 2, -3.7 -> -3).
int PartieEntiere(double x);

Money IfThenFloat(bool condition, Money first, Money second);
double IfThenFloat(bool condition, double first, double second);

int BoolToInt(bool value);
// "1" / "0": booleans written into SQL text.
QString BoolToStr10(bool value);
// Three-state settings: 1 yes, 2 no (0 is "not set").
int BoolToOuiNon(bool value);
bool OuiNonToBool(int value);
