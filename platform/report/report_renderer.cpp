/*
 * Draws prepared pages, whose coordinates are in 1/100 mm, on a painter, a paged device, a picture
 * or a PDF file. drawPage is where the items are painted: renderTo calls it for each page sent to
 * a device, writePdf runs renderTo over a PDF writer, and renderImage calls it on a white picture
 * that writeImages saves page by page. An inch is 2540 units, so a resolution becomes a scale by
 * dividing it by 2540. Output files go through a QSaveFile, committed once the content is
 * complete.
 */
#include "platform/report/report_renderer.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/errors.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtGui/QFontInfo>
#include <QtGui/QImageWriter>
#include <QtGui/QPageLayout>
#include <QtGui/QPagedPaintDevice>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QPen>
#include <algorithm>
#include <cstdint>

namespace {
const int kPadding = 50;  // inside a text's rectangle, as laid out

// A family the workstation lacks is said once in the log; the text still
// prints in the font that replaces it.
void checkFamily(const QFont& font) {
  // Shared by all drawing in the process, hence the lock. A family is recorded before it is
  // compared, so it is looked up once whether it is present or not.
  static QMutex mutex;
  static QSet<QString> reported;
  const QString family = font.family();
  QMutexLocker lock(&mutex);
  if (reported.contains(family)) return;
  reported.insert(family);
  const QString actual = QFontInfo(font).family();
  if (actual.compare(family, Qt::CaseInsensitive) != 0)
    qWarning("Police « %s » absente de ce poste : remplacée par « %s »", qUtf8Printable(family), qUtf8Printable(actual));
}

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }
}  // namespace

