#pragma once
// The one drawing path of every output of a prepared report: the preview,
// the printer, PDF files and page pictures. It draws the four primitives as
// they were laid out and never measures for layout, so every output shows
// the same lines at the same places.
#include "platform/report/prepared_report.h"
#include <QtCore/QStringList>
#include <QtGui/QImage>

class QPainter;
class QPagedPaintDevice;

namespace ReportRenderer {
// Draws a page (1-based) from the painter's origin. `unitsPerHundredthMm`:
// painter units per 1/100 mm; 0 takes the painter's device resolution.
void drawPage(QPainter& painter, const PreparedReport& report, int page, double unitsPerHundredthMm = 0);

// Draws pages `first` to `last` (1-based, inclusive; 0 for the last page)
// on a paged device (a PDF writer, a printer set to full page): each page
// gets its own size and orientation and no margin of the device's, the
// report's margins being in its items. A device that keeps a smaller paper
// than the page gets the page scaled down to fit it, never enlarged.
// `copies` > 1 draws the range that many times (collated: the whole range
// each time; otherwise each page that many times), for devices that do not
// make copies themselves. Raises Error when the device cannot be painted on.
void renderTo(QPagedPaintDevice& device, const PreparedReport& report, int first = 1, int last = 0, int copies = 1,
              bool collate = true);

// The page as a picture on white at `dpi` dots per inch.
QImage renderImage(const PreparedReport& report, int page, int dpi);

// The PDF file: vector text, the fonts embedded, the title and "VarnokeCS"
// in the document information. Written beside `path` and renamed at the
// end: a failure leaves no file and raises Error.
void writePdf(const PreparedReport& report, const QString& path);

// One picture per page: "name.png" gives "name_1.png", "name_2.png"…
// `format`: "PNG", "JPEG" (quality 90) or "BMP". Each file is written whole
// or not at all; returns the files written.
QStringList writeImages(const PreparedReport& report, const QString& path, const QByteArray& format, int dpi = 150);
}  // namespace ReportRenderer
