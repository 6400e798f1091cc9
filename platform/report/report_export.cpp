/*
 * Turns a laid out report into the bytes of a CSV, HTML or RTF document, and hands PDF and picture
 * output to ReportRenderer. The three writers walk the pages and their items in stored order,
 * build the whole document in memory and leave the report unchanged, so they can run in any order.
 * exportReport picks the writer, and writeWhole then puts its bytes on disk in one go. Positions
 * and sizes are hundredths of a millimetre, turned into CSS lengths by mm and into RTF units by
 * twips.
 */
#include "platform/report/report_export.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/errors.h"
#include "platform/base/win1252.h"
#include "platform/report/report_renderer.h"
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QSaveFile>
#include <algorithm>
#include <map>

namespace {
// ---- CSV ----------------------------------------------------------------

// A band of the template: its place in it, or, in version 1 files that lack
// it, its name and kind.
QString bandKey(const PreparedItem& it) {
  // The slash keeps the fallback apart from a plain id: id 12 gives "12", while a band "Total" of
  // kind 3 without an id gives "Total/3".
  return it.bandId > 0 ? QString::number(it.bandId) : it.band + QLatin1Char('/') + QString::number(int(it.bandKind));
}

// A CSV cell: a text, a check box ("1" or "0") or a picture (empty).
bool isCell(const PreparedItem& it) { return it.kind == PreparedItem::Kind::Text || it.cell; }

// A line being gathered. The page is the one where the band instance first shows a cell, and texts
// points into the report's own items, so a CsvLine must not outlive the report.
struct CsvLine {
  QString band;
  BandKind kind = BandKind::Row;
  int page = 0;
  std::vector<const PreparedItem*> texts;  // the cells
  // Orders a copy by x, then by y: cells at (100,50), (10,60), (10,20) come out as (10,20),
  // (10,60), (100,50). The sort is stable, so cells at the same place keep their layout order.
  QStringList values() const {
    std::vector<const PreparedItem*> sorted = texts;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PreparedItem* a, const PreparedItem* b) {
      return a->rect.x() != b->rect.x() ? a->rect.x() < b->rect.x() : a->rect.y() < b->rect.y();
    });
    QStringList out;
    for (const PreparedItem* it : sorted) out << (it->cell ? it->cellText : it->lines.join(QLatin1Char(' ')));
    return out;
  }
};

// Returns a plain value unchanged and quotes the others: a;"b" becomes "a;""b""".
QString csvValue(const QString& v) {
  if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('"')) && !v.contains(QLatin1Char('\n')) && !v.contains(QLatin1Char('\r')))
    return v;
  QString quoted = v;
  // The inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
  // doubled too.
  quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool isHeader(BandKind k) { return k == BandKind::DataHeader || k == BandKind::GroupHeader; }

// ---- HTML ---------------------------------------------------------------

QString mm(int hundredths) { return QString::number(hundredths / 100.0, 'f', 2) + QStringLiteral("mm"); }
// An invalid colour is drawn black. name() gives #rrggbb, so transparency is not carried over.
QString cssColor(const QColor& c) { return c.isValid() ? c.name() : QStringLiteral("#000000"); }

QByteArray pngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Escapes <, >, & and the double quote, so the result fits both between tags and inside an
// attribute delimited by double quotes.
QString escaped(const QString& s) { return s.toHtmlEscaped(); }

// ---- RTF ----------------------------------------------------------------

int twips(int hundredthsMm) { return int((qint64(hundredthsMm) * 1440 + 1270) / 2540); }

QByteArray rtfText(const QString& text) {
  QByteArray out;
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u == '\\' || u == '{' || u == '}') out += '\\', out += char(u);
    else if (u == '\t') out += "\\tab ";
    else if (u >= 0x20 && u < 0x80) out += char(u);
    else if (u < 0x20) continue;
    else if (Win1252::canEncode(QStringView(&ch, 1))) out += "\\'" + Win1252::encode(QStringView(&ch, 1)).toHex();
    else out += "\\u" + QByteArray::number(qint16(u)) + '?';
  }
  return out;
}

// QSaveFile writes to a temporary file that replaces the target only at commit. If opening,
// writing or committing fails, the exception leaves before the replacement and a file already at
// that path keeps its content.
void writeWhole(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!OuvrirFichierPrive(file) || file.write(bytes) != bytes.size() || !file.commit())
    throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(QDir::toNativeSeparators(path), RaisonEchecFichier(file)));
}
}  // namespace

