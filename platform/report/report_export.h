#pragma once
// Exports of a prepared report, drawn from its pages (never from the data):
// an export made after printing, or from an archived copy, shows what the
// preview showed.
#include "platform/report/prepared_report.h"
#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace ReportExport {
enum class Kind { Pdf, Csv, Html, Rtf, Png, Jpeg, Bmp };

// One line per band instance, its texts from left to right (the lines of a
// text joined by a blank); page headers, page footers and repeated column
// titles only where they first appear. ';' between values, a value holding
// ';', '"' or a line break between '"' (a '"' doubled), CR LF, Windows-1252
// (other characters as '?'): what spreadsheets read.
QByteArray csv(const PreparedReport& report);
// One well-formed XHTML file (UTF-8) that stands alone: each page a block of
// its size in mm, each text placed where it was laid out, lines and
// rectangles as borders, pictures embedded as PNG.
QByteArray html(const PreparedReport& report);
// Each text a frame at its place on its page, a font table, a page break
// between pages; Windows-1252 with \uN? for the other characters.
QByteArray rtf(const PreparedReport& report);

// Writes the export of `kind` to `path` (pictures: one file per page, see
// ReportRenderer::writeImages), whole or not at all; raises Error.
void exportReport(const PreparedReport& report, const QString& path, Kind kind);
}  // namespace ReportExport
