#pragma once
// Printing prepared reports and formatted documents.
//
// The hook given to printPrepared runs before anything reaches the printer:
// the validations of a revenue order or of a daily receipts sheet archive the
// prepared report there, or refuse the printing by raising ("Validation
// annulée", "Impression annulée"), and the error goes on to the caller.
#include "platform/report/prepared_report.h"
#include <QtCore/QString>
#include <functional>

class DocumentPdf;
class QPrinter;
class Report;

using BeforePrint = std::function<void(const PreparedReport&)>;

// `onBeforePrint(prepared)` first (when set), then the pages on the printer:
// full page, each page at its size (scaled down only on a smaller paper),
// the job named after the title, the copies and the page range (a range, or
// every page) the printer was given.
void printPrepared(const PreparedReport& prepared, QPrinter& printer, const BeforePrint& onBeforePrint);

// Prepares the report and prints it on the printer with its onBeforePrint:
// no preview, no dialog.
void printReport(Report& report, QPrinter& printer);
// The same on a printer of the system named `printerName`: a printer the
// system does not know raises "Imprimante introuvable : <name>" before the
// report is prepared, never a fall-back to another printer.
void printReport(Report& report, const QString& printerName, int copies = 1);

// The document on the printer, paginated as its PDF.
void printDocument(QPrinter& printer, const DocumentPdf& document);
