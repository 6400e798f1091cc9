/*
 * Turns a report's finished pages into a readable dump, a CBOR map or an archive, and rebuilds a
 * report from the last two. The CBOR map keeps pictures and fonts in tables that items point to by
 * index, so both tables are read before the pages. An archive puts a signature and a version in
 * front of the compressed map; on reading, these are checked first and the version is handed on,
 * as it decides which keys are read. Saving and loading add the file handling around the archive.
 * Input that fails a check raises Error rather than giving a partial report.
 */
#include "platform/report/prepared_report.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/errors.h"
#include <QtCore/QBuffer>
#include <QtCore/QCborArray>
#include <QtCore/QCborMap>
#include <QtCore/QCborValue>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSaveFile>
#include <limits>

namespace {
// An invalid colour means no colour at all, so it gets its own word instead of passing for black.
QString colorName(const QColor& c) { return c.isValid() ? c.name() : QStringLiteral("aucune"); }

// When several flags are set, right wins over centre and centre over justify; with none set the
// result is "left/top".
QString alignName(Qt::Alignment a) {
  QString h = (a & Qt::AlignRight) ? QStringLiteral("right") : (a & Qt::AlignHCenter) ? QStringLiteral("center")
              : (a & Qt::AlignJustify) ? QStringLiteral("justify") : QStringLiteral("left");
  QString v = (a & Qt::AlignBottom) ? QStringLiteral("bottom") : (a & Qt::AlignVCenter) ? QStringLiteral("center") : QStringLiteral("top");
  return h + QLatin1Char('/') + v;
}
}  // namespace

// One line per item, in page and item order, with pages counted from 1 and the lines of a text
// joined by "|".
QString PreparedReport::dump() const {
  QString out;
  out += QStringLiteral("report \"%1\" template %2 pages %3 version %4\n").arg(title, templateFile).arg(pages.size()).arg(formatVersion);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (const PreparedItem& it : pages[p].items) {
      // The empty cell of a missing picture draws nothing.
      if (it.cell && it.kind == PreparedItem::Kind::Rect && it.penWidth == 0 && !it.fill.isValid()) continue;
      // Indexed by the numeric value of the kind, so the names must stay in the enum's order.
      static const char* kinds[] = {"text", "line", "rect", "image"};
      out += QStringLiteral("p%1 %2 %3,%4 %5x%6 %7#%8 %9")
                 .arg(p + 1)
                 .arg(QLatin1String(kinds[int(it.kind)]))
                 .arg(it.rect.x()).arg(it.rect.y()).arg(it.rect.width()).arg(it.rect.height())
                 .arg(it.band.isEmpty() ? QStringLiteral("-") : it.band)
                 .arg(it.bandInstance)
                 .arg(QLatin1String(bandKindName(it.bandKind)));
      if (!it.object.isEmpty()) out += QLatin1Char(' ') + it.object;
      switch (it.kind) {
        case PreparedItem::Kind::Text:
          out += QStringLiteral(" font=%1/%2%3%4%5 color=%6 align=%7 lh=%8: %9")
                     .arg(it.fontFamily).arg(it.fontSize)
                     .arg(it.bold ? QStringLiteral("b") : QString(), it.italic ? QStringLiteral("i") : QString(),
                          it.underline ? QStringLiteral("u") : QString(), colorName(it.color), alignName(it.alignment))
                     .arg(it.lineHeight)
                     .arg(it.lines.join(QLatin1Char('|')));
          break;
        case PreparedItem::Kind::Line: out += QStringLiteral(" color=%1 width=%2").arg(colorName(it.color)).arg(it.penWidth); break;
        case PreparedItem::Kind::Rect:
          out += QStringLiteral(" fill=%1 frame=%2/%3").arg(colorName(it.fill)).arg(it.penWidth).arg(colorName(it.color));
          break;
        case PreparedItem::Kind::Image: out += QStringLiteral(" image=%1").arg(it.imageId); break;
      }
      out += QLatin1Char('\n');
    }
  }
  return out;
}

