/*
 * Builds a refusal: Error receives the finished message, while code_ keeps the code for handlers.
 */
#include "access/acces_exception.h"

EAccesException::EAccesException(tCodeRefus code, const QString& extra)
    : Error(TexteCodeRefus(code) + QStringLiteral(". ") + extra), code_(code) {}

EAccesException::EAccesException(tCodeRefus code, const QString& message, MessageBrut)
    : Error(message), code_(code) {}
