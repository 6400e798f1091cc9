#include "platform/report/prepared_report.h"
#include "platform/base/errors.h"
#include <QtCore/QBuffer>
#include <QtCore/QCborArray>
#include <QtCore/QCborMap>
#include <QtCore/QCborValue>

namespace {
QString colorName(const QColor& c) { return c.isValid() ? c.name() : QStringLiteral("aucune"); }

QString alignName(Qt::Alignment a) {
  QString h = (a & Qt::AlignRight) ? QStringLiteral("right") : (a & Qt::AlignHCenter) ? QStringLiteral("center")
              : (a & Qt::AlignJustify) ? QStringLiteral("justify") : QStringLiteral("left");
  QString v = (a & Qt::AlignBottom) ? QStringLiteral("bottom") : (a & Qt::AlignVCenter) ? QStringLiteral("center") : QStringLiteral("top");
  return h + QLatin1Char('/') + v;
}
}  // namespace

QString PreparedReport::dump() const {
  QString out;
  out += QStringLiteral("report \"%1\" template %2 pages %3 version %4\n").arg(title, templateFile).arg(pages.size()).arg(formatVersion);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (const PreparedItem& it : pages[p].items) {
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

QStringList PreparedReport::texts(int page) const {
  QStringList out;
  if (page < 1 || page > pageCount()) return out;
  for (const PreparedItem& it : pages[std::size_t(page - 1)].items)
    if (it.kind == PreparedItem::Kind::Text) out << it.lines.join(QLatin1Char('\n'));
  return out;
}

namespace {
const QString kMagic = QStringLiteral("VarnokeCS état préparé");

QCborValue colorValue(const QColor& c) { return c.isValid() ? QCborValue(c.name(QColor::HexArgb)) : QCborValue(QCborValue::Null); }
QColor colorFrom(const QCborValue& v) { return v.isString() ? QColor::fromString(v.toString()) : QColor(); }

[[noreturn]] void damaged() { throw Error(QStringLiteral("L'état préparé est illisible ou endommagé")); }
}  // namespace

QByteArray PreparedReport::toCbor() const {
  QCborMap root;
  root.insert(QStringLiteral("format"), kMagic);
  root.insert(QStringLiteral("version"), formatVersion);
  root.insert(QStringLiteral("title"), title);
  root.insert(QStringLiteral("fileName"), fileName);
  root.insert(QStringLiteral("template"), templateFile);
  root.insert(QStringLiteral("createdAt"), qint64(createdAt.ticks()));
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
      if (!it.object.isEmpty()) m.insert(QStringLiteral("object"), it.object);
      switch (it.kind) {
        case PreparedItem::Kind::Text: {
          m.insert(QStringLiteral("font"), it.fontFamily);
          m.insert(QStringLiteral("size"), it.fontSize);
          m.insert(QStringLiteral("style"), (it.bold ? 1 : 0) | (it.italic ? 2 : 0) | (it.underline ? 4 : 0));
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
        case PreparedItem::Kind::Image: m.insert(QStringLiteral("image"), it.imageId); break;
      }
      items.append(m);
    }
    pageArray.append(QCborMap{{QStringLiteral("w"), page.width}, {QStringLiteral("h"), page.height}, {QStringLiteral("items"), items}});
  }
  root.insert(QStringLiteral("pages"), pageArray);
  QCborArray imageArray;
  for (const QImage& image : images) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    imageArray.append(bytes);
  }
  root.insert(QStringLiteral("images"), imageArray);
  return QCborValue(root).toCbor();
}

PreparedReport PreparedReport::fromCbor(const QByteArray& data) {
  QCborParserError error;
  const QCborValue value = QCborValue::fromCbor(data, &error);
  if (error.error != QCborError::NoError || !value.isMap()) damaged();
  const QCborMap root = value.toMap();
  if (root.value(QStringLiteral("format")).toString() != kMagic) damaged();
  PreparedReport r;
  r.formatVersion = int(root.value(QStringLiteral("version")).toInteger(-1));
  if (r.formatVersion < 1) damaged();
  if (r.formatVersion > FormatVersion)
    throw Error(QStringLiteral("Cet état préparé vient d'une version plus récente du programme (format %1)").arg(r.formatVersion));
  r.title = root.value(QStringLiteral("title")).toString();
  r.fileName = root.value(QStringLiteral("fileName")).toString();
  r.templateFile = root.value(QStringLiteral("template")).toString();
  r.createdAt = DateTime::fromTicks(root.value(QStringLiteral("createdAt")).toInteger());
  const QCborArray images = root.value(QStringLiteral("images")).toArray();
  for (const QCborValue& v : images) {
    QImage image;
    if (!image.loadFromData(v.toByteArray(), "PNG")) damaged();
    r.images.push_back(image.convertToFormat(QImage::Format_ARGB32));
  }
  for (const QCborValue& pv : root.value(QStringLiteral("pages")).toArray()) {
    const QCborMap pm = pv.toMap();
    PreparedPage page;
    page.width = int(pm.value(QStringLiteral("w")).toInteger());
    page.height = int(pm.value(QStringLiteral("h")).toInteger());
    for (const QCborValue& iv : pm.value(QStringLiteral("items")).toArray()) {
      const QCborMap m = iv.toMap();
      PreparedItem it;
      const qint64 kind = m.value(QStringLiteral("k")).toInteger(-1);
      if (kind < 0 || kind > int(PreparedItem::Kind::Image)) damaged();
      it.kind = PreparedItem::Kind(kind);
      const QCborArray rect = m.value(QStringLiteral("r")).toArray();
      if (rect.size() != 4) damaged();
      it.rect = QRect(int(rect[0].toInteger()), int(rect[1].toInteger()), int(rect[2].toInteger()), int(rect[3].toInteger()));
      it.color = colorFrom(m.value(QStringLiteral("color")));
      it.band = m.value(QStringLiteral("band")).toString();
      const qint64 bandKind = m.value(QStringLiteral("bandKind")).toInteger(-1);
      if (bandKind < 0 || bandKind > int(BandKind::PageFooter)) damaged();
      it.bandKind = BandKind(bandKind);
      it.bandInstance = int(m.value(QStringLiteral("instance")).toInteger());
      it.object = m.value(QStringLiteral("object")).toString();
      it.fontFamily = m.value(QStringLiteral("font")).toString();
      it.fontSize = int(m.value(QStringLiteral("size")).toInteger());
      const qint64 style = m.value(QStringLiteral("style")).toInteger();
      it.bold = style & 1, it.italic = style & 2, it.underline = style & 4;
      if (m.contains(QStringLiteral("align"))) it.alignment = Qt::Alignment(int(m.value(QStringLiteral("align")).toInteger()));
      it.lineHeight = int(m.value(QStringLiteral("lh")).toInteger());
      for (const QCborValue& l : m.value(QStringLiteral("lines")).toArray()) it.lines << l.toString();
      it.fill = colorFrom(m.value(QStringLiteral("fill")));
      it.penWidth = int(m.value(QStringLiteral("pen")).toInteger());
      it.imageId = int(m.value(QStringLiteral("image")).toInteger(-1));
      if (it.kind == PreparedItem::Kind::Image && (it.imageId < 0 || it.imageId >= int(r.images.size()))) damaged();
      page.items.push_back(it);
    }
    r.pages.push_back(page);
  }
  return r;
}
