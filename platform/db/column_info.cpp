/*
 * Turns Firebird's description of a message into ColumnInfo records. describe reads each field and
 * has fbTypeOf choose its type from the raw code, subtype and scale; charLength later converts the
 * stored byte length with bytesPerChar.
 */
#include "platform/db/column_info.h"
#include "platform/base/win1252.h"
#include "platform/db/fb_internal.h"

// A UTF8 VARCHAR(20) has length 80, and 80 / 4 gives 20. Other types, text blobs included, return
// length unchanged.
int ColumnInfo::charLength() const {
  if (type == FbType::Char || type == FbType::VarChar) return int(length) / FbInternal::bytesPerChar(charset);
  return int(length);
}

namespace FbInternal {

// Ids not listed count as one byte, so the result is at least 1 and can be divided by.
int bytesPerChar(int charset) {
  switch (charset) {
    case 3: return 3;  // UNICODE_FSS
    case CsUtf8: return 4;
    case 5: case 6: case 44: case 56: case 57: case 67: case 68: return 2;  // the Asian double-byte sets
    case 69: return 4;  // GB18030
    default: return 1;
  }
}

// Expects the code without its null bit: an odd code would match no case and come out as Null.
FbType fbTypeOf(unsigned sqlType, int subType, int scale) {
  switch (sqlType) {
    case SQL_TEXT: return FbType::Char;
    case SQL_VARYING: return FbType::VarChar;
    case SQL_SHORT: return scale < 0 ? FbType::Numeric : FbType::SmallInt;
    case SQL_LONG: return scale < 0 ? FbType::Numeric : FbType::Integer;
    case SQL_INT64: return scale < 0 ? FbType::Numeric : FbType::BigInt;
    case SQL_FLOAT: return FbType::Float;
    // Dialect 1 kept NUMERIC(15,2) in a double with its scale: still money.
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return scale < 0 ? FbType::Numeric : FbType::Double;
    case SQL_TYPE_DATE: return FbType::Date;
    case SQL_TYPE_TIME: return FbType::Time;
    case SQL_TIMESTAMP: return FbType::Timestamp;
    case SQL_BLOB: return subType == 1 ? FbType::BlobText : FbType::BlobBinary;
    case SQL_BOOLEAN: return FbType::Boolean;
    default: return FbType::Null;
  }
}

QList<ColumnInfo> describe(Firebird::IMessageMetadata* meta, QList<Slot>* offsets) {
  return call([&](Status& st) {
    QList<ColumnInfo> out;
    const unsigned n = meta->getCount(st.get());
    out.reserve(int(n));
    // Emptied first so that a reused list stays index for index with the columns returned.
    if (offsets) offsets->clear();
    for (unsigned i = 0; i < n; ++i) {
      ColumnInfo c;
      c.name = Win1252::decodeUtf8OrWin1252(meta->getField(st.get(), i));
      c.alias = Win1252::decodeUtf8OrWin1252(meta->getAlias(st.get(), i));
      c.relation = Win1252::decodeUtf8OrWin1252(meta->getRelation(st.get(), i));
      // The lowest bit only flags a nullable field: 449 becomes 448, SQL_VARYING.
      c.sqlType = meta->getType(st.get(), i) & ~1u;
      c.subType = meta->getSubType(st.get(), i);
      c.length = meta->getLength(st.get(), i);
      c.scale = meta->getScale(st.get(), i);
      // The low byte is the character set, the next one the collation: 260 gives 4, UTF8.
      c.charset = int(meta->getCharSet(st.get(), i) & 0xFF);
      c.nullable = meta->isNullable(st.get(), i);
      c.type = fbTypeOf(c.sqlType, c.subType, c.scale);
      out << c;
      if (offsets) offsets->append({meta->getOffset(st.get(), i), meta->getNullOffset(st.get(), i)});
    }
    return out;
  });
}

}  // namespace FbInternal
