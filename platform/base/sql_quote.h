#pragma once
// The one way a text reaches SQL: between quotes, its quotes doubled.
#include <QtCore/QString>
#include <QtCore/QStringView>

// O'Neil -> 'O''Neil'
QString QuotedStr(QStringView text);
// A name as a delimited identifier: exact case, its quotes doubled
// (RDB$X -> "RDB$X", a"b -> "a""b").
QString QuotedIdentifier(QStringView name);
// True when the name is a plain identifier ([A-Za-z0-9_$], not empty).
bool IsSqlIdentifier(QStringView name);
// Raises Error when the name is not a plain identifier; returns it.
QString CheckSqlIdentifier(const QString& name);