void ReportRenderer::drawPage(QPainter& p, const PreparedReport& report, int page, double scale) {
  if (page < 1 || page > report.pageCount()) return;
  // A scale of zero or less asks for the device's own resolution: 1200 dots per inch give 0.472
  // pixel per unit.
  if (scale <= 0 && p.device()) scale = p.device()->logicalDpiX() / 2540.0;
  if (scale <= 0) scale = 1;
  p.save();
  p.scale(scale, scale);
  p.setRenderHint(QPainter::TextAntialiasing);
  for (const PreparedItem& it : report.pages[std::size_t(page - 1)].items) {
    switch (it.kind) {
      case PreparedItem::Kind::Rect:
        // Sharp rules and bars: no anti-aliasing on filled rectangles.
        p.setRenderHint(QPainter::Antialiasing, !it.fill.isValid());
        p.setPen(it.penWidth > 0 && it.color.isValid() ? QPen(it.color, it.penWidth) : QPen(Qt::NoPen));
        p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
        p.drawRect(it.rect);
        break;
      case PreparedItem::Kind::Line:
        p.setRenderHint(QPainter::Antialiasing, true);
        // The width is at least 1 because a pen of width 0 is drawn one pixel wide at any scale.
        p.setPen(QPen(it.color.isValid() ? it.color : QColor(Qt::black), std::max(it.penWidth, 1)));
        // The end is computed by hand: QRect's own right and bottom lie one unit short of x +
        // width and y + height.
        p.drawLine(it.rect.topLeft(), QPoint(it.rect.x() + it.rect.width(), it.rect.y() + it.rect.height()));
        break;
      case PreparedItem::Kind::Image:
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // An item whose picture number is outside the table draws nothing.
        if (it.imageId >= 0 && it.imageId < int(report.images.size())) p.drawImage(it.rect, report.images[std::size_t(it.imageId)]);
        break;
      case PreparedItem::Kind::Text: {
        // fontSize counts tenths of a point: 90, for 9 points, gives 90 * 2540 / 720 = 317 units.
        // The product is made in 64 bits so that it cannot overflow.
        QFont font(it.fontFamily);
        // Sizes are in 1/100 mm here: a point is 2540/72 of them.
        font.setPixelSize(std::max(1, int(std::int64_t(it.fontSize) * 2540 / 720)));
        font.setBold(it.bold);
        font.setItalic(it.italic);
        font.setUnderline(it.underline);
        // Hinting fits letters to the device's pixels and could change their widths with the
        // resolution; without it, a line keeps its proportions on screen and in a PDF.
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setKerning(false);
        checkFamily(font);
        p.setFont(font);
        p.setPen(it.color.isValid() ? it.color : QColor(Qt::black));
        p.save();
        // The clip is undone by the inner restore, so it does not cut the items that follow.
        p.setClipRect(it.rect, Qt::IntersectClip);
        // In a rectangle 1000 high, two lines of 400 start 200 down when aligned to the bottom and
        // 100 down when centred. Text taller than its rectangle starts above it and is clipped.
        const int total = int(it.lines.size()) * it.lineHeight;
        int top = it.rect.y();
        if (it.alignment & Qt::AlignBottom) top += it.rect.height() - total;
        else if (it.alignment & Qt::AlignVCenter) top += (it.rect.height() - total) / 2;
        // Only the horizontal flags are kept, as top already holds the vertical placement; with
        // none set, the text goes left.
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
  p.restore();
}

namespace {
QPageLayout layoutOf(const PreparedPage& page) {
  // QPageLayout takes the portrait size and turns it itself: a page of 29700 by 21000 is given as
  // 210 by 297 mm with the landscape orientation.
  const bool landscape = page.width > page.height;
  const QSizeF portrait(std::min(page.width, page.height) / 100.0, std::max(page.width, page.height) / 100.0);
  return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}
}  // namespace

void ReportRenderer::renderTo(QPagedPaintDevice& device, const PreparedReport& report, int first, int last, int copies,
                              bool collate) {
  // Zero, a negative number or one past the end all mean the last page. A report without pages
  // gives last = 0 and is refused below.
  if (last <= 0 || last > report.pageCount()) last = report.pageCount();
  first = std::max(first, 1);
  if (first > last) throw Error(QStringLiteral("L'état n'a aucune page à imprimer"));
  copies = std::max(copies, 1);
  // For pages 1 and 2 in two copies, collated gives 1 2 1 2 and uncollated 1 1 2 2.
  std::vector<int> sequence;
  for (int c = 0; c < (collate ? copies : 1); ++c)
    for (int page = first; page <= last; ++page)
      for (int k = 0; k < (collate ? 1 : copies); ++k) sequence.push_back(page);

  // The layout must be set before painting begins for the first page, and before newPage for each
  // later one, since it applies to the page being started.
  device.setPageLayout(layoutOf(report.pages[std::size_t(first - 1)]));
  QPainter painter;
  if (!painter.begin(&device)) throw Error(QStringLiteral("Impossible de commencer l'impression de l'état"));
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    const int page = sequence[i];
    const PreparedPage& pg = report.pages[std::size_t(page - 1)];
    if (i > 0) {
      device.setPageLayout(layoutOf(pg));
      if (!device.newPage()) {
        painter.end();
        throw Error(QStringLiteral("Impossible de commencer la page %1 de l'état").arg(page));
      }
    }
    // A printer may refuse the page's size and keep its own paper: the page
    // then shrinks to the paper rather than losing its right or bottom part.
    const double scale = device.logicalDpiX() / 2540.0;
    // A page 21000 wide takes 9921 pixels at 1200 dots per inch; on paper 9000 pixels wide, fit is
    // 0.907. Differences under half a percent, such as rounding to whole pixels, leave the size
    // unchanged.
    double fit = 1;
    if (pg.width > 0 && pg.height > 0 && device.width() > 0 && device.height() > 0)
      fit = std::min({1.0, device.width() / (pg.width * scale), device.height() / (pg.height * scale)});
    drawPage(painter, report, page, scale * (fit < 0.995 ? fit : 1.0));
  }
  if (!painter.end()) throw Error(QStringLiteral("Impossible de terminer l'impression de l'état"));
}

QImage ReportRenderer::renderImage(const PreparedReport& report, int page, int dpi) {
  if (page < 1 || page > report.pageCount()) return {};
  const PreparedPage& pg = report.pages[std::size_t(page - 1)];
  const double scale = double(dpi) / 2540.0;
  // At least one pixel each way, so a null picture below can only mean that it could not be
  // created.
  QImage image(std::max(1, qRound(pg.width * scale)), std::max(1, qRound(pg.height * scale)), QImage::Format_RGB32);
  if (image.isNull()) throw Error(QStringLiteral("Mémoire insuffisante pour l'image de la page %1").arg(page));
  image.fill(Qt::white);
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  QPainter p(&image);
  drawPage(p, report, page, scale);
  return image;
}

void ReportRenderer::writePdf(const PreparedReport& report, const QString& path) {
  // Checked before the file is opened, so an empty report does not touch the target.
  if (report.pageCount() == 0) throw Error(QStringLiteral("L'état n'a aucune page à exporter"));
  QSaveFile file(path);
  if (!OuvrirFichierPrive(file))
    throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(nativePath(path), RaisonEchecFichier(file)));
  {
    // The inner block destroys the writer before the commit. If renderTo throws, the commit is
    // never reached.
    QPdfWriter writer(&file);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("VarnokeCS"));
    writer.setResolution(1200);
    renderTo(writer, report);
  }
  if (!file.commit())
    throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(nativePath(path), RaisonEchecFichier(file)));
}

QStringList ReportRenderer::writeImages(const PreparedReport& report, const QString& path, const QByteArray& format, int dpi) {
  const QByteArray kind = format.toUpper();
  if (kind != "PNG" && kind != "JPEG" && kind != "BMP") throw Error(QStringLiteral("Format d'image non pris en charge : %1").arg(QString::fromLatin1(format)));
  if (dpi <= 0) dpi = 150;
  const QFileInfo info(path);
  const QString suffix = info.suffix().isEmpty() ? QString::fromLatin1(kind == "JPEG" ? "jpg" : kind.toLower()) : info.suffix();
  QStringList written;
  for (int page = 1; page <= report.pageCount(); ++page) {
    // completeBaseName drops just the last suffix: "liste.2025.png" gives "liste.2025_1.png".
    const QString name = info.dir().filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(page).arg(suffix));
    const QImage image = renderImage(report, page, dpi);
    QSaveFile file(name);
    if (!OuvrirFichierPrive(file))
      throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(nativePath(name), RaisonEchecFichier(file)));
    QImageWriter writer(&file, kind);
    if (kind == "JPEG") writer.setQuality(90);
    // The commit is tried only after a complete write. Each page is committed on its own, so a
    // failure on page 3 leaves the files of pages 1 and 2.
    if (!writer.write(image) || !file.commit())
      throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(nativePath(name), writer.errorString()));
    written << name;
  }
  return written;
}
