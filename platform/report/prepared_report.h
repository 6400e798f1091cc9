#pragma once
// A prepared report: its pages laid out in 1/100 mm with four primitives
// (text, line, rectangle, image). It is what the preview shows, printing
// draws and the archive keeps; it no longer needs the template or the data.
#include "platform/base/date_time.h"
#include "platform/report/report_template.h"
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <vector>

struct PreparedItem {
  enum class Kind { Text, Line, Rect, Image };
  Kind kind = Kind::Text;
  // 1/100 mm from the page's top left corner. A line goes from the top left
  // to the bottom right corner of its rectangle.
  QRect rect;
  // Texts.
  QString fontFamily;
  int fontSize = 0;  // tenths of a point
  bool bold = false, italic = false, underline = false;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
  QStringList lines;   // broken once, at preparation
  int lineHeight = 0;  // 1/100 mm
  QColor color = Qt::black;  // text, line and frame colour
  // Rectangles: fill (invalid: none) and frame width (0: none), 1/100 mm.
  QColor fill;
  int penWidth = 0;
  // Images: index in PreparedReport::images.
  int imageId = -1;
  // Where it comes from.
  QString object;
  QString band;          // the band's name (optional in templates)
  int bandId = 0;        // the band's place in its template (1 for the first); 0 in version 1 files
  BandKind bandKind = BandKind::Row;
  int bandInstance = 0;  // 1 for the first instance of its band
  // A value of its own in the CSV export, beside the texts: a check box's
  // square ("1" ticked, "0" not) and a picture (empty).
  bool cell = false;
  QString cellText;
};

struct PreparedPage {
  int width = 0, height = 0;  // 1/100 mm
  std::vector<PreparedItem> items;
};

class PreparedReport {
public:
  // 2: items carry their band's place (bandId) and their CSV cell.
  static constexpr int FormatVersion = 2;

  QString title;
  QString fileName;      // the name proposed when saving or exporting
  QString templateFile;  // the template it was prepared from
  DateTime createdAt;
  int formatVersion = FormatVersion;
  std::vector<PreparedPage> pages;
  std::vector<QImage> images;  // each picture once
  // Beside each picture, the bytes it was read from when they were JPEG or
  // PNG (kept as read in the prepared format); empty otherwise.
  std::vector<QByteArray> imageData;

  int pageCount() const { return int(pages.size()); }
  // The items, one per line: "p1 text 1000,2000 19000x600 PageHeader1#1 pageHeader MemoTitre: Divisions".
  // Nothing that changes between two preparations of the same data (no creation time).
  QString dump() const;
  // The texts of a page (1-based) in the order laid out, lines joined by "\n".
  QStringList texts(int page) const;

  // The prepared report as kept in the archive of printed reports and in
  // ".rpp" files: "VRKRPT", the format version (two bytes, big-endian), then
  // the compressed CBOR of toCbor(). Self-contained: fonts by family, size and
  // style, each picture once. fromBytes never writes anything and raises
  // Error "Format d'état archivé non pris en charge" (other bytes),
  // "Cet état a été préparé par une version plus récente du programme" or
  // "État préparé illisible" (damaged bytes).
  QByteArray toBytes() const;
  static PreparedReport fromBytes(const QByteArray& bytes);
  // Raises Error with the message of the file's failure.
  void saveToFile(const QString& path) const;
  static PreparedReport loadFromFile(const QString& path);

  // The CBOR inside the bytes above: the metadata, the font table, the
  // picture table and the pages. fromCbor reads the given format version.
  QByteArray toCbor() const;
  static PreparedReport fromCbor(const QByteArray& data, int version = FormatVersion);
};
