/*
 * Chooses the text by the exception's run-time type; subclasses of Error such as AbortError take
 * the first branch and need no decoding.
 */
#include "platform/base/message_exception.h"
#include "platform/base/errors.h"

QString MessageException(const std::exception& e) {
  if (const auto* err = dynamic_cast<const Error*>(&e)) return err->message();
  return QString::fromUtf8(e.what());
}
