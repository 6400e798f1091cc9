/*
 * Sends letters to a printer by two routes: a text document goes through DocumentPdf and
 * printDocument, while a PDF file is rendered page by page into images painted on the printer.
 * ImprimerPdf chooses the printer and names the job before the page loop runs. The merge code
 * reaches both routes through callbacks, which have to be installed before it prints.
 */
#include "letters/impression_lettre.h"
#include "letters/lettre_builder.h"
#include "letters/lettre_builder_word.h"
#include "platform/base/errors.h"
#include "platform/report/document_pdf.h"
#include "platform/report_ui/report_printing.h"
#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtPdf/QPdfDocument>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

void ImprimerPagesPdf(const QString& pdf, QPrinter& printer) {
  QPdfDocument document;
  // A file without pages is refused as well, since the size of page 0 is needed before printing
  // can begin.
  if (document.load(pdf) != QPdfDocument::Error::None || document.pageCount() == 0)
    throw Error(QStringLiteral("Impossible de lire le fichier « %1 »").arg(QDir::toNativeSeparators(pdf)));
  // Coordinates then start at the edge of the paper, not at the margins, to match the full-page
  // image drawn at (0, 0).
  printer.setFullPage(true);
  auto taillePage = [&](int page) {
    printer.setPageSize(QPageSize(document.pagePointSize(page), QPageSize::Point));
    printer.setPageOrientation(QPageLayout::Portrait);
  };
  // The page size must be known when a page starts, so it is set before begin for the first page
  // and before newPage for the others.
  taillePage(0);
  QPainter painter;
  if (!painter.begin(&printer)) throw Error(QStringLiteral("L'impression du courrier n'a pas pu commencer"));
  // Pages are drawn at 300 dpi at most: enough for a letter, and the memory
  // of a page stays small.
  const int resolution = std::min(printer.resolution(), 300);
  for (int page = 0; page < document.pageCount(); ++page) {
    if (page > 0) {
      taillePage(page);
      printer.newPage();
    }
    const QSizeF points = document.pagePointSize(page);
    // A point is 1/72 inch: a page 595 points wide gives 2479 pixels at 300 dpi. The image is then
    // stretched to the paper's device pixels, so the cap does not shrink the print.
    const QSize pixels(qRound(points.width() / 72.0 * resolution), qRound(points.height() / 72.0 * resolution));
    const QImage image = document.render(page, pixels);
    painter.drawImage(QRect(QPoint(0, 0), printer.paperRect(QPrinter::DevicePixel).size().toSize()), image);
  }
  painter.end();
}

void ImprimerPdf(const QString& pdf, const QString& imprimante, const QString& titre) {
  if (imprimante.isEmpty()) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(titre);
    ImprimerPagesPdf(pdf, printer);
    return;
  }
  const QPrinterInfo info = QPrinterInfo::printerInfo(imprimante);
  if (info.isNull()) throw Error(QStringLiteral("Imprimante introuvable : ") + imprimante);
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setDocName(titre);
  ImprimerPagesPdf(pdf, printer);
}

void InstallerImpressionCourrier() {
  InstallerImpressionLettre([](const QTextDocument& document, const QString& titre) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(titre);
    DocumentPdf pdf;
    pdf.Source = &document;
    printDocument(printer, pdf);
  });
  InstallerImpressionPdf(&ImprimerPdf);
  TWordControler::DemanderFichier = [](const QString& filtre) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(), filtre);
  };
}
