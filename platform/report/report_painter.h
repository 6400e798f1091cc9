#pragma once
// The pages of a prepared report in 1/100 mm coordinates; both go through
// ReportRenderer, the one drawing path of every output.
#include "platform/report/prepared_report.h"
#include <QtGui/QImage>

class QPainter;

namespace ReportPainter {
// Draws a page (1-based) with the painter's coordinates in 1/100 mm.
void paintPage(const PreparedReport& report, int page, QPainter& painter);
// The page as a white picture at `dpi` dots per inch.
QImage renderPage(const PreparedReport& report, int page, int dpi);
}
