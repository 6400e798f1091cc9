#include "platform/report/prepared_report.h"

namespace {
QString colorName(const QColor& c) { return c.isValid() ? c.name() : QStringLiteral("aucune"); }

QString alignName(Qt::Alignment a) {
  QString h = (a & Qt::AlignRight) ? QStringLiteral("right") : (a & Qt::AlignHCenter) ? QStringLiteral("center")
              : (a & Qt::AlignJustify) ? QStringLiteral("justify") : QStringLiteral("left");
  QString v = (a & Qt::AlignBottom) ? QStringLiteral("bottom") : (a & Qt::AlignVCenter) ? QStringLiteral("center") : QStringLiteral("top");
  return h + QLatin1Char('/') + v;
}
}  // namespace

QString PreparedReport::dump() const {
  QString out;
  out += QStringLiteral("report \"%1\" template %2 pages %3 version %4\n").arg(title, templateFile).arg(pages.size()).arg(formatVersion);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (const PreparedItem& it : pages[p].items) {
      static const char* kinds[] = {"text", "line", "rect", "image"};
      out += QStringLiteral("p%1 %2 %3,%4 %5x%6 %7#%8 %9")
                 .arg(p + 1)
                 .arg(QLatin1String(kinds[int(it.kind)]))
                 .arg(it.rect.x()).arg(it.rect.y()).arg(it.rect.width()).arg(it.rect.height())
                 .arg(it.band.isEmpty() ? QStringLiteral("-") : it.band)
                 .arg(it.bandInstance)
                 .arg(QLatin1String(bandKindName(it.bandKind)));
      if (!it.object.isEmpty()) out += QLatin1Char(' ') + it.object;
      switch (it.kind) {
        case PreparedItem::Kind::Text:
          out += QStringLiteral(" font=%1/%2%3%4%5 color=%6 align=%7 lh=%8: %9")
                     .arg(it.fontFamily).arg(it.fontSize)
                     .arg(it.bold ? QStringLiteral("b") : QString(), it.italic ? QStringLiteral("i") : QString(),
                          it.underline ? QStringLiteral("u") : QString(), colorName(it.color), alignName(it.alignment))
                     .arg(it.lineHeight)
                     .arg(it.lines.join(QLatin1Char('|')));
          break;
        case PreparedItem::Kind::Line: out += QStringLiteral(" color=%1 width=%2").arg(colorName(it.color)).arg(it.penWidth); break;
        case PreparedItem::Kind::Rect:
          out += QStringLiteral(" fill=%1 frame=%2/%3").arg(colorName(it.fill)).arg(it.penWidth).arg(colorName(it.color));
          break;
        case PreparedItem::Kind::Image: out += QStringLiteral(" image=%1").arg(it.imageId); break;
      }
      out += QLatin1Char('\n');
    }
  }
  return out;
}

QStringList PreparedReport::texts(int page) const {
  QStringList out;
  if (page < 1 || page > pageCount()) return out;
  for (const PreparedItem& it : pages[std::size_t(page - 1)].items)
    if (it.kind == PreparedItem::Kind::Text) out << it.lines.join(QLatin1Char('\n'));
  return out;
}
