#pragma once
// The texts an outside access system reads for a badge number: the
// proximity coding written on the family's cards, the identifier the
// Dialog 900 door controller derives from it, and the card text of an STID
// Mobile ID virtual badge. Each ends with the maker's check digit.
#include <QtCore/QString>

// The last n characters of n copies of `c` followed by the text: the text
// filled on the left to exactly n characters (a longer text keeps its end).
QString PadGaucheCar(const QString& texte, int n, QChar c);
// The digits followed by their check digit: weight 2 on even positions and
// 1 on odd ones counted from the left, tens and units of each product
// summed, (10 - sum mod 10) mod 10. Raises Error on a non-digit.
QString AjouterCleZyl(const QString& chiffres);
// The value of a text of hexadecimal digits 0-9 and A-F; raises Error on
// any other character or a value past 64 bits.
qint64 HexVersEntier(const QString& texte);
// "00001", the number on 4 digits, its check digit (10 characters).
QString CodageProx(int badge);
// The proximity coding read as hexadecimal.
qint64 IdentifiantDialog900(int badge);
// "22", the number on 6 digits, its check digit (9 characters).
QString CarteVirtuelle(int badge);
