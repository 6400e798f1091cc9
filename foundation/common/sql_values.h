#pragma once
// Values written into SQL text. Texts always go through QuotedStr; numbers
// are written as numbers and nothing else gets through unquoted.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <cstdint>

// "null" for a Null value; else the value in quotes, its quotes doubled.
// Dates are written 'yyyy-mm-dd[ hh:mm:ss.zzz]' and numbers with '.', as
// the server reads them whatever the workstation's locale.
QString VarToQuotedSqlValue(const QVariant& value);
// "null" for a Null value; else the number as is. Raises Error for anything
// that is not a number (a text only when it is a plain decimal number).
QString VarToSqlValue(const QVariant& value);
// An identifier into SQL: "null" for 0.
QString IntToSQL(std::int64_t id);
// "champ in (v1,v2,…)" for values already written as SQL (none: "1 = 2").
// The engine takes at most 1500 values in one list: past 1000 values, lists
// of 1000 joined by "or", between parentheses.
QString ConditionEnListes(const QString& champ, const QStringList& valeursSql);
// The same for ids.
QString ConditionIdsEnListes(const QString& champ, const QList<int>& ids);
