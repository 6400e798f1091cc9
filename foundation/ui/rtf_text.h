#pragma once
// Rich Text Format as the result windows keep their documents: written as
// plain lines in one font, read back as plain text. The reader takes the
// text of ordinary documents too (WordPad, the family's older results):
// paragraphs, tabs, \'xx in Windows-1252 and \uN; font, colour, style and
// other tables and pictures are skipped.
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

namespace Rtf {
// One paragraph per line, in a monospace ("Courier New") or proportional
// ("Arial") font of the given size.
QByteArray fromPlainText(const QString& text, bool monospace = true, int pointSize = 10);
QString toPlainText(QByteArrayView rtf);
// The data starts as an RTF document does ("{\rtf").
bool looksLikeRtf(QByteArrayView data);
}  // namespace Rtf
