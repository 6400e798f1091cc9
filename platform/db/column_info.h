#pragma once
#include <QtCore/QString>

// The Firebird type of a column or parameter, as our values carry it.
enum class FbType {
  Null, SmallInt, Integer, BigInt,
  Numeric,        // exact with scale > 0: Money
  Float, Double,
  Char, VarChar,
  Date, Time, Timestamp,  // DateTime
  BlobText, BlobBinary,
  Boolean,
};

// QVariant mapping of values:
//   SmallInt, Integer  -> int          BigInt (scale 0) -> qlonglong
//   Numeric (scale>0)  -> Money        Float, Double    -> double
//   Char, VarChar, BlobText -> QString (CHAR keeps its padding)
//   Date, Time, Timestamp   -> DateTime (a TIME lies on 30/12/1899)
//   BlobBinary, OCTETS text -> QByteArray
//   Boolean -> bool                    NULL -> an invalid QVariant
struct ColumnInfo {
  QString name;       // the column's own name (empty for expressions)
  QString alias;      // the name the select gives it
  QString relation;   // the table it comes from (empty for expressions)
  FbType type = FbType::Null;
  unsigned sqlType = 0;   // raw SQL_* code, without the null bit
  int subType = 0;
  unsigned length = 0;    // bytes
  int scale = 0;          // Firebird's scale: -2 for NUMERIC(15,2)
  int charset = 0;        // character set id (0 NONE, 1 OCTETS, 4 UTF8, 53 WIN1252)
  bool nullable = true;

  // Length in characters for text columns.
  int charLength() const;
  bool isText() const { return type == FbType::Char || type == FbType::VarChar || type == FbType::BlobText; }
};