// Works in two passes: the first gathers the cells of each band instance into a line, the second
// drops the repeated headers and writes what is left.
QByteArray ReportExport::csv(const PreparedReport& report) {
  // Band instances in the order laid out, each band known by its place in
  // the template (names are optional); a band split over two pages is one line.
  std::vector<CsvLine> lines;
  // Holds indexes into lines rather than pointers, because the vector moves its elements as it
  // grows. The output order comes from the vector, not from this map.
  std::map<std::pair<QString, int>, std::size_t> byInstance;
  for (int p = 0; p < report.pageCount(); ++p) {
    for (const PreparedItem& it : report.pages[std::size_t(p)].items) {
      // Drawn lines and rectangles are skipped before any line is created, so a band holding
      // nothing else leaves no empty line.
      if (!isCell(it)) continue;
      const QString band = bandKey(it);
      const auto key = std::make_pair(band, it.bandInstance);
      auto found = byInstance.find(key);
      if (found == byInstance.end()) {
        // lines.size() is read before the push, so it is the index of the line about to be added.
        found = byInstance.emplace(key, lines.size()).first;
        lines.push_back({band, it.bandKind, p, {}});
      }
      lines[found->second].texts.push_back(&it);
    }
  }
  QStringList out;
  // The values of the first line of each band, by band and not by instance: later headers are
  // compared with that first line, not with the previous one.
  QHash<QString, QStringList> firstOfBand;
  int lastPage = -1;
  bool pageStart = true;  // nothing but page headers and titles yet on the page
  for (const CsvLine& line : lines) {
    if (line.page != lastPage) lastPage = line.page, pageStart = true;
    const QStringList values = line.values();
    // Has to be read before the insertion below, otherwise the first line of a band would pass for
    // a repeat.
    const bool seen = firstOfBand.contains(line.band);
    if (!seen) firstOfBand.insert(line.band, values);
    // Kept once per band even when the values change: "Page 1" stays and "Page 2" goes. These
    // lines leave pageStart set, so column titles that follow still count as being at the top.
    if (line.kind == BandKind::PageHeader || line.kind == BandKind::PageFooter) {
      if (seen) continue;
    } else if (isHeader(line.kind)) {
      // Column titles printed again at the top of a page.
      if (seen && pageStart && firstOfBand.value(line.band) == values) continue;
    } else {
      pageStart = false;
    }
    QStringList cells;
    for (const QString& v : values) cells << csvValue(v);
    out << cells.join(QLatin1Char(';'));
  }
  QString text = out.join(QStringLiteral("\r\n"));
  // The last line is terminated too, while a report without cells gives an empty file rather than
  // a lone line break.
  if (!out.isEmpty()) text += QStringLiteral("\r\n");
  // The locale's thousands separator (a narrow no-break space) has no code
  // in Windows-1252: its no-break space keeps the amounts readable.
  text.replace(QChar(0x202F), QChar(0x00A0));
  return Win1252::encode(text, '?');
}

