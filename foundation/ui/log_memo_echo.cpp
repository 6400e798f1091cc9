/*
 * Wraps a memo in callbacks that append, count and clear lines, and that do nothing or give 0 once
 * the memo is destroyed.
 */
#include "foundation/ui/log_memo_echo.h"
#include <QtWidgets/QPlainTextEdit>

LogEcho LogEchoFor(QPlainTextEdit* memo) {
  QPointer<QPlainTextEdit> m(memo);
  return LogEcho{memo,
                 [m](const QString& line) {
                   if (m) m->appendPlainText(line);
                 },
                 [m]() { return m ? m->blockCount() : 0; },
                 [m]() {
                   if (m) m->clear();
                 }};
}
