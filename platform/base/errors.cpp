/*
 * Stores an error's text with its UTF-8 bytes, so the pointer what() returns lives as long as the
 * error.
 */
#include "platform/base/errors.h"

// message_ is declared before utf8_ and so is initialised first; swapping the fields would convert
// an unset member.
Error::Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