// Each item becomes an absolutely placed element in its page's block. They are written in stored
// order, so a later item covers an earlier one where they overlap.
QByteArray ReportExport::html(const PreparedReport& report) {
  QString h;
  // white-space: pre keeps the line breaks decided by the layout, as the browser may not wrap
  // again. border-box makes borders and padding count inside the given size, which the rectangles
  // and the vertical alignment below depend on.
  h += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"fr\">\n<head>\n"
                      "<meta charset=\"UTF-8\"/>\n<title>%1</title>\n<style>\n"
                      "body { background: #808080; margin: 0; padding: 5mm 0; }\n"
                      "div.page { position: relative; overflow: hidden; background: #ffffff; margin: 0 auto 5mm auto; }\n"
                      "div.page > * { position: absolute; box-sizing: border-box; margin: 0; }\n"
                      "div.t { padding: 0 0.5mm; overflow: hidden; white-space: pre; }\n"
                      "</style>\n</head>\n<body>\n")
           .arg(escaped(report.title));
  // Base64 text by image id, so a picture repeated on many pages is encoded to PNG only once.
  QHash<int, QString> pictures;
  for (int p = 0; p < report.pageCount(); ++p) {
    const PreparedPage& page = report.pages[std::size_t(p)];
    h += QStringLiteral("<div class=\"page\" id=\"page%1\" style=\"width: %2; height: %3;\">\n").arg(p + 1).arg(mm(page.width), mm(page.height));
    for (const PreparedItem& it : page.items) {
      const QRect& r = it.rect;
      const QString place = QStringLiteral("left: %1; top: %2; width: %3; height: %4;").arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()));
      switch (it.kind) {
        case PreparedItem::Kind::Text: {
          const QString align = (it.alignment & Qt::AlignRight) ? QStringLiteral("right")
                                : (it.alignment & Qt::AlignHCenter) ? QStringLiteral("center") : QStringLiteral("left");
          // Font sizes are tenths of a point: 105 gives 10.5pt. The markers are replaced in one
          // pass, so a percent sign in a font name is not taken for another marker.
          QString style = place + QStringLiteral(" font-family: '%1'; font-size: %2pt; line-height: %3; color: %4; text-align: %5;")
                                      .arg(escaped(it.fontFamily), QString::number(it.fontSize / 10.0), mm(it.lineHeight), cssColor(it.color), align);
          if (it.bold) style += QStringLiteral(" font-weight: bold;");
          if (it.italic) style += QStringLiteral(" font-style: italic;");
          if (it.underline) style += QStringLiteral(" text-decoration: underline;");
          // Vertical alignment is done with top padding. Two lines of 400 in a box 1000 high leave
          // 200: 2.00mm of padding at the bottom, 1.00mm when centred. Text taller than its box
          // starts at the top.
          const int total = int(it.lines.size()) * it.lineHeight;
          if (it.alignment & Qt::AlignBottom) style += QStringLiteral(" padding-top: %1;").arg(mm(std::max(0, r.height() - total)));
          else if (it.alignment & Qt::AlignVCenter) style += QStringLiteral(" padding-top: %1;").arg(mm(std::max(0, (r.height() - total) / 2)));
          QStringList lines;
          for (const QString& l : it.lines) lines << escaped(l);
          h += QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>\n").arg(style, lines.join(QStringLiteral("<br/>")));
          break;
        }
        case PreparedItem::Kind::Rect: {
          QString style = place;
          if (it.fill.isValid()) style += QStringLiteral(" background: %1;").arg(it.fill.name());
          if (it.penWidth > 0 && it.color.isValid()) style += QStringLiteral(" border: %1 solid %2;").arg(mm(it.penWidth), it.color.name());
          h += QStringLiteral("<div style=\"%1\"></div>\n").arg(style);
          break;
        }
        case PreparedItem::Kind::Line: {
          // A pen width of 0 still draws a line, 0.01mm thick.
          const QString pen = mm(std::max(it.penWidth, 1)) + QStringLiteral(" solid ") + cssColor(it.color);
          if (r.height() == 0)
            h += QStringLiteral("<div style=\"left: %1; top: %2; width: %3; height: 0; border-top: %4;\"></div>\n").arg(mm(r.x()), mm(r.y()), mm(r.width()), pen);
          else if (r.width() == 0)
            h += QStringLiteral("<div style=\"left: %1; top: %2; width: 0; height: %3; border-left: %4;\"></div>\n").arg(mm(r.x()), mm(r.y()), mm(r.height()), pen);
          else {
            // A slanting line (the cross of a check box): a small drawing.
            const QRect b = r.normalized();
            // Width or height may be negative here. The box takes the normalized rectangle, and
            // both ends are measured from its corner, which keeps the direction of the slant. The
            // viewBox is in hundredths of a millimetre, so the ends and the stroke need no
            // conversion.
            h += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" style=\"left: %1; top: %2; width: %3; height: %4;\" viewBox=\"0 0 %5 %6\">"
                                "<line x1=\"%7\" y1=\"%8\" x2=\"%9\" y2=\"%10\" stroke=\"%11\" stroke-width=\"%12\"/></svg>\n")
                     .arg(mm(b.x()), mm(b.y()), mm(b.width()), mm(b.height()))
                     .arg(b.width()).arg(b.height())
                     .arg(r.x() - b.x()).arg(r.y() - b.y()).arg(r.x() + r.width() - b.x()).arg(r.y() + r.height() - b.y())
                     .arg(cssColor(it.color)).arg(std::max(it.penWidth, 1));
          }
          break;
        }
        case PreparedItem::Kind::Image: {
          // An id outside the report's image list draws nothing.
          if (it.imageId < 0 || it.imageId >= int(report.images.size())) break;
          auto found = pictures.constFind(it.imageId);
          if (found == pictures.constEnd())
            found = pictures.insert(it.imageId, QString::fromLatin1(pngOf(report.images[std::size_t(it.imageId)]).toBase64()));
          h += QStringLiteral("<img alt=\"\" style=\"%1\" src=\"data:image/png;base64,%2\"/>\n").arg(place, *found);
          break;
        }
      }
    }
    h += QStringLiteral("</div>\n");
  }
  h += QStringLiteral("</body>\n</html>\n");
  return h.toUtf8();
}

