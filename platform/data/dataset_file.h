#pragma once
// The dataset file format of the client: fields and rows of an in-memory
// dataset, written by ClientDataSet::SaveToFile.
//
// A QDataStream (version Qt 6.4, big-endian) holding:
//   "VRKDS"  magic (5 bytes)     quint16 format version (1)
//   quint32  field count, then per field:
//            QString name, qint32 FieldType, qint32 size, bool required
//   quint32  row count, then per row and field one value:
//            quint8 tag  0 Null          1 qint32        2 qint64
//                        3 double        4 Money (qint64 ten-thousandths)
//                        5 QString       6 QByteArray    7 DateTime (qint64 ms)
//                        8 bool
// Nothing else: no change log, no index, no filter.
#include "platform/data/field_def.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

class DataSetFile {
public:
  QList<FieldDef> fields;
  QList<QVariantList> rows;

  // Raises Error naming the file when it cannot be written.
  void Save(const QString& path) const;
  // Raises Error naming the file when it is missing or damaged.
  static DataSetFile Load(const QString& path);
};