// Pages count from 1 here, while the vector counts from 0; a page out of range gives an empty
// list. Each text item gives one string, its lines separated by newlines.
QStringList PreparedReport::texts(int page) const {
  QStringList out;
  if (page < 1 || page > pageCount()) return out;
  for (const PreparedItem& it : pages[std::size_t(page - 1)].items)
    if (it.kind == PreparedItem::Kind::Text) out << it.lines.join(QLatin1Char('\n'));
  return out;
}

namespace {
// Six bytes long: the reader takes the version from offsets 6 and 7, so a different length would
// need those offsets and the header size changed too.
const QByteArray kMagic = QByteArrayLiteral("VRKRPT");
const int kHeaderSize = 8;  // the magic and the version
// zlib never shrinks data by more than about 1032 to 1: a larger size
// announced in front of the compressed bytes is a damaged header.
const qint64 kMaxRatio = 1100;
// Lengths (1/100 mm) a page and its items stay within: 1.5 m.
const qint64 kMaxLength = 150000;

[[noreturn]] void damaged() { throw Error(QStringLiteral("État préparé illisible")); }

// Checks the range before the callers narrow the value to int or to an enum. A missing key reads
// as undefined, which is not an integer, so it is refused like a wrong type. With hi below lo,
// everything is refused.
qint64 intIn(const QCborValue& v, qint64 lo, qint64 hi) {
  if (!v.isInteger()) damaged();
  const qint64 x = v.toInteger();
  if (x < lo || x > hi) damaged();
  return x;
}

// The colour travels as its unsigned 32-bit ARGB value: opaque red is 0xFFFF0000, or 4294901760,
// which a signed int could not hold. An invalid colour becomes null, and null or a missing key is
// read back as invalid.
QCborValue colorValue(const QColor& c) { return c.isValid() ? QCborValue(qint64(c.rgba())) : QCborValue(QCborValue::Null); }
QColor colorFrom(const QCborValue& v) {
  if (v.isNull() || v.isUndefined()) return QColor();
  return QColor::fromRgba(QRgb(intIn(v, 0, 0xFFFFFFFFLL)));
}

QByteArray pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Serves as the hash key that finds repeated fonts on writing, and as a row of the font table on
// reading.
struct FontKey {
  QString family;
  int size, style;
  bool operator==(const FontKey& o) const { return size == o.size && style == o.style && family == o.family; }
};
// Must mix in the same three fields that equality compares, and stay in the key's namespace for
// QHash to find it.
size_t qHash(const FontKey& k, size_t seed = 0) { return qHashMulti(seed, k.family, k.size, k.style); }
}  // namespace