// Only texts are written. The body is built first, because the font and colour tables must stand
// before it in the file but are complete only once each text has been visited.
QByteArray ReportExport::rtf(const PreparedReport& report) {
  QStringList fonts;
  QList<QRgb> colors{qRgb(0, 0, 0)};
  auto fontId = [&](const QString& family) {
    qsizetype i = fonts.indexOf(family);
    if (i < 0) i = fonts.size(), fonts << family;
    return i;
  };
  // Black is in the list from the start and gets number 1, the first other colour gets 2. Alpha is
  // forced to opaque so that it can't split one colour into two entries.
  auto colorId = [&](const QColor& c) {
    const QRgb rgb = (c.isValid() ? c : QColor(Qt::black)).rgb() & 0xFFFFFF;
    qsizetype i = colors.indexOf(rgb | 0xFF000000);
    if (i < 0) i = colors.size(), colors << (rgb | 0xFF000000);
    return i + 1;  // entry 0 is the automatic colour
  };
  QByteArray body;
  for (int p = 0; p < report.pageCount(); ++p) {
    const PreparedPage& page = report.pages[std::size_t(p)];
    if (p > 0) body += "\\page\n";
    for (const PreparedItem& it : page.items) {
      if (it.kind != PreparedItem::Kind::Text) continue;
      const QByteArray align = (it.alignment & Qt::AlignRight) ? "\\qr" : (it.alignment & Qt::AlignHCenter) ? "\\qc" : "\\ql";
      // The braces keep bold, colour and the rest from leaking into the next text. Positions count
      // from the page edge, and a negative \absh means an exact height. \fs is in half points,
      // hence the division: 105 tenths give 21, or 10.5 pt. The final blank ends the last control
      // word.
      body += "{\\pard\\pvpg\\phpg\\posx" + QByteArray::number(twips(it.rect.x())) + "\\posy" + QByteArray::number(twips(it.rect.y())) +
              "\\absw" + QByteArray::number(twips(it.rect.width())) + "\\absh-" + QByteArray::number(twips(it.rect.height())) + align +
              "\\f" + QByteArray::number(fontId(it.fontFamily)) + "\\fs" + QByteArray::number(it.fontSize / 5) +
              "\\cf" + QByteArray::number(colorId(it.color)) + (it.bold ? "\\b" : "") + (it.italic ? "\\i" : "") + (it.underline ? "\\ul" : "") + ' ';
      QList<QByteArray> lines;
      for (const QString& l : it.lines) lines << rtfText(l);
      body += lines.join("\\line ") + "\\par}\n";
    }
  }
  // The code page declared here must be the one rtfText encodes its \' bytes in.
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl";
  for (qsizetype i = 0; i < fonts.size(); ++i) out += "{\\f" + QByteArray::number(i) + "\\fnil " + rtfText(fonts[i]) + ";}";
  out += "}\n{\\colortbl;";
  for (QRgb c : colors) out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue" + QByteArray::number(qBlue(c)) + ';';
  out += "}\n{\\info{\\title " + rtfText(report.title) + "}{\\doccomm VarnokeCS}}\n";
  // The first page sets the paper size for the whole document. The margins are zero because each
  // frame is placed from the page edge.
  if (report.pageCount() > 0) {
    const PreparedPage& first = report.pages.front();
    out += "\\paperw" + QByteArray::number(twips(first.width)) + "\\paperh" + QByteArray::number(twips(first.height)) +
           (first.width > first.height ? "\\landscape" : "") + "\\margl0\\margr0\\margt0\\margb0\n";
  }
  out += body + "}\n";
  return out;
}

// There is no default case: a new Kind needs its own line here, or nothing is written for it.
void ReportExport::exportReport(const PreparedReport& report, const QString& path, Kind kind) {
  switch (kind) {
    case Kind::Pdf: ReportRenderer::writePdf(report, path); break;
    case Kind::Csv: writeWhole(path, csv(report)); break;
    case Kind::Html: writeWhole(path, html(report)); break;
    case Kind::Rtf: writeWhole(path, rtf(report)); break;
    case Kind::Png: ReportRenderer::writeImages(report, path, "PNG"); break;
    case Kind::Jpeg: ReportRenderer::writeImages(report, path, "JPEG"); break;
    case Kind::Bmp: ReportRenderer::writeImages(report, path, "BMP"); break;
  }
}
