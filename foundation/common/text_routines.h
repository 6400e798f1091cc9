#pragma once
// Text routines shared by every part of the client: cleaning typed names and
// file contents, folding accents, small conversions. "A letter" means A-Z or
// a-z; accented letters count only after folding. A fill character of
// QChar(0) means "drop the character".
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariant>
#include <cstdint>

QString StrGauche(const QString& text, qsizetype n);
QString StrDroite(const QString& text, qsizetype n);
QString RepeteCar(quint16 n, QChar c);
// Exactly n characters: cut on the right, or completed with the fill character.
QString PadDroite(const QString& text, quint16 n, QChar fill);
// Exactly n characters: the last n of the text, or filled on the left.
QString PadGauche(const QString& text, quint16 n, QChar fill);
QChar UpCaseAscii(QChar c);

// "élève" -> "ELEVE". With lettersOnly, anything that is not A-Z once folded
// becomes `fill` (or is dropped).
QString MajusculeSansAccent(const QString& text, bool lettersOnly = false, QChar fill = QChar(0));
// "élève" -> "eleve", case kept.
QString SansAccent(const QString& text, bool lettersOnly = false, QChar fill = QChar(0));
// Text read from an old DOS file: each character taken as its byte and sent
// through the DOS-to-ANSI table of the family's programs.
void DosToAnsi(QByteArray& bytes);
void DosToAnsi(QString& text);

QString LettresSeules(const QString& text);
QString LettresSeulesStr(const QString& text);
QString LettresOuCar(const QString& text, QChar fill);
QString ChiffresSeuls(const QString& text);
QString AlphaNumOuCar(const QString& text, QChar fill);
bool IsAlphaNum(QChar c);
bool SansChiffre(const QString& text);
QString SansEspaces(const QString& text);
QString SansEspaces2(const QString& text);
// Removes every character found in `characters`.
QString SupprimeCaracteresSet(const QString& text, QStringView characters);
QString SupprimeCaracteres(const QString& text, QStringView characters);
QString AsciiImprimable(const QString& text);
QString SansCaracteresControle(const QString& text);
bool IsCaractereControle(QChar c);
// Control characters as "#13" (or "(#13)").
QString NomCaractere(QChar c, bool brackets = false);
QString CaracteresControleVisibles(const QString& text);
QString SlashToPoint(const QString& text);
QChar SigneEuro();
QString EntreGuillemets(const QString& text);
QString TrimGuillemets(const QString& text);
QString SansGuillemets(const QString& text);
// Names compared on their letters only (blanks, hyphens, accents skipped);
// n > 0 limits the comparison to the first n positions; n <= 0 also requires
// equal lengths.
bool ComparerLettres(const QString& name1, const QString& name2, int n = 0);
QString IfThenStr(bool condition, const QString& first, const QString& second);
// The text (untrimmed) holding the smaller / larger integer; the second on a
// tie. A text that is not an integer raises Error.
QString MinStrEntier(const QString& text1, const QString& text2);
QString MaxStrEntier(const QString& text1, const QString& text2);
// Hexadecimal digits accumulated, any other character skipped, 32-bit wrap.
int HexToInt(const QString& text);
int HexStrToInt(const QString& text);
// Strict: raises Error when the text is not a hexadecimal number.
std::int64_t HexToInt64(const QString& text);
QString Int64ToHex(std::int64_t value, int minDigits);
int VariantToInt(const QVariant& value);
// Trims blanks and control characters at both ends, as the family's
// programs have always trimmed.
QString TrimAnsi(const QString& text);
// n characters drawn from an alphabet without o, O and 0 (portal passwords).
QString CodeAleatoire(int n);

struct TString {
  enum ReplaceFlag { ReplaceAll = 1, IgnoreCase = 2 };
  // Without caseSensitive both texts are compared with A-Z upper-cased.
  static bool Contient(const QString& part, const QString& text, bool caseSensitive);
  // The first occurrence only unless ReplaceAll is given.
  static QString Remplace(const QString& text, const QString& pattern, const QString& replacement, int flags);
};
