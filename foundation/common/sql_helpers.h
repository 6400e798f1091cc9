#pragma once
// SQL literals and conditions in the form the family's programs have always
// written them: dates as 'mm-dd-yyyy', times of day on 30/12/1899, numbers
// with a point. Field names are the program's own text and are spliced as
// given; every literal goes through QuotedStr.
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QString>

// '03-01-2024'
QString DateToSQL(DateTime date);
// '03-01-2024 14:05': to the minute, as the other programs wrote the rows
// these conditions are compared with.
QString DateTimeToSQL(DateTime value);
// '03-01-2024 14:05:09'
QString DateTimeSecToSQL(DateTime value);
// '12-30-1899 14:05:09': the time of day of the value, on the zero date.
QString TimeToSQL(DateTime value);

// (field >= 'first' AND field < 'day after last'): within the whole days.
QString SQLDateBetween(const QString& field, DateTime first, DateTime last);
// field < 'day after': on or before the day.
QString SQLDateUpTo(const QString& field, DateTime day);
// field >= 'day after': after the day.
QString SQLDateAfter(const QString& field, DateTime day);
// " cast(field as date) = 'mm-dd-yyyy' "
QString SQLCastDateEquals(const QString& field, DateTime day);
// The time lies in [start, end]; a null start, or a null or midnight end, is open.
QString SQLHeureDansPlage(const QString& startField, const QString& endField, DateTime time);

// Shortest form, point as decimal separator; |value| < 0.0001 gives "0".
QString FloatToSQL(double value);
QString FloatToSQL(Money value);

// The scholarship condition on BOURSE_INDIV. The reduction term needs the
// join to BOURSES_DEF that SQLWhereBoursier adds; the quotient flag wins
// over the reduction flag.
QString SQLConditionBoursier(bool quotient, bool reduction, bool echelon);
QString SQLWhereBoursier(bool quotient, bool jointure, bool echelon);
// An individual's scholarship record is his first BOURSE_INDIV row by ID,
// the one his file shows and saves (an older database may hold more than
// one): the condition that keeps only that row of `alias` (a BOURSE_INDIV
// joined or read under that name), to put in its join.
QString SQLBourseIndivRetenue(const QString& alias);
// The individual (INDIVIDU.ID) has an untreated other scholarship.
QString SQLExistsAutreBourse();
