#pragma once
// The lines of a log shown as they come in a memo of a form (imports,
// exports, restores): TLogger::SetEcho(LogEchoFor(MemoLog)).
#include "foundation/data/logger.h"

class QPlainTextEdit;

LogEcho LogEchoFor(QPlainTextEdit* memo);
