/*
 * Forwards to ReportRenderer; a scale of 1 keeps the painter's own units, so any zoom is the
 * caller's to set.
 */
#include "platform/report/report_painter.h"
#include "platform/report/report_renderer.h"

void ReportPainter::paintPage(const PreparedReport& report, int page, QPainter& painter) {
  ReportRenderer::drawPage(painter, report, page, 1.0);
}

QImage ReportPainter::renderPage(const PreparedReport& report, int page, int dpi) {
  return ReportRenderer::renderImage(report, page, dpi);
}