// Writes the current format whatever version the report was loaded from; the version itself is not
// in the map and comes from the archive header. The key names are shared with fromCbor, so both
// must change together.
QByteArray PreparedReport::toCbor() const {
  QCborMap root;
  root.insert(QStringLiteral("program"), QStringLiteral("VarnokeCS"));
  root.insert(QStringLiteral("title"), title);
  root.insert(QStringLiteral("fileName"), fileName);
  root.insert(QStringLiteral("template"), templateFile);
  root.insert(QStringLiteral("createdAt"), qint64(createdAt.ticks()));

  // Each picture once, by content: the same logo given twice to the layout
  // is still stored once.
  QCborArray imageArray;
  // Maps a picture's place in the report to its place in the stored table: pictures A, B, A store
  // two entries and give 0, 1, 0.
  std::vector<int> imageIndex(images.size());
  QHash<QByteArray, int> byContent;
  for (std::size_t i = 0; i < images.size(); ++i) {
    // Bytes already held for the picture are stored as they are, which avoids encoding it again.
    // The picture is encoded as PNG when its entry is empty or the list is shorter than the
    // pictures.
    const QByteArray bytes = i < imageData.size() && !imageData[i].isEmpty() ? imageData[i] : pngBytes(images[i]);
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    auto found = byContent.constFind(hash);
    if (found == byContent.constEnd()) {
      // The table's size before the append is the index the new picture is about to take.
      found = byContent.insert(hash, int(imageArray.size()));
      imageArray.append(bytes);
    }
    imageIndex[i] = *found;
  }

  QCborArray fontArray;
  QHash<FontKey, int> fontIds;
  QCborArray pageArray;
  for (const PreparedPage& page : pages) {
    QCborArray items;
    for (const PreparedItem& it : page.items) {
      QCborMap m;
      m.insert(QStringLiteral("k"), int(it.kind));
      m.insert(QStringLiteral("r"), QCborArray{it.rect.x(), it.rect.y(), it.rect.width(), it.rect.height()});
      m.insert(QStringLiteral("color"), colorValue(it.color));
      m.insert(QStringLiteral("band"), it.band);
      m.insert(QStringLiteral("bandKind"), int(it.bandKind));
      m.insert(QStringLiteral("instance"), it.bandInstance);
      m.insert(QStringLiteral("bid"), it.bandId);
      // The presence of this key is what marks the item as a cell, so it is written even when the
      // cell's text is empty.
      if (it.cell) m.insert(QStringLiteral("cell"), it.cellText);
      if (!it.object.isEmpty()) m.insert(QStringLiteral("object"), it.object);
      switch (it.kind) {
        case PreparedItem::Kind::Text: {
          // The style packs three flags: 1 for bold, 2 for italic, 4 for underline, so bold and
          // underlined is 5. Fonts are numbered in the order in which items first use them.
          const FontKey key{it.fontFamily, it.fontSize, (it.bold ? 1 : 0) | (it.italic ? 2 : 0) | (it.underline ? 4 : 0)};
          auto id = fontIds.constFind(key);
          if (id == fontIds.constEnd()) {
            id = fontIds.insert(key, int(fontArray.size()));
            fontArray.append(QCborArray{key.family, key.size, key.style});
          }
          m.insert(QStringLiteral("font"), *id);
          m.insert(QStringLiteral("align"), int(it.alignment));
          m.insert(QStringLiteral("lh"), it.lineHeight);
          QCborArray lines;
          for (const QString& l : it.lines) lines.append(l);
          m.insert(QStringLiteral("lines"), lines);
          break;
        }
        case PreparedItem::Kind::Rect:
          m.insert(QStringLiteral("fill"), colorValue(it.fill));
          m.insert(QStringLiteral("pen"), it.penWidth);
          break;
        case PreparedItem::Kind::Line: m.insert(QStringLiteral("pen"), it.penWidth); break;
        case PreparedItem::Kind::Image:
          // Writes the place in the stored table, so after a reload items that used equal pictures
          // share one id.
          m.insert(QStringLiteral("image"), it.imageId >= 0 && it.imageId < int(imageIndex.size()) ? imageIndex[std::size_t(it.imageId)] : -1);
          break;
      }
      items.append(m);
    }
    pageArray.append(QCborMap{{QStringLiteral("w"), page.width}, {QStringLiteral("h"), page.height}, {QStringLiteral("items"), items}});
  }
  // The font table fills up while the items are written, so it can be inserted only after the loop
  // over the pages.
  root.insert(QStringLiteral("fonts"), fontArray);
  root.insert(QStringLiteral("images"), imageArray);
  root.insert(QStringLiteral("pages"), pageArray);
  return QCborValue(root).toCbor();
}

