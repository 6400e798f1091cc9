#include "letters/impression_lettre.h"
#include "letters/lettre_builder.h"
#include "platform/report/document_pdf.h"
#include "platform/report_ui/report_printing.h"
#include <QtPrintSupport/QPrinter>

void InstallerImpressionCourrier() {
  InstallerImpressionLettre([](const QTextDocument& document, const QString& titre) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(titre);
    DocumentPdf pdf;
    pdf.Source = &document;
    printDocument(printer, pdf);
  });
}
