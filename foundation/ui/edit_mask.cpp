/*
 * Translates classic edit masks to Qt input masks, and reduces the text shown by a masked edit to
 * the value for its field. The first step splits the mask into its three fields and converts the
 * first one character by character; the second reads the resulting Qt mask again to tell literal
 * positions from typed ones. The save flag and blank character found in the first step steer the
 * second, so both need the same QtEditMask.
 */
#include "foundation/ui/edit_mask.h"
#include <QtCore/QStringList>

namespace {
// Characters Qt reads as mask commands; as literals they need a backslash.
bool isQtMaskCommand(QChar c) { return QStringView(u"AaNnXx90Dd#HhBb><![]{}\\;").contains(c); }

// Adds one literal character to the Qt mask: "N" becomes "\N", while "-" goes in unchanged.
void literal(QString& out, QChar c) {
  if (isQtMaskCommand(c)) out += QLatin1Char('\\');
  out += c;
}

// The fields of the classic mask, split on the semicolons that are not escaped.
QStringList fields(const QString& mask) {
  QStringList out{QString()};
  for (qsizetype i = 0; i < mask.size(); ++i) {
    const QChar c = mask[i];
    // In the first field a backslash and its next character are copied as a pair, so "\;" does not
    // end the field; the pair is resolved later, during conversion. In the other fields a
    // backslash is an ordinary character.
    if (c == QLatin1Char('\\') && i + 1 < mask.size() && out.size() == 1) {
      out.last() += c;
      out.last() += mask[++i];
    } else if (c == QLatin1Char(';') && out.size() < 3) {
      out << QString();
    } else {
      out.last() += c;
    }
  }
  return out;
}
}  // namespace

QtEditMask QtInputMaskFromEditMask(const QString& editMask) {
  QtEditMask result;
  const QStringList parts = fields(editMask);
  // Only "0" turns the saving of literals off; a missing field or any other text keeps the
  // default.
  if (parts.size() > 1 && parts[1].trimmed() == QLatin1String("0")) result.saveLiterals = false;
  if (parts.size() > 2 && !parts[2].isEmpty()) result.blank = parts[2][0];

  const QString& mask = parts[0];
  QString out;
  for (qsizetype i = 0; i < mask.size(); ++i) {
    const QChar c = mask[i];
    switch (c.unicode()) {
      case '\\':
        // The escaped character goes through literal(), which escapes it again only where Qt needs
        // it. A backslash at the very end has nothing to escape and is dropped.
        if (i + 1 < mask.size()) literal(out, mask[++i]);
        break;
      case '!': break;
      case '<':
        // "<>" must be recognised as a pair before a single "<", so "<l<>l" becomes "<a!a".
        if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
          out += QLatin1Char('!');
          ++i;
        } else {
          out += QLatin1Char('<');
        }
        break;
      case '>': out += QLatin1Char('>'); break;
      case 'L': out += QLatin1Char('A'); break;
      case 'l': out += QLatin1Char('a'); break;
      case 'A': out += QLatin1Char('N'); break;
      case 'a': out += QLatin1Char('n'); break;
      case 'C': out += QLatin1Char('X'); break;
      case 'c': out += QLatin1Char('x'); break;
      case '0': out += QLatin1Char('9'); break;
      case '9': out += QLatin1Char('0'); break;
      case '#': out += QLatin1Char('#'); break;
      case '_': out += QLatin1Char(' '); break;
      default: literal(out, c); break;
    }
  }
  // An empty mask gets no ";" and blank added, because an empty inputMask means no mask.
  if (!out.isEmpty()) result.inputMask = out + QLatin1Char(';') + result.blank;
  return result;
}

// Walks the shown text beside the mask positions. With "\A-99;0;_" the positions are literal,
// literal, typed, typed, so "A-12" gives "12".
QString ValeurMasquee(const QtEditMask& mask, const QString& positions) {
  if (mask.inputMask.isEmpty()) return positions;
  // Which positions of the Qt mask are literals: commands and case switches
  // take none; a backslash makes the next character a literal position.
  QList<bool> literals;
  const QString m = mask.inputMask.section(QLatin1Char(';'), 0, 0);
  for (qsizetype i = 0; i < m.size(); ++i) {
    const QChar c = m[i];
    if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!')) continue;
    if (c == QLatin1Char('\\')) {
      ++i;
      literals << true;
    } else {
      literals << !QStringView(u"AaNnXx90Dd#HhBb").contains(c);
    }
  }
  QString out;
  for (qsizetype i = 0; i < positions.size(); ++i) {
    // Text beyond the end of the mask counts as typed.
    const bool literal = i < literals.size() && literals[i];
    if (literal && !mask.saveLiterals) continue;
    if (!literal && positions[i] == mask.blank) continue;
    out += positions[i];
  }
  return out;
}
