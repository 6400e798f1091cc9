#include "platform/report/report_painter.h"
#include <QtGui/QPainter>
#include <QtGui/QPen>

namespace {
const int kPadding = 50;  // as laid out
}

void ReportPainter::paintPage(const PreparedReport& report, int page, QPainter& p) {
  if (page < 1 || page > report.pageCount()) return;
  for (const PreparedItem& it : report.pages[std::size_t(page - 1)].items) {
    switch (it.kind) {
      case PreparedItem::Kind::Rect:
        p.setPen(it.penWidth > 0 && it.color.isValid() ? QPen(it.color, it.penWidth) : QPen(Qt::NoPen));
        p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
        p.drawRect(it.rect);
        break;
      case PreparedItem::Kind::Line:
        p.setPen(QPen(it.color, std::max(it.penWidth, 1)));
        p.drawLine(it.rect.topLeft(), QPoint(it.rect.x() + it.rect.width(), it.rect.y() + it.rect.height()));
        break;
      case PreparedItem::Kind::Image:
        if (it.imageId >= 0 && it.imageId < int(report.images.size())) p.drawImage(it.rect, report.images[std::size_t(it.imageId)]);
        break;
      case PreparedItem::Kind::Text: {
        QFont font(it.fontFamily);
        // Sizes are in 1/100 mm here: a point is 2540/72 of them.
        font.setPixelSize(std::max(1, int(std::int64_t(it.fontSize) * 2540 / 720)));
        font.setBold(it.bold);
        font.setItalic(it.italic);
        font.setUnderline(it.underline);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setKerning(false);
        p.setFont(font);
        p.setPen(it.color.isValid() ? it.color : QColor(Qt::black));
        p.save();
        p.setClipRect(it.rect);
        const int total = int(it.lines.size()) * it.lineHeight;
        int top = it.rect.y();
        if (it.alignment & Qt::AlignBottom) top += it.rect.height() - total;
        else if (it.alignment & Qt::AlignVCenter) top += (it.rect.height() - total) / 2;
        const Qt::Alignment h = it.alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
        for (int i = 0; i < it.lines.size(); ++i) {
          const QRect line(it.rect.x() + kPadding, top + i * it.lineHeight, it.rect.width() - 2 * kPadding, it.lineHeight);
          p.drawText(line, int(h ? h : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, it.lines[i]);
        }
        p.restore();
        break;
      }
    }
  }
}

QImage ReportPainter::renderPage(const PreparedReport& report, int page, int dpi) {
  if (page < 1 || page > report.pageCount()) return {};
  const PreparedPage& pg = report.pages[std::size_t(page - 1)];
  const double scale = double(dpi) / 2540.0;
  QImage image(int(std::max(1.0, pg.width * scale)), int(std::max(1.0, pg.height * scale)), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(scale, scale);
  paintPage(report, page, p);
  return image;
}
