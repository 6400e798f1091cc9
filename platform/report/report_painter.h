#pragma once
// Draws the pages of a prepared report: the preview, printing and page
// pictures all go through here, so that they show what was laid out.
#include "platform/report/prepared_report.h"
#include <QtGui/QImage>

class QPainter;

namespace ReportPainter {
// Draws a page (1-based) with the painter's coordinates in 1/100 mm.
void paintPage(const PreparedReport& report, int page, QPainter& painter);
// The page as a white picture at `dpi` dots per inch.
QImage renderPage(const PreparedReport& report, int page, int dpi);
}
