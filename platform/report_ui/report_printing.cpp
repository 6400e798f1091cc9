#include "platform/report_ui/report_printing.h"
#include "platform/ui/impression_fichier.h"
#include "platform/base/errors.h"
#include "platform/report/document_pdf.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

namespace {

// A print sent to the workstation's printer where there is none (or to a
// PDF file with no name) could not begin: said in the user's words.
void exigerImprimante(const QPrinter& printer) {
  const bool absente = printer.outputFormat() == QPrinter::NativeFormat
                           ? QPrinterInfo::printerInfo(printer.printerName()).isNull()
                           : printer.outputFileName().isEmpty();
  if (absente) throw Error(QStringLiteral("Aucune imprimante n'est installée sur ce poste : l'impression est impossible"));
}

}  // namespace

void printPrepared(const PreparedReport& prepared, QPrinter& printer, const BeforePrint& onBeforePrint) {
  if (prepared.pageCount() == 0) throw Error(QStringLiteral("L'état n'a aucune page à imprimer"));
  exigerImprimante(printer);
  if (onBeforePrint) onBeforePrint(prepared);
  // A PDF file is its owner's alone before its first page (the hook may
  // still refuse the printing: no file is made then).
  ReserverFichierImpression(printer);
  int first = 1, last = prepared.pageCount();
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = std::max(printer.fromPage(), 1);
    last = printer.toPage() > 0 ? std::min(printer.toPage(), prepared.pageCount()) : prepared.pageCount();
    if (first > last) throw Error(QStringLiteral("Aucune page de l'état dans l'intervalle demandé (%1 à %2)").arg(printer.fromPage()).arg(printer.toPage()));
  }
  printer.setDocName(prepared.title);
  printer.setFullPage(true);
  // A print system that makes the copies itself gets the pages once.
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
  ReportRenderer::renderTo(printer, prepared, first, last, copies, printer.collateCopies());
}

void printReport(Report& report, QPrinter& printer) {
  const PreparedReport prepared = report.prepare();
  printPrepared(prepared, printer, report.onBeforePrint);
}

void printReport(Report& report, const QString& printerName, int copies) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
  if (printerName.isEmpty() || info.isNull()) throw Error(QStringLiteral("Imprimante introuvable : ") + printerName);
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setCopyCount(std::max(copies, 1));
  printReport(report, printer);
}

void printDocument(QPrinter& printer, const DocumentPdf& document) {
  exigerImprimante(printer);
  ReserverFichierImpression(printer);
  printer.setFullPage(true);
  document.dessiner(printer);
}
