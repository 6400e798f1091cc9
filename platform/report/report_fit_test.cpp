// A device that keeps a smaller paper than the report's page (a printer
// with only A5 loaded) gets the page shrunk to its paper, never cut.
#include "platform/report/report_renderer.h"
#include "platform/testing/pdf_text.h"
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPdfWriter>
#include <gtest/gtest.h>

namespace {
// Refuses every page size but A5 portrait, as a printer does with its paper.
class A5Only : public QPdfWriter {
public:
  using QPdfWriter::QPdfWriter;
  bool setPageLayout(const QPageLayout&) override {
    QPagedPaintDevice::setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    return false;
  }
};

PreparedReport PageWithACornerMark() {
  PreparedReport r;
  r.title = QStringLiteral("Coin");
  PreparedPage page;
  page.width = 21000, page.height = 29700;
  PreparedItem mark;
  mark.kind = PreparedItem::Kind::Rect;
  mark.rect = QRect(19000, 28000, 1500, 1500);  // the bottom right corner of A4, off an A5 sheet
  mark.fill = Qt::black;
  page.items.push_back(mark);
  r.pages.push_back(page);
  return r;
}

bool DarkAt(const QImage& image, double xMm, double yMm) {
  const int x = int(xMm / 25.4 * 50), y = int(yMm / 25.4 * 50);
  return image.valid(x, y) && qGray(image.pixel(x, y)) < 100;
}

TEST(ReportRendererFit, APageLargerThanThePaperIsShrunkToIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath(QStringLiteral("a5.pdf"));
  {
    A5Only writer(pdf);
    writer.setResolution(600);
    ReportRenderer::renderTo(writer, PageWithACornerMark());
  }
  RunPdfTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                                          dir.filePath(QStringLiteral("page"))});
  const QImage image(dir.filePath(QStringLiteral("page.png")));
  ASSERT_FALSE(image.isNull());
  EXPECT_NEAR(image.width(), 148 / 25.4 * 50, 2);  // the paper stayed A5
  // The mark is where the shrunk page puts it (A4 -> A5: 148/210), not off the sheet.
  const double k = 148.0 / 210.0;
  EXPECT_TRUE(DarkAt(image, 197.5 * k, 287.5 * k));
  EXPECT_FALSE(DarkAt(image, 100, 100));
}
}  // namespace
