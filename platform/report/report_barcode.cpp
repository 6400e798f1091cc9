/*
 * Turns a barcode type and its data into bar positions and text anchors counted in modules,
 * leaving the symbology to zint. encode filters the input, configures a zint symbol, has zint
 * encode it and lay it out as vectors, then divides those vectors down to module units. Refusals,
 * by these checks or by zint, leave as Error before a BarcodeSymbol is built.
 */
#include "platform/report/report_barcode.h"
#include "platform/base/errors.h"
#include <zint.h>
#include <cmath>
#include <memory>

namespace {
// zint allocates the symbol and must free it; as a unique_ptr deleter this also covers the throws
// inside encode.
struct SymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
}  // namespace

const QStringList& Barcode::types() {
  static const QStringList t = {QStringLiteral("ean13"), QStringLiteral("code128")};
  return t;
}

BarcodeSymbol Barcode::encode(const QString& type, const QString& data) {
  if (!types().contains(type)) throw Error(QStringLiteral("type de code-barres inconnu « %1 »").arg(type));
  if (data.isEmpty()) throw Error(QStringLiteral("valeur vide"));
  QByteArray bytes;
  std::unique_ptr<zint_symbol, SymbolDeleter> s(ZBarcode_Create());
  if (!s) throw Error(QStringLiteral("mémoire insuffisante"));
  if (type == QLatin1String("ean13")) {
    // zint's EAN symbology also takes EAN-8, add-ons and short numbers padded
    // with zeros: a ticket's code must be a full EAN-13 or nothing.
    for (const QChar c : data)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) throw Error(QStringLiteral("un EAN-13 ne contient que des chiffres"));
    if (data.size() != 12 && data.size() != 13) throw Error(QStringLiteral("un EAN-13 demande 12 ou 13 chiffres, pas %1").arg(data.size()));
    s->symbology = BARCODE_EANX;
    bytes = data.toLatin1();
  } else {
    // Checked before toLatin1, which would quietly put a substitute for a character it can't hold.
    for (const QChar c : data)
      if (c.unicode() > 0xFF) throw Error(QStringLiteral("caractère « %1 » hors du jeu Latin-1 du Code 128").arg(c));
    s->symbology = BARCODE_CODE128;
    // The bytes are Latin-1 already, so zint must take them as they are and not read them as
    // UTF-8.
    s->input_mode = DATA_MODE;
    bytes = data.toLatin1();
  }
  s->output_options |= BARCODE_QUIET_ZONES;
  s->show_hrt = 1;
  s->scale = 1.0f;
  int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
  // Codes below ZINT_ERROR are warnings and pass. The message is copied into the Error before
  // unwinding deletes the symbol.
  if (rc >= ZINT_ERROR) throw Error(QString::fromLatin1(s->errtxt));
  rc = ZBarcode_Buffer_Vector(s.get(), 0);
  if (rc >= ZINT_ERROR || !s->vector) throw Error(QString::fromLatin1(s->errtxt));

  // zint's vector unit is half a module at scale 1.
  const double unit = 2.0 * s->scale;
  BarcodeSymbol out;
  out.symbolModules = s->width;
  // Rounded, not truncated, so float noise can't lose a module: a vector width of 226 gives 113.
  out.modules = int(std::lround(s->vector->width / unit));
  for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
    if (r->colour > 0) continue;  // background patches
    out.bars.push_back({int(std::lround(r->x / unit)), int(std::lround(r->width / unit))});
  }
  for (const zint_vector_string* t = s->vector->strings; t; t = t->next) {
    BarcodeSymbol::Text text;
    text.x = t->x / unit;
    text.anchor = t->halign == 1 ? Qt::AlignLeft : t->halign == 2 ? Qt::AlignRight : Qt::AlignHCenter;
    text.text = QString::fromUtf8(reinterpret_cast<const char*>(t->text), t->length);
    out.texts.push_back(text);
  }
  return out;
}
