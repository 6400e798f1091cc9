#include "foundation/ui/rtf_text.h"
#include "platform/base/win1252.h"
#include <QtCore/QSet>
#include <vector>

namespace Rtf {

namespace {
void appendEscaped(QByteArray& out, QChar c) {
  const char16_t u = c.unicode();
  if (u == '\\' || u == '{' || u == '}') {
    out += '\\';
    out += char(u);
  } else if (u == '\t') {
    // The blank ends the control word; without it a tab before "fin" would read as the unknown
    // word \tabfin.
    out += "\\tab ";
  } else if (u >= 0x20 && u < 0x7f) {
    out += char(u);
  } else if (u < 0x20) {
    // Other control characters have no place in a paragraph.
  } else if (Win1252::canEncode(QStringView(&c, 1))) {
    const QByteArray b = Win1252::encode(QStringView(&c, 1));
    out += "\\'";
    out += QByteArray::number(uchar(b.at(0)), 16).rightJustified(2, '0');
  } else {
    // \uN takes a signed 16-bit number; '?' is what readers without
    // Unicode show (\uc1).
    out += "\\u";
    // Units from 0x8000 up turn negative: U+AC00 is 44032 and is written as -21504.
    out += QByteArray::number(int(qint16(u)));
    out += '?';
  }
}

// Groups whose content is not text.
const QSet<QByteArray>& skippedDestinations() {
  static const QSet<QByteArray> names{
      "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
      "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "listtable", "listoverridetable",
      "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
      "datastore", "filetbl", "pgdsctbl", "author", "operator", "title", "subject", "keywords", "comment",
      "doccomm", "bkmkstart", "bkmkend", "nonshppict", "private"};
  return names;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

QByteArray fromPlainText(const QString& text, bool monospace, int pointSize) {
  QByteArray out;
  out.reserve(text.size() + 200);
  out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0";
  out += monospace ? "\\fmodern\\fprq1\\fcharset0 Courier New;" : "\\fswiss\\fprq2\\fcharset0 Arial;";
  out += "}}\r\n\\viewkind4\\pard\\f0\\fs";
  // \fs counts half-points, so 10 points give \fs20; a size of zero or less is raised to one
  // point.
  out += QByteArray::number(qMax(1, pointSize) * 2);
  // Separates the size from the text: a first line "12" would otherwise extend \fs20 to \fs2012.
  out += ' ';
  QString normalised = text;
  // The pair is replaced before the lone CR, or each CRLF would become two line breaks.
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Every line ends its paragraph, the last one too, as word processors write it.
  for (const QString& line : normalised.split(QLatin1Char('\n'))) {
    for (QChar c : line) appendEscaped(out, c);
    out += "\\par\r\n";
  }
  out += "}\r\n";
  return out;
}

// Looks only at the opening characters; the rest of the data may still be malformed.
bool looksLikeRtf(QByteArrayView data) {
  qsizetype i = 0;
  // A UTF-8 byte-order mark or blanks may come first.
  if (data.startsWith("\xEF\xBB\xBF")) i = 3;
  while (i < data.size() && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t')) ++i;
  return data.sliced(i).startsWith("{\\rtf");
}

QString toPlainText(QByteArrayView rtf) {
  // What a group inherits and gives back: "{" copies the current state and "}" restores the outer
  // one. A group nested in a skipped one is therefore skipped too.
  struct State {
    bool skip = false;
    int uc = 1;
  };
  std::vector<State> stack{State{}};
  QString out;
  QByteArray pendingBytes;  // 8-bit text waiting to be decoded as Windows-1252
  int skipAfterUnicode = 0;  // fallback characters still to drop after \uN
  bool groupStart = false;   // the next control word opens the group

  auto flush = [&] {
    if (!pendingBytes.isEmpty()) {
      out += Win1252::decode(pendingBytes);
      pendingBytes.clear();
    }
  };
  auto emitByte = [&](char b) {
    if (stack.back().skip) return;
    if (skipAfterUnicode > 0) {
      --skipAfterUnicode;
      return;
    }
    pendingBytes += b;
  };
  auto emitChar = [&](QChar c) {
    if (stack.back().skip) return;
    // Earlier 8-bit text goes out first, otherwise this character would overtake it.
    flush();
    out += c;
  };

  const qsizetype n = rtf.size();
  qsizetype i = 0;
  while (i < n) {
    const char c = rtf[i];
    if (c == '{') {
      stack.push_back(stack.back());
      groupStart = true;
      ++i;
      continue;
    }
    if (c == '}') {
      // The bottom state is never popped, so a surplus "}" cannot empty the stack that back()
      // reads.
      if (stack.size() > 1) stack.pop_back();
      groupStart = false;
      // A fallback ends with its group at the latest; text after the brace is kept.
      skipAfterUnicode = 0;
      ++i;
      continue;
    }
    // Raw line breaks only wrap the RTF source; paragraphs come from \par. They leave groupStart
    // as it is, so a destination word may follow on the next line.
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      groupStart = false;
      emitByte(c);
      ++i;
      continue;
    }
    // A control sequence.
    const bool opensGroup = groupStart;
    groupStart = false;
    if (i + 1 >= n) break;
    const char d = rtf[i + 1];
    if (d == '\'') {
      if (i + 3 < n) {
        const int hi = hexValue(rtf[i + 2]), lo = hexValue(rtf[i + 3]);
        if (hi >= 0 && lo >= 0) emitByte(char(hi * 16 + lo));
      }
      i += 4;
      continue;
    }
    if (d == '*') {
      // \* marks a destination that a reader may ignore when it does not know it; here the rest of
      // the group is dropped in every case.
      stack.back().skip = true;
      i += 2;
      continue;
    }
    if (!isLetter(d)) {
      switch (d) {
        case '\\': case '{': case '}': emitByte(d); break;
        case '~': emitChar(QChar(0x00A0)); break;
        case '_': emitChar(QLatin1Char('-')); break;
        case '\r': case '\n': emitChar(QLatin1Char('\n')); break;
        default: break;  // \- optional hyphen, \| formula, ...
      }
      i += 2;
      continue;
    }
    qsizetype j = i + 1;
    while (j < n && isLetter(rtf[j])) ++j;
    const QByteArray word = rtf.sliced(i + 1, j - i - 1).toByteArray();
    bool hasParam = false;
    int param = 0;
    if (j < n && (rtf[j] == '-' || isDigit(rtf[j]))) {
      const qsizetype start = j;
      if (rtf[j] == '-') ++j;
      while (j < n && isDigit(rtf[j])) ++j;
      bool ok = false;
      param = rtf.sliced(start, j - start).toByteArray().toInt(&ok);
      hasParam = ok;
    }
    if (j < n && rtf[j] == ' ') ++j;  // the delimiter belongs to the word
    i = j;

    // These names matter only as the first word of a group: {\title ...} is dropped, while the
    // same word later in a group is passed over like other formatting.
    if (opensGroup && skippedDestinations().contains(word)) {
      stack.back().skip = true;
      continue;
    }
    if (word == "par" || word == "line" || word == "row") {
      emitChar(QLatin1Char('\n'));
    } else if (word == "tab" || word == "cell") {
      emitChar(QLatin1Char('\t'));
    } else if (word == "uc" && hasParam) {
      stack.back().uc = qMax(0, param);
    } else if (word == "u" && hasParam) {
      emitChar(QChar(char16_t(param < 0 ? param + 65536 : param)));
      if (!stack.back().skip) skipAfterUnicode = stack.back().uc;
    } else if (word == "emdash") {
      emitChar(QChar(0x2014));
    } else if (word == "endash") {
      emitChar(QChar(0x2013));
    } else if (word == "bullet") {
      emitChar(QChar(0x2022));
    } else if (word == "lquote") {
      emitChar(QChar(0x2018));
    } else if (word == "rquote") {
      emitChar(QChar(0x2019));
    } else if (word == "ldblquote") {
      emitChar(QChar(0x201C));
    } else if (word == "rdblquote") {
      emitChar(QChar(0x201D));
    }
  }
  // Must precede the test for a final break: with "b" still pending after a \par, the text would
  // seem to end in a line break and lose it.
  flush();
  // A document ends its last paragraph with \par; the text has no final break.
  if (out.endsWith(QLatin1Char('\n'))) out.chop(1);
  return out;
}

}  // namespace Rtf
