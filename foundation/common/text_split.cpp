/*
 * Cuts a text into pieces at a one-character separator, joins pieces again and tidies single
 * fields. The item getters run the whole split untrimmed and then pick one piece, so each call
 * costs a full pass. Nothing is kept between calls.
 */
#include "foundation/common/text_split.h"
#include "foundation/common/text_routines.h"

QStringList ExplodeString(const QString& separator, const QString& text, bool trim) {
  QStringList pieces;
  const bool single = separator.size() == 1;
  const QChar sep = single ? separator[0] : QChar();
  QString piece;
  auto push = [&] {
    pieces.append(trim ? TrimAnsi(piece) : piece);
    piece.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (single && c == sep) {
      push();
    } else {
      piece += c;
      // A final separator takes the other branch, so "a;" gives one piece and not two.
      if (i == text.size() - 1) push();
    }
  }
  return pieces;
}

QString ImplodeString(const QString& separator, const QStringList& items) { return items.join(separator); }

QString GetExplodeItem(int index, const QString& separator, const QString& text) {
  const QStringList pieces = ExplodeString(separator, text, false);
  return index >= 0 && index < pieces.size() ? pieces[index] : QString();
}

QString GetFirstExplodeItem(const QString& separator, const QString& text) { return GetExplodeItem(0, separator, text); }

QString CapitaliserTexte(const QString& text) {
  QString out = TrimAnsi(text.toLower());
  if (!out.isEmpty() && out[0].unicode() >= 'a' && out[0].unicode() <= 'z') out[0] = UpCaseAscii(out[0]);
  return out;
}

QString EnleverCaractereEncadrant(const QString& text, QChar c) {
  QString out = text;
  if (out.startsWith(c)) out.remove(0, 1);
  // An earlier occurrence protects the last one: a"b" keeps its final quote, while abc" loses it.
  if (!out.isEmpty() && out.indexOf(c) == out.size() - 1) out.chop(1);
  return out;
}