// A version below 1 counts as damage, while one above the current format has its own message.
// Missing texts become empty and missing tables count as empty, but the page list must be present.
PreparedReport PreparedReport::fromCbor(const QByteArray& data, int version) {
  if (version < 1) damaged();
  if (version > FormatVersion) throw Error(QStringLiteral("Cet état a été préparé par une version plus récente du programme"));
  QCborParserError error;
  const QCborValue value = QCborValue::fromCbor(data, &error);
  if (error.error != QCborError::NoError || !value.isMap()) damaged();
  const QCborMap root = value.toMap();
  PreparedReport r;
  r.formatVersion = version;
  r.title = root.value(QStringLiteral("title")).toString();
  r.fileName = root.value(QStringLiteral("fileName")).toString();
  r.templateFile = root.value(QStringLiteral("template")).toString();
  r.createdAt = DateTime::fromTicks(root.value(QStringLiteral("createdAt")).toInteger());
  for (const QCborValue& v : root.value(QStringLiteral("images")).toArray()) {
    if (!v.isByteArray()) damaged();
    QImage image;
    const QByteArray bytes = v.toByteArray();
    // The leading bytes choose the decoder, and naming the format keeps Qt from trying its other
    // image readers. Data that starts like neither PNG nor JPEG is refused before decoding.
    const bool png = bytes.startsWith("\x89PNG\r\n\x1a\n");
    if (!png && !bytes.startsWith("\xff\xd8\xff")) damaged();
    if (!image.loadFromData(bytes, png ? "PNG" : "JPEG")) damaged();
    r.images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    // Both lists grow together, so the same index names a picture and its stored bytes, and saving
    // the report again reuses those bytes.
    r.imageData.push_back(bytes);
  }
  std::vector<FontKey> fonts;
  for (const QCborValue& v : root.value(QStringLiteral("fonts")).toArray()) {
    const QCborArray f = v.toArray();
    if (f.size() != 3 || !f[0].isString()) damaged();
    // 7 is all three style flags set, so a larger value holds an unknown bit and is refused.
    fonts.push_back({f[0].toString(), int(intIn(f[1], 1, 10000)), int(intIn(f[2], 0, 7))});
  }
  const QCborValue pagesValue = root.value(QStringLiteral("pages"));
  if (!pagesValue.isArray()) damaged();
  for (const QCborValue& pv : pagesValue.toArray()) {
    const QCborMap pm = pv.toMap();
    PreparedPage page;
    // An entry that is not a map becomes an empty one, and is then refused here for want of a
    // width.
    page.width = int(intIn(pm.value(QStringLiteral("w")), 1, kMaxLength));
    page.height = int(intIn(pm.value(QStringLiteral("h")), 1, kMaxLength));
    for (const QCborValue& iv : pm.value(QStringLiteral("items")).toArray()) {
      const QCborMap m = iv.toMap();
      PreparedItem it;
      // The upper bound relies on Image having the highest value of the enum; a kind added after
      // it would be refused until this bound moves. The band kind below depends on PageFooter in
      // the same way.
      it.kind = PreparedItem::Kind(intIn(m.value(QStringLiteral("k")), 0, int(PreparedItem::Kind::Image)));
      const QCborArray rect = m.value(QStringLiteral("r")).toArray();
      if (rect.size() != 4) damaged();
      it.rect = QRect(int(intIn(rect[0], -kMaxLength, kMaxLength)), int(intIn(rect[1], -kMaxLength, kMaxLength)),
                      int(intIn(rect[2], -kMaxLength, kMaxLength)), int(intIn(rect[3], -kMaxLength, kMaxLength)));
      it.color = colorFrom(m.value(QStringLiteral("color")));
      it.band = m.value(QStringLiteral("band")).toString();
      it.bandKind = BandKind(intIn(m.value(QStringLiteral("bandKind")), 0, int(BandKind::PageFooter)));
      it.bandInstance = int(intIn(m.value(QStringLiteral("instance")), 0, std::numeric_limits<int>::max()));
      it.object = m.value(QStringLiteral("object")).toString();
      // Version 1 data skips both keys, leaving the members at their defaults. From version 2 the
      // band id is required, while the cell key may be absent and means the item is not a cell.
      if (version >= 2) {
        it.bandId = int(intIn(m.value(QStringLiteral("bid")), 0, std::numeric_limits<int>::max()));
        const QCborValue cell = m.value(QStringLiteral("cell"));
        if (!cell.isUndefined()) {
          if (!cell.isString()) damaged();
          it.cell = true;
          it.cellText = cell.toString();
        }
      }
      switch (it.kind) {
        case PreparedItem::Kind::Text: {
          // With an empty font table the upper bound is -1, so a text item is refused before the
          // table is indexed.
          const qint64 font = intIn(m.value(QStringLiteral("font")), 0, qint64(fonts.size()) - 1);
          const FontKey& f = fonts[std::size_t(font)];
          it.fontFamily = f.family;
          it.fontSize = f.size;
          it.bold = f.style & 1, it.italic = f.style & 2, it.underline = f.style & 4;
          it.alignment = Qt::Alignment(int(intIn(m.value(QStringLiteral("align")), 0, 0xFFFF)));
          it.lineHeight = int(intIn(m.value(QStringLiteral("lh")), 0, kMaxLength));
          const QCborValue lines = m.value(QStringLiteral("lines"));
          if (!lines.isArray()) damaged();
          for (const QCborValue& l : lines.toArray()) {
            if (!l.isString()) damaged();
            it.lines << l.toString();
          }
          break;
        }
        case PreparedItem::Kind::Rect:
          it.fill = colorFrom(m.value(QStringLiteral("fill")));
          it.penWidth = int(intIn(m.value(QStringLiteral("pen")), 0, kMaxLength));
          break;
        case PreparedItem::Kind::Line: it.penWidth = int(intIn(m.value(QStringLiteral("pen")), 0, kMaxLength)); break;
        // The pictures were read before the pages, so the index can be checked against the final
        // count.
        case PreparedItem::Kind::Image: it.imageId = int(intIn(m.value(QStringLiteral("image")), 0, qint64(r.images.size()) - 1)); break;
      }
      page.items.push_back(it);
    }
    r.pages.push_back(page);
  }
  return r;
}

