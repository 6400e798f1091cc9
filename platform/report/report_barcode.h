#pragma once
// Barcodes of report templates, encoded with libzint when the report is
// prepared: the prepared report keeps the bars, never the symbology, so an
// archived ticket shows the same symbol without the encoder.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

struct BarcodeSymbol {
  // Positions in modules from the left edge of the quiet zone.
  struct Bar {
    int x = 0, width = 0;
  };
  // Human-readable text: x is where the text is anchored, in modules.
  struct Text {
    double x = 0;
    Qt::AlignmentFlag anchor = Qt::AlignHCenter;  // AlignLeft, AlignHCenter or AlignRight of the text at x
    QString text;
  };
  int modules = 0;        // the symbol's width in modules, quiet zones included
  int symbolModules = 0;  // the width zint reports, without the quiet zones
  std::vector<Bar> bars;
  std::vector<Text> texts;
};

namespace Barcode {
// "ean13" and "code128".
const QStringList& types();
// EAN-13 takes 12 digits (the check digit is added) or 13 (it is verified);
// Code 128 any Latin-1 text. Raises Error with the reason when the
// symbology refuses the data (an empty value included).
BarcodeSymbol encode(const QString& type, const QString& data);
}
