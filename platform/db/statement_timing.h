#pragma once
// The time each statement run takes, for the benchmarks: with a timer set,
// every run reports its SQL text and its nanoseconds (an execute when it
// returns; a select from its opening to the closing of its cursor, the
// caller's reading of the rows included). Unset, the default, it costs one
// test per run.
//   SetStatementTimer([](const QString& sql, qint64 ns) { parTexte[sql] << ns; });
#include <QtCore/QString>

using StatementTimer = void (*)(const QString& sql, qint64 ns);
void SetStatementTimer(StatementTimer timer);
