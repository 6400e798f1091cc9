/*
 * Stores a dataset as a binary stream and reads it back. Save and Load mirror each other step by
 * step: header, field definitions, then one tagged value per row and field through writeValue and
 * readValue. Nothing in the stream marks where a part begins, so a change of order or width on one
 * side must be made on the other. Load reports any mismatch it detects as one damaged-file error
 * and returns data only once every row has been read.
 */
#include "platform/data/dataset_file.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/field_value.h"
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <cstring>

namespace {
// Five characters without a closing zero, so sizeof gives exactly the bytes to write and compare.
constexpr char kMagic[5] = {'V', 'R', 'K', 'D', 'S'};
constexpr quint16 kVersion = 1;
// Bounds the count taken from the file before it drives the loop and the reserve of each row.
constexpr quint32 kMaxFields = 4096;

// A null is written as its tag alone, so its type is lost. A type without a tag of its own is
// saved as text under tag 5 and comes back as a QString.
void writeValue(QDataStream& out, const QVariant& v) {
  if (!v.isValid() || v.isNull()) { out << quint8(0); return; }
  const int id = v.typeId();
  if (id == QMetaType::Int) out << quint8(1) << qint32(v.toInt());
  else if (id == QMetaType::LongLong) out << quint8(2) << qint64(v.toLongLong());
  else if (id == QMetaType::Double) out << quint8(3) << v.toDouble();
  else if (id == FieldValue::moneyTypeId()) out << quint8(4) << qint64(v.value<Money>().raw());
  else if (id == QMetaType::QByteArray) out << quint8(6) << v.toByteArray();
  else if (id == FieldValue::dateTimeTypeId()) {
    // Whole milliseconds keep the first layout; a finer time goes in ticks.
    const DateTime d = v.value<DateTime>();
    // A time of exactly 1500 ms is written as 1500 under tag 7. One with a fraction of a
    // millisecond would lose it there, so its full tick count goes under tag 9.
    if (d.ticks() % DateTime::TicksPerMs == 0) out << quint8(7) << qint64(d.ms());
    else out << quint8(9) << qint64(d.ticks());
  }
  else if (id == QMetaType::Bool) out << quint8(8) << v.toBool();
  else if (id == FieldValue::decimalTypeId()) {
    const Decimal d = v.value<Decimal>();
    // The scale travels with the raw integer, which has no meaning alone: 12345 with scale 2 is
    // 123.45.
    out << quint8(10) << qint64(d.raw()) << qint8(d.scale());
  }
  else out << quint8(5) << FieldValue::toText(v);
}

// Each case builds the variant from an exact C++ type, so a reloaded value gets the same tag when
// saved again. Errors are left in the stream's status, which the caller must check: past the end
// of the data the tag reads as 0 and looks like a null.
QVariant readValue(QDataStream& in) {
  quint8 tag = 0;
  in >> tag;
  switch (tag) {
    case 0: return {};
    case 1: { qint32 x; in >> x; return QVariant(int(x)); }
    case 2: { qint64 x; in >> x; return QVariant(qlonglong(x)); }
    case 3: { double x; in >> x; return QVariant(x); }
    case 4: { qint64 x; in >> x; return QVariant::fromValue(Money::fromRaw(x)); }
    case 5: { QString x; in >> x; return QVariant(x); }
    case 6: { QByteArray x; in >> x; return QVariant(x); }
    case 7: { qint64 x; in >> x; return QVariant::fromValue(DateTime::fromMs(x)); }
    case 8: { bool x; in >> x; return QVariant(x); }
    case 9: { qint64 x; in >> x; return QVariant::fromValue(DateTime::fromTicks(x)); }
    case 10: {
      qint64 x;
      qint8 scale;
      in >> x >> scale;
      // The scale comes from the file, so it is checked before a Decimal is built with it.
      if (scale < 0 || scale > Decimal::MaxScale) { in.setStatus(QDataStream::ReadCorruptData); return {}; }
      return QVariant::fromValue(Decimal::fromScaled(x, scale));
    }
    // The length of an unknown value cannot be known, so nothing after it could be read correctly.
    default: in.setStatus(QDataStream::ReadCorruptData); return {};
  }
}
}  // namespace

void DataSetFile::Save(const QString& path) const {
  QSaveFile file(path);
  if (!OuvrirFichierPrive(file)) throw Error(QStringLiteral("Impossible d'écrire le fichier %1").arg(path));
  QDataStream out(&file);
  // Fixes the encoding of strings and numbers whatever Qt version is running; Load must set the
  // same one.
  out.setVersion(QDataStream::Qt_6_4);
  out.writeRawData(kMagic, sizeof kMagic);
  out << kVersion << quint32(fields.size());
  for (const FieldDef& f : fields) out << f.name << qint32(f.type) << qint32(f.size) << f.required;
  out << quint32(rows.size());
  // Load expects exactly one value per field. A row that is too short is filled with nulls, and
  // values beyond the last field are not written.
  for (const QVariantList& row : rows)
    for (int i = 0; i < fields.size(); ++i) writeValue(out, row.value(i));
  // QSaveFile replaces the target only on commit, so a failed save leaves an existing file as it
  // was.
  if (out.status() != QDataStream::Ok || !file.commit()) throw Error(QStringLiteral("Impossible d'écrire le fichier %1").arg(path));
}

DataSetFile DataSetFile::Load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Impossible de lire le fichier %1").arg(path));
  QDataStream in(&file);
  in.setVersion(QDataStream::Qt_6_4);
  const Error damaged(QStringLiteral("Fichier de données incorrect : %1").arg(path));
  char magic[sizeof kMagic];
  quint16 version = 0;
  if (in.readRawData(magic, sizeof magic) != int(sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) throw damaged;
  in >> version;
  if (version != kVersion) throw damaged;
  DataSetFile data;
  quint32 fieldCount = 0;
  in >> fieldCount;
  if (in.status() != QDataStream::Ok || fieldCount == 0 || fieldCount > kMaxFields) throw damaged;
  for (quint32 i = 0; i < fieldCount; ++i) {
    FieldDef f;
    qint32 type = 0, size = 0;
    in >> f.name >> type >> size >> f.required;
    // The range is checked before the cast to the enum. A type added after Boolean would be
    // refused until this bound is moved.
    if (type < int(FieldType::Unknown) || type > int(FieldType::Boolean) || f.name.isEmpty()) throw damaged;
    f.type = FieldType(type);
    f.size = size;
    data.fields << f;
  }
  quint32 rowCount = 0;
  in >> rowCount;
  if (in.status() != QDataStream::Ok) throw damaged;
  for (quint32 r = 0; r < rowCount; ++r) {
    QVariantList row;
    row.reserve(int(fieldCount));
    for (quint32 i = 0; i < fieldCount; ++i) row << readValue(in);
    // Checking after each row stops a truncated file at its first incomplete row, however large
    // the announced row count.
    if (in.status() != QDataStream::Ok) throw damaged;
    data.rows << row;
  }
  return data;
}
