#pragma once
// Windows-1252, the code page of the family's Windows programs and of the
// files exchanged with them.
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringView>

namespace Win1252 {
QString decode(QByteArrayView bytes);
// Characters with no Windows-1252 code become `replacement`.
QByteArray encode(QStringView text, char replacement = '?');
bool canEncode(QStringView text);
// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), else Windows-1252.
QString decodeUtf8OrWin1252(QByteArrayView bytes);
}