QByteArray PreparedReport::toBytes() const {
  QByteArray out = kMagic;
  // The version goes high byte first, so version 2 would be written as the bytes 0 and 2.
  out.append(char(FormatVersion >> 8)).append(char(FormatVersion & 0xFF));
  out.append(qCompress(toCbor(), 9));
  return out;
}

PreparedReport PreparedReport::fromBytes(const QByteArray& bytes) {
  if (bytes.size() < kHeaderSize || !bytes.startsWith(kMagic)) throw Error(QStringLiteral("Format d'état archivé non pris en charge"));
  // Going through uchar keeps a byte of 0x80 or more from turning negative and spoiling the sum.
  const int version = (int(uchar(bytes[6])) << 8) | int(uchar(bytes[7]));
  // Tested before decompression, so that an archive from a newer format gets this message even if
  // its contents could not be read here.
  if (version > FormatVersion) throw Error(QStringLiteral("Cet état a été préparé par une version plus récente du programme"));
  const QByteArray compressed = bytes.mid(kHeaderSize);
  // qCompress puts the size of the data in front, big-endian.
  if (compressed.size() < 5) damaged();
  const qint64 announced = (qint64(uchar(compressed[0])) << 24) | (qint64(uchar(compressed[1])) << 16) |
                           (qint64(uchar(compressed[2])) << 8) | qint64(uchar(compressed[3]));
  // The announced size is checked before decompression can reserve memory for it: 1000 compressed
  // bytes may announce at most 1100000. Zero is refused because even an empty map takes a byte.
  if (announced == 0 || announced > qint64(compressed.size()) * kMaxRatio) damaged();
  const QByteArray cbor = qUncompress(compressed);
  // Decompression reports failure by returning an empty array.
  if (cbor.isEmpty()) damaged();
  return fromCbor(cbor, version);
}

void PreparedReport::saveToFile(const QString& path) const {
  QSaveFile file(path);
  // The chain stops at the first failure, so nothing is committed after a failed opening or write,
  // and a file already at the path keeps its contents.
  if (!OuvrirFichierPrive(file) || file.write(toBytes()) < 0 || !file.commit())
    throw Error(QStringLiteral("Impossible d'enregistrer l'état préparé « %1 » : %2").arg(QDir::toNativeSeparators(path), RaisonEchecFichier(file)));
}

// Reads the whole file into memory. A failed opening names the path in its message, while bad
// contents raise the errors of fromBytes.
PreparedReport PreparedReport::loadFromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Error(QStringLiteral("Impossible d'ouvrir l'état préparé « %1 » : %2").arg(QDir::toNativeSeparators(path), file.errorString()));
  return fromBytes(file.readAll());
}
