#pragma once
// A workstation killed in the middle of a write, and the pages a statement
// costs, for the tests and benches of what such a kill leaves behind.
//
// `TuerPosteEnEcriture(base, sql)` runs `sql` (statements ended by ';', an
// execute block between "set term ^;" and "set term ;^") in isql-fb on
// `base` with a page cache of 64 pages, then kills it (SIGKILL) before it
// commits. The small cache sends the index pages its rows touch to the file
// while the data pages' place is never recorded: index entries that no
// record answers, which no sweep takes away. Rows inserted past a
// generator without drawing from it leave what a workstation killed
// mid-import leaves when the engine had not yet written the generator's
// page. `base` must have no attachment open in this process (the embedded
// engine holds the file alone). Returns an empty text, or what failed.
//
// `LignesApresGenerateur(table, nombre, insertion)`: the script of such rows.
//
// `PagesLues(att)`: the pages the attachment has fetched since it was
// opened (its monitoring row, read in a transaction of its own: the
// snapshot is the transaction's).
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>

inline QString TuerPosteEnEcriture(const QString& base, const QString& sql) {
  const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
  if (isql.isEmpty()) return QStringLiteral("isql-fb introuvable (firebird3.0-utils, scripts/install-deps.sh)");
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(isql, {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-c"), QStringLiteral("64"), base});
  if (!p.waitForStarted(10000)) return QStringLiteral("isql-fb ne démarre pas");
  // The mark is made by the engine, so that the echo of the script is not taken for it.
  p.write((sql + QStringLiteral("\nselect 'ECRIT' || 'S' from RDB$DATABASE;\n")).toUtf8());
  QByteArray sortie;
  while (!sortie.contains("ECRITS") && p.state() == QProcess::Running && p.waitForReadyRead(120000)) sortie += p.readAll();
  if (!sortie.contains("ECRITS")) {
    p.kill();
    p.waitForFinished(10000);
    return QStringLiteral("isql-fb n'a pas écrit : ") + QString::fromUtf8(sortie);
  }
  p.kill();  // SIGKILL: the transaction is never ended
  if (!p.waitForFinished(10000)) return QStringLiteral("isql-fb ne s'arrête pas");
  return QString();
}

// The script of a workstation writing `nombre` rows at the ids right past
// `table`'s generator, never drawn from it, for TuerPosteEnEcriture:
// `insertion` inserts one row, naming :g (the generator's value) and :i
// (the row's number, from 1); `avant` runs first, into the integers named
// in `variables` (e.g. "p", "select min(ID) from INDIVIDU into :p;").
inline QString LignesApresGenerateur(const QString& table, int nombre, const QString& insertion,
                                     const QStringList& variables = {}, const QString& avant = {}) {
  QString declarations;
  for (const QString& v : variables) declarations += QStringLiteral(" declare %1 integer;").arg(v);
  return QStringLiteral("set term ^;\n"
                        "execute block as declare i integer = 1; declare g integer;%1\n"
                        "begin\n"
                        "  select gen_id(%2, 0) from RDB$DATABASE into :g;\n"
                        "  %3\n"
                        "  while (i <= %4) do begin\n"
                        "    %5\n"
                        "    i = i + 1;\n"
                        "  end\n"
                        "end^\n"
                        "set term ;^")
      .arg(declarations, table, avant)
      .arg(nombre)
      .arg(insertion);
}

inline qint64 PagesLues(Attachment& att) {
  Transaction tr(att, Isolation::ReadCommitted);
  const qint64 n = selectValue(tr, QStringLiteral("select io.MON$PAGE_FETCHES from MON$ATTACHMENTS a join MON$IO_STATS io "
                                                  "on io.MON$STAT_ID = a.MON$STAT_ID "
                                                  "where a.MON$ATTACHMENT_ID = current_connection"))
                       .toLongLong();
  tr.commit();
  return n;
}
